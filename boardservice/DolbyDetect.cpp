#include "boardservice/DolbyDetect.h"

#include "Singleton.h"

namespace rackd {

cDolbyDetect* cDolbyDetect::GetInstance() { return cSingleton<cDolbyDetect>::Get(); }
cDolbyDetect* cDolbyDetect::Existing() { return cSingleton<cDolbyDetect>::Existing(); }
void cDolbyDetect::DeleteInstance() { cSingleton<cDolbyDetect>::Delete(); }

} // namespace rackd
