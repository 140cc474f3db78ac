#include "boardservice/rackd/ReactorLoop.h"

#include "boardservice/Balance.h"
#include "boardservice/EncoderCallbacks.h"
#include "boardservice/EncoderSet.h"
#include "boardservice/HwVersionInfo.h"
#include "boardservice/JsonParser.h"
#include "boardservice/Loudness.h"
#include "boardservice/MeterDataPublisher.h"
#include "boardservice/PhaseMeters.h"
#include "boardservice/PubHandler.h"
#include "boardservice/SdiSetStatus.h"
#include "boardservice/SdiSignalHandler.h"
#include "boardservice/StreamHandler.h"
#include "boardservice/Volume.h"
#include "boardservice/WxPlayer.h"
#include "boardservice/rackd/HwmReactor.h"
#include "BackendProgram.h"
#include "FpgaMisc.h"
#include "FpgaReader.h"
#include "HeartBeater.h"
#include "MqNames.h"
#include "Plat.h"
#include "SfpManager.h"
#include "StateSink.h"
#include "SysAudioClock.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace rackd {

namespace {

using namespace mqnames;

Logger* mpLogger = nullptr;
LogLevel_e mLogLevel = MsgLevel_Debug;

constexpr int kProbe = 1;
constexpr unsigned kOptionCardRetryMs = 1000;

// --- the periodic steps ------------------------------------------------------

int DoEncoders(zloop_t*, int, void*)
{
    if (cEncoderSet* encoders = cEncoderSet::Existing())
        encoders->Process();
    return 0;
}

int DoReadMeters(zloop_t*, int, void*)
{
    if (cMeterDataPublisher* meters = cMeterDataPublisher::Existing())
        meters->ReadMeters();
    return 0;
}

int DoPublishMeterData(zloop_t*, int, void*)
{
    if (cMeterDataPublisher* meters = cMeterDataPublisher::Existing())
        meters->PublishMeterData();
    return 0;
}

int DoSfpWrites(zloop_t*, int, void*)
{
    if (cSfpManager* sfp = cSfpManager::GetInstance())
        sfp->SfpmProcessWrites();
    return 0;
}

int DoPlayer(zloop_t*, int, void*)
{
    if (cWxPlayer* player = cWxPlayer::Existing()) {
        player->ProcessPreset();
        player->ProcessIoMatrix();
        player->PublishGlblSrcStatus();
    }
    return 0;
}

int DoSdiSignal(zloop_t*, int, void*)
{
    if (cWxPlayer* player = cWxPlayer::Existing())
        player->ProcessSdiSignal();
    return 0;
}

int DoSignalStatus(zloop_t*, int, void*)
{
    if (cSdiSetStatus* sdi = cSdiSetStatus::GetInstance())
        sdi->CheckOptionCard();
    if (cWxPlayer* player = cWxPlayer::Existing())
        player->UpdateInputLock();
    return 0;
}

int DoAudioClock(zloop_t*, int, void*)
{
    if (cSysAudioClock* clock = cSysAudioClock::GetInstance())
        clock->Process();
    return 0;
}

int DoVolumeBalance(zloop_t*, int, void*)
{
    if (cVolume* volume = cVolume::Existing())
        volume->Process();
    if (cBalance* balance = cBalance::Existing())
        balance->Process();
    return 0;
}

int DoFpgaReader(zloop_t*, int, void*)
{
    if (cFpgaReader* reader = cFpgaReader::Existing())
        (void)reader->Poll(); // a failed block is counted by the reader
    return 0;
}

int DoLoudness(zloop_t*, int, void*)
{
    if (cLoudness* loudness = cLoudness::Existing())
        loudness->Process();
    return 0;
}

int DoPhaseMeters(zloop_t*, int, void*)
{
    if (cPhaseMeters* phase = cPhaseMeters::Existing())
        phase->Process();
    return 0;
}

// --- set-up ------------------------------------------------------------------------

void LogError(const char* what) { SITE_ERROR("%s", what); }

// The publisher first: it is the drivers' state sink from the start, and
// it goes last at exit, after everything that might still publish.
cPubHandler* SetUpStateSink()
{
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub != nullptr)
        (void)cStateSink::Install(pub);
    // The audio clock and the HDMI handler read the followed SDI input.
    if (cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance())
        (void)cSdiTimingSource::Install(sdi);
    return pub;
}

