#include "boardservice/WxPlayer.h"

#include "boardservice/SdiSignalHandler.h"
#include "Singleton.h"

namespace rackd {

cWxPlayer* cWxPlayer::GetInstance() { return cSingleton<cWxPlayer>::Get(); }
cWxPlayer* cWxPlayer::Existing() { return cSingleton<cWxPlayer>::Existing(); }
void cWxPlayer::DeleteInstance() { cSingleton<cWxPlayer>::Delete(); }

// The steps below come with the player; the revision set-up with it too.
// The SDI signal handler is set up here already (its HD-out line low, the
// logic's QPLL bit read) and stepped every 10 ms, following input 0 until
// the player requests another.
void cWxPlayer::InitHwRevision()
{
    mbHwRevisionSet = true;
    if (cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance())
        sdi->Init(0);
}
void cWxPlayer::ProcessPreset() {}
void cWxPlayer::ProcessIoMatrix() {}
void cWxPlayer::PublishGlblSrcStatus() {}
void cWxPlayer::UpdateInputLock() {}
void cWxPlayer::ProcessSdiSignal()
{
    if (cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance())
        sdi->Process();
}

} // namespace rackd
