#include "BackendProgram.h"

#include "HeartBeater.h"
#include "MqDropWatch.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "MqProcess.h"
#include "MqSignals.h"
#include "NetworkUtils.h"
#include "StopDeadline.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The back ends' first code, before their libraries start: from there on
// SIGINT and SIGTERM note the stop and arm its deadline.
__attribute__((section(".preinit_array"), used)) void (*gTakeStopSignalsFirst)(int, char**, char**) =
    MqTakeStopSignalsFirst;

// Returns as a new millisecond of the monotonic clock begins (at most one
// millisecond from now): the reactor's loop reckons its timers' phases in
// whole milliseconds of that clock.
void AwaitNextMillisecond()
{
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(steady_clock::now());
    while (time_point_cast<milliseconds>(steady_clock::now()) == now) {
    }
}

} // namespace

cBackendProgram* cBackendProgram::GetInstance()
{
    return cSingleton<cBackendProgram>::Get();
}

cBackendProgram* cBackendProgram::Existing() { return cSingleton<cBackendProgram>::Existing(); }

void cBackendProgram::DeleteInstance()
{
    cSingleton<cBackendProgram>::Delete();
}

const std::vector<StartUpStep>& cBackendProgram::FirstObjects()
{
    static const std::vector<StartUpStep> steps = {MakeStep<cBackendProgram>(), MakeStep<Logger>(),
                                                   MakeStep<cMqDropWatch>()};
    return steps;
}

const std::vector<StartUpStep>& cBackendProgram::LastObjects()
{
    static const std::vector<StartUpStep> steps = {MakeStep<cHeartBeater>()};
    return steps;
}

void cBackendProgram::Use(const BackendSettings& settings, cBackendOptions* options)
{
    mSettings = settings;
    mpOptions = options;
    mLogLevel = MsgLevel_Debug;
    mpLogger = Logger::GetInstance();
}

int cBackendProgram::Run(const BackendSettings& settings, cBackendOptions& options, int argc, char** argv)
{
    // Taken before the libraries started (MqTakeStopSignalsFirst); again
    // under the program's own name and before anything starts CZMQ, which
    // would install its own handler. A stop from now on ends the program
    // in time.
    InstallStopDeadline(settings.name);
    MqInstallStopSignals();
    // Before any socket: the descriptor limit and the allocator's threshold.
    (void)MqPrepareProcess();
    Use(settings, &options);
    SetUpLogger();
    StopStage("the start-up");
    int status = options.Parse(argc, argv, mSettings.usage);
    if (status == 0 && mSettings.afterOptions)
        status = mSettings.afterOptions();
    if (status != 0)
        return status;
    // A stop while the address is awaited leaves as a stop in the loop does.
    if (!SettleAddress())
        return Finish(true);
    // A stop during the set-up cuts its waits short; the loop then ends at
    // once, and the program leaves as from a stop in the loop, whatever the
    // stop kept from starting.
    const bool ok = SetUp();
    if (ok) {
        StopStage("the program's loop");
        RunLoop();
        CleanUp();
    }
    return Finish(ok || MqStopRequested());
}

void cBackendProgram::SetUpLogger()
{
    if (mpLogger == nullptr)
        return;
    mpLogger->SetLogLevel(MsgLevel_Debug);
    mpLogger->AttachConsole();
    mpLogger->SetModuleName(mSettings.name);
    (void)mpLogger->AttachMqOverIpc(); // the console still shows every record
}

void cBackendProgram::Sleep(unsigned seconds)
{
    if (mSettings.sleeper)
        mSettings.sleeper(seconds);
    else // a stop ends it early, also one another thread took
        (void)SleepUnlessStopped(uint64_t(seconds) * 1000000000ull);
}

bool cBackendProgram::SettleAddress()
{
    const AddressQuery query = mSettings.queryAddress != nullptr ? mSettings.queryAddress : GetInterfaceAddressFromIoctl;
    for (;;) {
        ChooseBoardAddress(Interface(), Slot(), mAddress, query, mSettings.addressRule);
        if (!mSettings.retryAddress || IpAddrIsValid(mAddress))
            break;
        SITE_CRITICAL("Failed to get IP for %s @ slot %d. Will try again after 30 seconds...", Interface(), Slot());
        if (MqStopRequested())
            return false;
        Sleep(kAddressRetrySeconds);
        if (MqStopRequested())
            return false;
    }
    SITE_INFO("Got IP for %s : %s @ slot %d", Interface(), mAddress, Slot());
    return true;
}

int cBackendProgram::AddTimer(pReactorTimerCallback callback, uint32_t periodMs)
{
    if (mpReactor == nullptr || !mpReactor->IsValidReactor() || callback == nullptr)
        return -1;
    if (mbLooping)
        return StartTimer(callback, periodMs);
    mTaken.push_back({callback, periodMs});
    return 0;
}

int cBackendProgram::StartTimer(pReactorTimerCallback callback, uint32_t periodMs)
{
    const int id = mpReactor->AddTimer(callback, nullptr, periodMs, 0);
    if (id != -1)
        mTimers.push_back(id);
    return id;
}