void SetUpObjects(int slot)
{
    if (cEncoderSet* encoders = cEncoderSet::GetInstance())
        encoders->SetCallbacks(OnEncoderReleased, OnEncoderTurned);
    (void)cMeterDataPublisher::GetInstance();
    (void)cWxPlayer::GetInstance();
    if (cSysAudioClock* clock = cSysAudioClock::GetInstance())
        clock->SetSlot(slot);
    (void)cHwVersionInfo::GetInstance();
    (void)cSfpManager::GetInstance();
    // Both again, whether made here or by the dispatcher: the unit starts
    // silent and centred.
    if (cVolume* volume = cVolume::GetInstance())
        volume->Init();
    if (cBalance* balance = cBalance::GetInstance())
        balance->Init();
    (void)cFpgaMisc::GetInstance();
    (void)cFpgaReader::GetInstance();
    (void)cLoudness::GetInstance();
    (void)cPhaseMeters::GetInstance();
    (void)cStreamHandler::GetInstance();
    if (cSdiSetStatus* sdi = cSdiSetStatus::GetInstance())
        sdi->Init(0);
    cHeartBeater::SetLogLevel(MsgLevel_Debug);
}

void SetUpPublisher(cPubHandler* pub, int slot, const char* address)
{
    if (pub == nullptr || !pub->Init(address))
        SITE_CRITICAL("Failed to initialize HWM Pubs.");
    if (pub != nullptr)
        pub->SetSlot(slot);
    cPubHandler::SetLogLevel(MsgLevel_Info);
}

void SubscribeApplicationServer(MqReactor* reactor)
{
    const bool ok = reactor->AddMqSubsOverIpc(
        kAppServer,
        {kTopicAppPresetConfiguration, kTopicAppSpeakerOptions, kTopicAppUnitSettings, kTopicAppVolume,
         kTopicAppBalance, kTopicAppAudioOutputConfiguration, kTopicAppAnalogReference, kTopicAppSetLoudnessCluster,
         kTopicAppLoudnessCmd, kTopicAppSetLoudnessConfiguration, kTopicAppDolbyZoomPair, kTopicAppSysAudioClockRef,
         kTopicAppStreamInfo, kTopicAppVolumeScaleType, kTopicFpChannelGainDb, kTopicAppSfpIpSettings,
         kTopicAppSfpLoadFirmWare, kTopicAppSfpPTPSettings, kTopicAppSfpModuleConfStatus, kTopicMXProbeInputDataCmd,
         kTopicAppNAInputSignal},
        false);
    if (!ok) {
        LogError("Failed to add Appserver MQ");
        return;
    }
    for (const char* prefix : {kTopicAppProbeIOMatrixStreamPrefix, kTopicAppProbeSetLuConfPrefix}) {
        char row[kMqTopicRowSize];
        const int length = std::snprintf(row, sizeof row, "%s%d", prefix, kProbe);
        if (!reactor->SubscribeTopic(row, length, false))
            SITE_ERROR("Failed to subscribe Appserver MQ topic %s/%d", row, length);
    }
}

void SubscribeOptionCard(MqReactor* reactor)
{
    constexpr int kCardSlot = 1;
    constexpr int kRetries = 0; // one attempt
    if (reactor->AddMqSubsOverTcp(kOptionCardAddress, kOptionCardStatesPort, {kTopicMXOptSDIStatus}, false)) {
        SITE_INFO("Added HWM MQ for %s@slot-%d retried %d", kOptionCardAddress, kCardSlot, kRetries);
        return;
    }
    SITE_ERROR("Failed to add HWM MQ for %s@slot-%d, retried %d ", kOptionCardAddress, kCardSlot, kRetries);
    plat::SleepMs(kOptionCardRetryMs);
}

