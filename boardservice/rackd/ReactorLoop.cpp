/*
 * Connects the manager's objects to its reactor and drives them. InitReactorLoop makes the objects
 * still missing, installs the state sink, gives the objects their first settings, opens the
 * publisher, subscribes to the topics and adds one 10 ms timer. From then on work arrives in two
 * ways: messages pass through MqReader to the dispatcher, and timer ticks pass through DoTick to
 * the periodic steps. Each step looks up its object on every run and does nothing if there is
 * none, so a failed start-up stage costs only its own function. CleanReactorLoop takes the
 * publisher's endpoints down again.
 */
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
#include "boardservice/rackd/PeriodicSteps.h"
#include "boardservice/rackd/StartUpObjects.h"
#include "BackendProgram.h"
#include "FpgaMisc.h"
#include "FpgaReader.h"
#include "HeartBeater.h"
#include "LogText.h"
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

constexpr unsigned kOptionCardRetryMs = 1000;

// --- the periodic steps ------------------------------------------------------

void DoEncoders()
{
    if (cEncoderSet* encoders = cEncoderSet::Existing())
        encoders->Process();
}

void DoReadMeters()
{
    if (cMeterDataPublisher* meters = cMeterDataPublisher::Existing())
        meters->ReadMeters();
}

void DoPublishMeterData()
{
    if (cMeterDataPublisher* meters = cMeterDataPublisher::Existing())
        meters->PublishMeterData();
}

void DoSfpWrites()
{
    if (cSfpManager* sfp = cSfpManager::Existing())
        sfp->SfpmProcessWrites();
}

void DoPlayer()
{
    // The preset and input-matrix machines advance before the source status is published, so the
    // status sent reflects this tick's work.
    if (cWxPlayer* player = cWxPlayer::Existing()) {
        player->ProcessPreset();
        player->ProcessIoMatrix();
        player->PublishGlblSrcStatus();
    }
}

void DoSdiSignal()
{
    if (cWxPlayer* player = cWxPlayer::Existing())
        player->ProcessSdiSignal();
}

void DoSignalStatus()
{
    // The two checks are independent: a missing SDI status object does not keep the player's input
    // lock from being updated.
    if (cSdiSetStatus* sdi = cSdiSetStatus::Existing())
        sdi->CheckOptionCard();
    if (cWxPlayer* player = cWxPlayer::Existing())
        player->UpdateInputLock();
}

void DoAudioClock()
{
    if (cSysAudioClock* clock = cSysAudioClock::Existing())
        clock->Process();
}

void DoVolumeBalance()
{
    // Volume and balance share a step but not a condition; either runs without the other.
    if (cVolume* volume = cVolume::Existing())
        volume->Process();
    if (cBalance* balance = cBalance::Existing())
        balance->Process();
}

void DoFpgaReader()
{
    if (cFpgaReader* reader = cFpgaReader::Existing())
        (void)reader->Poll(); // a failed block is counted by the reader
}

void DoLoudness()
{
    if (cLoudness* loudness = cLoudness::Existing())
        loudness->Process();
}

void DoPhaseMeters()
{
    if (cPhaseMeters* phase = cPhaseMeters::Existing())
        phase->Process();
}

// --- set-up ------------------------------------------------------------------------

void LogError(const char* what) { SITE_ERROR("%s", what); }

// The objects of the stages HwInit did not reach, then the publisher
// (StartUpObjects.h): the drivers' state sink from the start of the service
// objects on.
cPubHandler* SetUpStateSink()
{
    (void)MakeStartUpStage(StartUpStage::Logic);
    (void)MakeStartUpStage(StartUpStage::Player);
    (void)MakeStartUpStage(StartUpStage::Publisher);
    // The stage results are ignored above, so whether the publisher exists is found out here.
    cPubHandler* pub = cPubHandler::Existing();
    if (pub != nullptr)
        (void)cStateSink::Install(pub);
    // The audio clock and the HDMI handler read the followed SDI input.
    if (cSdiSignalHandler* sdi = cSdiSignalHandler::Existing())
        (void)cSdiTimingSource::Install(sdi);
    // May be null; SetUpPublisher logs that case and start-up goes on.
    return pub;
}

