#include "boardservice/WxPlayer.h"

#include "Singleton.h"

namespace rackd {

cWxPlayer* cWxPlayer::GetInstance() { return cSingleton<cWxPlayer>::Get(); }
cWxPlayer* cWxPlayer::Existing() { return cSingleton<cWxPlayer>::Existing(); }
void cWxPlayer::DeleteInstance() { cSingleton<cWxPlayer>::Delete(); }

// The steps below come with the player; the revision set-up with it too.
void cWxPlayer::InitHwRevision() { mbHwRevisionSet = true; }
void cWxPlayer::ProcessPreset() {}
void cWxPlayer::ProcessIoMatrix() {}
void cWxPlayer::PublishGlblSrcStatus() {}
void cWxPlayer::UpdateInputLock() {}
void cWxPlayer::ProcessSdiSignal() {}

} // namespace rackd
