#include "boardservice/StreamHandler.h"

#include "Singleton.h"

namespace rackd {

cStreamHandler* cStreamHandler::GetInstance() { return cSingleton<cStreamHandler>::Get(); }
cStreamHandler* cStreamHandler::Existing() { return cSingleton<cStreamHandler>::Existing(); }
void cStreamHandler::DeleteInstance() { cSingleton<cStreamHandler>::Delete(); }

void cStreamHandler::Process()
{
    // Comes with the streaming state.
}

} // namespace rackd