// Gives the existing objects their starting values. It has to run after all stages have been made,
// because an object that does not exist yet is passed over and not set up later.
void SetUpObjects(int slot)
{
    if (cEncoderSet* encoders = cEncoderSet::Existing())
        encoders->SetCallbacks(OnEncoderReleased, OnEncoderTurned);
    if (cSysAudioClock* clock = cSysAudioClock::Existing())
        clock->SetSlot(slot);
    // The unit starts silent and centred.
    if (cVolume* volume = cVolume::Existing())
        volume->Init();
    if (cBalance* balance = cBalance::Existing())
        balance->Init();
    if (cSdiSetStatus* sdi = cSdiSetStatus::Existing())
        sdi->Init(0);
    cHeartBeater::SetLogLevel(MsgLevel_Debug);
}

void SetUpPublisher(cPubHandler* pub, int slot, const char* address)
{
    // A failed Init is logged and nothing more: the slot is still set and the program runs on.
    if (pub == nullptr || !pub->Init(address))
        SITE_CRITICAL("Failed to initialize HWM Pubs.");
    if (pub != nullptr)
        pub->SetSlot(slot);
    cPubHandler::SetLogLevel(MsgLevel_Info);
}

// Each endpoint's topics are the dispatcher's rows for it
// (cJsonParser::TopicsOf): a topic is subscribed exactly when a row handles
// it.
using Topics = std::vector<const char*>;

// The first call makes the connection with the main topics; the probe topics are then added one at
// a time, so one refused topic is logged and the rest are still tried.
void SubscribeApplicationServer(MqReactor* reactor)
{
    if (!reactor->AddMqSubsOverIpc(kAppServer, cJsonParser::TopicsOf(cJsonParser::kFromAppServer), false)) {
        LogError("Failed to add Appserver MQ");
        // Without the connection the probe topics are not attempted.
        return;
    }
    for (const char* topic : cJsonParser::TopicsOf(cJsonParser::kFromAppServerProbe)) {
        // The length leaves out the terminating null, which is not part of the topic.
        const int length = static_cast<int>(std::strlen(topic));
        if (!reactor->SubscribeTopic(topic, length, false))
            SITE_ERROR("Failed to subscribe Appserver MQ topic %s/%d", LogShownText(topic).c_str(), length);
    }
}

// Makes a single attempt. If it fails, start-up pauses for a second, or less on a stop request,
// and goes on without the option card's topics.
void SubscribeOptionCard(MqReactor* reactor)
{
    constexpr int kCardSlot = 1;
    constexpr int kRetries = 0; // one attempt
    const Topics topics = cJsonParser::TopicsOf(cJsonParser::kFromOptionCard);
    if (reactor->AddMqSubsOverTcp(kOptionCardAddress, kOptionCardStatesPort, topics, false)) {
        SITE_INFO("Added HWM MQ for %s@slot-%d retried %d", kOptionCardAddress, kCardSlot, kRetries);
        return;
    }
    SITE_ERROR("Failed to add HWM MQ for %s@slot-%d, retried %d ", kOptionCardAddress, kCardSlot, kRetries);
    (void)plat::SleepMsUnlessStopped(kOptionCardRetryMs);
}

// Each endpoint is tried whatever happened to the ones before it; a failure is logged and costs
// only that endpoint's messages.
void Subscribe(MqReactor* reactor)
{
    SubscribeApplicationServer(reactor);
    if (!reactor->AddMqSubsOverIpc(kFpMeterPub, cJsonParser::TopicsOf(cJsonParser::kFromFrontPanel), false))
        LogError("Failed to add Meter MQ");
    const Topics zoom = cJsonParser::TopicsOf(cJsonParser::kFromDolbyZoom);
    if (!reactor->AddMqSubsOverTcp(kDolbyZoomAddress, kDolbyZoomPort, zoom, false))
        LogError("Failed to add Meter MQ");
    // The option card does not listen to itself.
    if (reactor->GetSlot() != 1)
        SubscribeOptionCard(reactor);
    if (!reactor->AddMqSubsOverIpc(kGpiCmdHandlerPub, cJsonParser::TopicsOf(cJsonParser::kFromGpi), false))
        LogError("Failed to add GPI command handler MQ");
}

// Every periodic step but the skeleton's one-second one, in this order, on
// one 10 ms timer (PeriodicSteps.h).
cPeriodicSteps gSteps;

// Timer handler in the form zloop expects. It returns 0 because -1 would end the whole loop.
int DoTick(zloop_t*, int, void*)
{
    gSteps.Tick();
    return 0;
}

