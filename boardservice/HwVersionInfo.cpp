#include "boardservice/HwVersionInfo.h"

#include "Singleton.h"

namespace rackd {

cHwVersionInfo* cHwVersionInfo::GetInstance() { return cSingleton<cHwVersionInfo>::Get(); }
cHwVersionInfo* cHwVersionInfo::Existing() { return cSingleton<cHwVersionInfo>::Existing(); }
void cHwVersionInfo::DeleteInstance() { cSingleton<cHwVersionInfo>::Delete(); }

void cHwVersionInfo::UpdateAndPublish(bool)
{
    // The version documents come with the version information.
}

} // namespace rackd