bool cBackendProgram::SetUp()
{
    mTaken.clear(); // a set-up that failed before left its timers unstarted
    (void)MakeInOrder(FirstObjects()); // a socket without the drop watch still works
    mpReactor = mSettings.reactor ? mSettings.reactor() : nullptr;
    if (mpReactor == nullptr)
        return false;
    MqEnsureIpcFolder();
    mpReactor->SetSlot(Slot());
    if (mSettings.setUp && !mSettings.setUp())
        return false;
    SetUpHeartBeat();
    return AddTimer(&cBackendProgram::OnSecond, 1000) != -1;
}

void cBackendProgram::SetUpHeartBeat()
{
    const bool local = mSettings.hbLink == HbLink::Local;
    (void)MakeInOrder(LastObjects());
    cHeartBeater* hb = cHeartBeater::GetInstance();
    const std::string key = mSettings.hbKey ? mSettings.hbKey() : std::string(mSettings.name);
    // A failed connect is logged; the program runs on without beats.
    if (hb != nullptr && hb->SetHeartBeatJson(key.c_str(), mSettings.version, PS_PROCESSING))
        (void)(local ? hb->ConnectMqOverIpc() : hb->ConnectMqOverTcp(mqnames::kMainBoardAddress));
    using namespace mqnames;
    const bool subscribed =
        local ? mpReactor->AddMqSubsOverIpc(kHbMonPub, {kTopicHbSysStatusEvent, kTopicHbAppCmd}, false)
              : mpReactor->AddMqSubsOverTcp(kMainBoardAddress, kHbMonPubPort, {kTopicHbSysStatusEvent, kTopicHbAppCmd},
                                            false);
    if (!subscribed)
        SITE_ERROR("Failed to add HB Mon MQ");
}

void cBackendProgram::RunLoop()
{
    mpReactor->SetReactorReader(&cBackendProgram::OnText);
    mpReactor->SetReactorReaderForBinaryData(mSettings.binaryReader != nullptr ? &cBackendProgram::OnBinary : nullptr);
    // Right before the reactor adds its own timer and starts, at the start
    // of a millisecond: the few microseconds to the reactor's own timer
    // stay within it, and all have one phase (AddTimer).
    AwaitNextMillisecond();
    for (const Timer& timer : mTaken) {
        if (StartTimer(timer.callback, timer.periodMs) == -1)
            SITE_ERROR("Failed to add a timer of %u ms", timer.periodMs);
    }
    mTaken.clear();
    mbLooping = true;
    // Returns when a reader or timer ends the loop or a stop signal arrives.
    (void)mpReactor->StartLoop(mSettings.loopType);
    mbLooping = false;
}

void cBackendProgram::CleanUp()
{
    StopStage("the program's clean-up");
    for (int id : mTimers)
        mpReactor->EndTimer(id);
    mTimers.clear();
    if (mSettings.cleanUp)
        mSettings.cleanUp();
    StopStage("the subscriptions");
    mpReactor->CloseMq();
}

int cBackendProgram::Finish(bool ok)
{
    if (mSettings.exitLine != nullptr) {
        std::printf("%s\n", mSettings.exitLine);
        std::fflush(stdout);
    }
    if (mpLogger != nullptr)
        mpLogger->DetachMq();
    mpOptions = nullptr; // the caller's, gone after Run
    return ok ? 0 : mSettings.setUpFailureStatus;
}

int cBackendProgram::HandleAppCommand(const char* data)
{
    const int command = cHeartBeater::ParseAppCommand(data);
    if (command == mqnames::kAppCmdReboot || command == mqnames::kAppCmdSwUpgrade) {
        SITE_WARN("Got app command %d. Exiting ...", command);
        return -1;
    }
    if (command == -1)
        SITE_ERROR_LIMITED("Failed to parse application.");
    return 0;
}

int cBackendProgram::OnText(const char* topic, const char* data)
{
    cBackendProgram* self = cSingleton<cBackendProgram>::Existing();
    if (self == nullptr || topic == nullptr)
        return -1;
    if (!self->mSettings.readerTakesAppCommand && std::strcmp(topic, mqnames::kTopicHbAppCmd) == 0)
        return self->HandleAppCommand(data);
    return self->mSettings.reader != nullptr ? self->mSettings.reader(topic, data) : 0;
}

int cBackendProgram::OnBinary(const char* topic, const MqFrames& frames)
{
    cBackendProgram* self = cSingleton<cBackendProgram>::Existing();
    if (self == nullptr || self->mSettings.binaryReader == nullptr)
        return -1;
    return self->mSettings.binaryReader(topic, frames);
}

int cBackendProgram::OnSecond(zloop_t*, int, void*)
{
    cBackendProgram* self = cSingleton<cBackendProgram>::Existing();
    if (self == nullptr)
        return 0;
    cHeartBeater* hb = cHeartBeater::GetInstance();
    if (hb != nullptr && (!self->mSettings.beatAllowed || self->mSettings.beatAllowed()) && hb->SendBeat() &&
        hb->IsSysStatusRepubRequired()) {
        hb->SetSysStatusRepubRequired(false);
        hb->RequestRepub();
        std::printf("%s|%u| \"Repub requested\"\n", __FILE_NAME__, static_cast<unsigned>(__LINE__));
        std::fflush(stdout);
    }
    if (self->mSettings.everySecond)
        self->mSettings.everySecond();
    return 0;
}