// Builds the list of steps; its order is the order in which steps due on the same tick run.
// Conditions are checked once, here, so a conditional step whose object appears later is not
// added.
void AddSteps(cPeriodicSteps& steps)
{
    struct Step
    {
        cPeriodicSteps::Step step;
        uint32_t periodMs;
    };
    // Reading comes before publishing: both have a 100 ms period and fall on the same ticks, so
    // each publication follows the read of its own tick.
    std::vector<Step> list = {{DoEncoders, 10}, {DoReadMeters, 100}, {DoPublishMeterData, 100}};
    if (cSfpManager::Existing() != nullptr)
        list.push_back({DoSfpWrites, 100});
    // The player, SDI, signal status and clock steps go in together or not at all: the clock, the
    // player and the dispatcher must all exist.
    if (cSysAudioClock::Existing() != nullptr && cWxPlayer::Existing() != nullptr &&
        cJsonParser::Existing() != nullptr) {
        list.push_back({DoPlayer, 100});
        // Runs on every tick, so ten times for each run of the 100 ms player step.
        list.push_back({DoSdiSignal, 10});
        list.push_back({DoSignalStatus, 100});
        list.push_back({DoAudioClock, 100});
    }
    // Added without a condition, as each of these steps checks for its object itself.
    list.insert(list.end(), {{DoVolumeBalance, 100}, {DoFpgaReader, 100}, {DoLoudness, 100}, {DoPhaseMeters, 100}});
    for (const Step& step : list) {
        // Add refuses a period that is not a multiple of 10 ms, for example 25; the remaining
        // steps are still added.
        if (!steps.Add(step.step, step.periodMs))
            SITE_ERROR("Failed to add a step of %u ms", step.periodMs);
    }
}

// The steps' one timer; the skeleton adds its one-second timer after it.
void AddTimers()
{
    cBackendProgram* program = cBackendProgram::Existing();
    if (program == nullptr) {
        LogError("No program skeleton: no periodic step runs");
        return;
    }
    // Starts from an empty list and tick count 0, so calling this again does not enter the steps
    // twice.
    gSteps = cPeriodicSteps();
    AddSteps(gSteps);
    // On -1 the list stays filled, but nothing calls Tick and none of its steps runs.
    if (program->AddTimer(DoTick, cPeriodicSteps::kTickMs) == -1)
        SITE_ERROR("Failed to add a timer of %u ms", cPeriodicSteps::kTickMs);
}

} // namespace

// Returns false only when there is no reactor; other failures are logged and the loop runs with
// what is there. The state sink comes before the service objects, and the settings follow once all
// objects have been made.
bool InitReactorLoop(int slot, const char* address)
{
    mpLogger = Logger::GetInstance();
    // Only looked up here: the reactor must have been made before this call.
    MqReactor* reactor = cHwmReactor::Existing();
    cPubHandler* pub = SetUpStateSink();
    (void)MakeStartUpStage(StartUpStage::Service);
    if (cJsonParser::Existing() == nullptr)
        SITE_CRITICAL("No dispatcher: every message ends the loop");
    // Checked after the stages, so the objects exist even when there is no loop to serve them.
    if (reactor == nullptr)
        return false;
    SetUpObjects(slot);
    SetUpPublisher(pub, slot, address);
    Subscribe(reactor);
    AddTimers();
    return true;
}

// Takes down the publisher's endpoints and leaves the publisher object itself in place. Without a
// publisher there is nothing to close.
void CleanReactorLoop()
{
    cPubHandler* pub = cPubHandler::Existing();
    if (pub == nullptr)
        return;
    pub->DestroyStatesPubMq();
    pub->DestroyMeterDataPubMq();
    pub->DestroyProbeTcpPubMqs();
    pub->DestroyProbeIpcPubMqs();
    pub->DestroyProg1LoudnessPubMq();
}

// Called by the program skeleton on its own one-second timer and not through gSteps, so its order
// relative to the 10 ms steps is not set here.
void EverySecond()
{
    if (cHwVersionInfo* info = cHwVersionInfo::Existing())
        info->UpdateAndPublish(false);
    if (cSfpManager* sfp = cSfpManager::Existing())
        sfp->Update();
    if (cStreamHandler* stream = cStreamHandler::Existing())
        stream->Process();
}

// The dispatcher's result is passed back unchanged, so it is the dispatcher that decides whether
// the loop goes on.
int MqReader(const char* topic, const char* text) { return cJsonParser::ParseMessage(topic, text); }

} // namespace rackd
