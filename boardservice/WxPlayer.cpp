#include "boardservice/WxPlayer.h"

#include "boardservice/SdiSignalHandler.h"
#include "FpgaMisc.h"
#include "MqNames.h"
#include "Singleton.h"
#include "StateSink.h"

#include <cstdio>

namespace rackd {

Logger* cWxPlayer::mpLogger = nullptr;
LogLevel_e cWxPlayer::mLogLevel = MsgLevel_Warn;

cWxPlayer::cWxPlayer()
{
    mGlblSrcTimer.SetTimeout(kGlblSrcRepeatMs);
}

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
void cWxPlayer::PublishGlblSrcStatus()
{
    constexpr uint32_t kRepeatMs = 3000;
    cFpgaMisc* misc = cFpgaMisc::GetInstance();
    int value = 0;
    if (misc == nullptr || misc->ReadGlblSrcStatus(&value) != 0)
        return; // a failed read is logged by the register layer
    const uint32_t status = static_cast<uint32_t>(value);
    const bool due = mGlblSrcTimer.IsExpired();
    if (!due && status == muGlblSrcStatus)
        return;
    mGlblSrcTimer.StartWithTimeout(kRepeatMs);
    muGlblSrcStatus = status;
    char text[48];
    std::snprintf(text, sizeof text, "{\"%s\" : %u}", "Status", (status >> 8) & 0xFu);
    (void)cStateSink::Current().Publish(mqnames::kTopicGlblSrcStatus, text); // no socket yet: dropped
}
void cWxPlayer::UpdateInputLock() {}
void cWxPlayer::ProcessSdiSignal()
{
    if (cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance())
        sdi->Process();
}

} // namespace rackd