void Subscribe(MqReactor* reactor)
{
    SubscribeApplicationServer(reactor);
    if (!reactor->AddMqSubsOverIpc(
            kFpMeterPub, {kTopicFpReqMuteSettings, kTopicFpSwitchVideo, kTopicFpSpeakerAssign, kTopicFpChannelGainDb},
            false))
        LogError("Failed to add Meter MQ");
    if (!reactor->AddMqSubsOverTcp(kDolbyZoomAddress, kDolbyZoomPort, {kTopicDolbyZoomPair}, false))
        LogError("Failed to add Meter MQ");
    // The option card does not listen to itself.
    if (reactor->GetSlot() != 1)
        SubscribeOptionCard(reactor);
    if (!reactor->AddMqSubsOverIpc(
            kGpiCmdHandlerPub,
            {kTopicGPIVolumeSettings, kTopicGPIMuteReq, kTopicGPIUnmuteReq, kTopicGPIDimReq, kTopicGPIUndimReq}, false))
        LogError("Failed to add GPI command handler MQ");
}

// After the skeleton's one-second timer, in this order.
void AddTimers()
{
    cBackendProgram* program = cBackendProgram::GetInstance();
    struct Step
    {
        pReactorTimerCallback callback;
        uint32_t periodMs;
    };
    std::vector<Step> steps = {{DoEncoders, 10}, {DoReadMeters, 100}, {DoPublishMeterData, 100}};
    if (cSfpManager::GetInstance() != nullptr)
        steps.push_back({DoSfpWrites, 100});
    if (cSysAudioClock::GetInstance() != nullptr && cWxPlayer::Existing() != nullptr &&
        cJsonParser::Existing() != nullptr) {
        steps.push_back({DoPlayer, 100});
        steps.push_back({DoSdiSignal, 10});
        steps.push_back({DoSignalStatus, 100});
        steps.push_back({DoAudioClock, 100});
    }
    steps.insert(steps.end(), {{DoVolumeBalance, 100}, {DoFpgaReader, 100}, {DoLoudness, 100}, {DoPhaseMeters, 100}});
    for (const Step& step : steps) {
        if (program->AddTimer(step.callback, step.periodMs) == -1)
            SITE_ERROR("Failed to add a timer of %u ms", step.periodMs);
    }
}

} // namespace

bool InitReactorLoop(int slot, const char* address)
{
    mpLogger = Logger::GetInstance();
    MqReactor* reactor = cHwmReactor::Existing();
    cPubHandler* pub = SetUpStateSink();
    if (cJsonParser::GetInstance() == nullptr)
        SITE_CRITICAL("No dispatcher: every message ends the loop");
    if (reactor == nullptr)
        return false;
    SetUpObjects(slot);
    SetUpPublisher(pub, slot, address);
    Subscribe(reactor);
    AddTimers();
    return true;
}

void CleanReactorLoop()
{
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub == nullptr)
        return;
    pub->DestroyStatesPubMq();
    pub->DestroyMeterDataPubMq();
    pub->DestroyProbeTcpPubMqs();
    pub->DestroyProbeIpcPubMqs();
    pub->DestroyProg1LoudnessPubMq();
}

void EverySecond()
{
    if (cHwVersionInfo* info = cHwVersionInfo::Existing())
        info->UpdateAndPublish(false);
    if (cSfpManager* sfp = cSfpManager::GetInstance())
        sfp->Update();
    if (cStreamHandler* stream = cStreamHandler::Existing())
        stream->Process();
}

int MqReader(const char* topic, const char* text) { return cJsonParser::ParseMessage(topic, text); }

} // namespace rackd
