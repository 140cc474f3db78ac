#pragma once
// The one skeleton of the back-end programs (Loudd, Cardloud, and the
// hardware managers Rackd and Cardd): logger set-up, the -s/-i command line
// with the program's own options, the board address (the main-board
// programs retry every 30 s while it is invalid), the reactor with the
// program's set-up, the heartbeat every second, the heartbeat monitor's
// "HbAppCmd" exit (9 reboot, 100 software upgrade), SIGINT/SIGTERM, the
// loop, clean-up and the exit status.
//
// SIGINT and SIGTERM are taken before the program's libraries start (an
// entry of the .preinit_array of every program built on the skeleton:
// MqTakeStopSignalsFirst). Run, in this order: stop signals again, under
// the program's name (CZMQ's handler off), logger, options
// (usage and status 1 on an error), afterOptions, board address ("Got IP for
// %s : %s @ slot %d"), set-up (the first objects, reactor, message folder,
// slot, the program's setUp, heartbeat and its monitor's topics, one-second
// timer), the loop, clean-up, the exit line, logger detached. Status 0 when
// the loop ran (or a stop arrived before it, even one that kept the set-up
// from finishing), setUpFailureStatus when set-up failed. A stop during the
// start cuts its waits short (the address's retry here, the program's own
// through StopDeadline.h's request); the steps of the start and of the
// stop are named for the stop's deadline.
//
// A program's start-up order (StartUpOrder.h) is framed by the skeleton's:
// FirstObjects, made before the program's reactor, and LastObjects, made
// after the program's setUp.
//
// Process-wide (cSingleton); main thread only.

#include "BackendOptions.h"
#include "BoardAddress.h"
#include "LogSite.h"
#include "MqReactor.h"
#include "Singleton.h"
#include "StartUpOrder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the heartbeat goes and where the monitor's publications come from.
enum class HbLink {
    Local,        // the local endpoints (hbMonPullMq.ipc, hbMonPubMq.ipc)
    MainBoardTcp, // the main board's monitor ports (10000, 10001)
};

struct BackendSettings
{
    const char* name = "";  // logger module name (6 characters survive)
    const char* usage = ""; // usage text, one %s for the program name
    int defaultSlot = 0;
    SlotRule slotRule = SlotRule::Strict;
    bool retryAddress = false; // main board: wait 30 s and retry while invalid
    AddressRule addressRule = AddressRule::LinkLocal;

    // The reactor singleton of the program; null fails the set-up.
    std::function<MqReactor*()> reactor;
    MqDataType_e loopType = MQ_DATA_TYPE_STRING_AND_BINARY;
    // Every text message but "HbAppCmd"; every binary message.
    pReactorReaderCallback reader = nullptr;
    // The reader also takes "HbAppCmd" (a program with more to do than
    // leaving, such as the hardware manager turning its LEDs off); its -1
    // then ends the loop.
    bool readerTakesAppCommand = false;
    pReactorReaderCallbackForBinaryData binaryReader = nullptr;

    // After the command line: 0 goes on, anything else is the exit status.
    std::function<int()> afterOptions;
    // The program's singletons, publishers, subscriptions and timers; false
    // skips the loop.
    std::function<bool()> setUp;
    // After the loop (and only when set-up succeeded), before the reactor's
    // sockets close.
    std::function<void()> cleanUp;
    int setUpFailureStatus = 1;
    const char* exitLine = nullptr; // printed on standard output at the end

    // Heartbeat: key (read after the options), version, link; a beat goes
    // out every second while beatAllowed (when given) says so, then
    // everySecond runs. The first beat sent after the program set the
    // heartbeat's republish flag (cHeartBeater::SetSysStatusRepubRequired)
    // clears it and asks the monitor to republish the system status
    // ("Repub requested" on standard output).
    std::function<std::string()> hbKey;
    const char* version = nullptr;
    HbLink hbLink = HbLink::Local;
    std::function<bool()> beatAllowed;
    std::function<void()> everySecond;

    // Seams for tests: the interface query and the wait between retries.
    AddressQuery queryAddress = nullptr;           // null: the interface's own
    std::function<void(unsigned seconds)> sleeper; // null: SleepUnlessStopped
};

class cBackendProgram : public cLogSite<cBackendProgram>
{
public:
    static constexpr unsigned kAddressRetrySeconds = 30;

    static cBackendProgram* GetInstance();
    // The skeleton or null; never makes it (a program's steps and set-up
    // run inside Run, which made it first).
    static cBackendProgram* Existing();
    static void DeleteInstance();

    // The skeleton itself, the logger (made as Run starts, before the
    // options) and the messaging core's drop watch (before the first
    // socket): every later object may use them from anywhere.
    static const std::vector<StartUpStep>& FirstObjects();
    // The heartbeat, made after the program's setUp.
    static const std::vector<StartUpStep>& LastObjects();

    [[nodiscard]] int Run(const BackendSettings& settings, cBackendOptions& options, int argc, char** argv);

    // The pieces of Run, for the program's set-up and for tests.
    // Chooses the address (retrying when the settings say so); false when
    // a stop arrived while it waited.
    [[nodiscard]] bool SettleAddress();
    const char* Address() const { return mAddress; }
    int Slot() const { return mpOptions != nullptr ? mpOptions->Slot() : mSettings.defaultSlot; }
    const char* Interface() const { return mpOptions != nullptr ? mpOptions->Interface().c_str() : "lo"; }
    MqReactor* Reactor() const { return mpReactor; }
    // A timer of the program (repeated for ever), ended at clean-up. Taken
    // before the loop runs, it starts as the loop starts, together with the
    // skeleton's one-second timer and the reactor's own: the loop keeps each
    // timer's phase from the millisecond it was added (MqLoop.h), so timers added
    // during a set-up that took a few milliseconds would wake the loop
    // apart for as long as it runs (a 100 ms step and the reactor's 100 ms
    // timer: twice as many wake-ups). 0 when taken before the loop (a
    // timer the loop then refuses is logged), the timer's id once the loop
    // runs, -1 when refused (no reactor, no callback).
    int AddTimer(pReactorTimerCallback callback, uint32_t periodMs);

    // Prepares settings and options without running (tests of the pieces).
    void Use(const BackendSettings& settings, cBackendOptions* options);

private:
    friend class cSingleton<cBackendProgram>;
    cBackendProgram() = default;
    ~cBackendProgram() = default;
    cBackendProgram(const cBackendProgram&) = delete;
    cBackendProgram& operator=(const cBackendProgram&) = delete;

    void SetUpLogger();
    bool SetUp();
    void SetUpHeartBeat();
    void RunLoop();
    // Adds a timer to the loop now: its id, or -1.
    int StartTimer(pReactorTimerCallback callback, uint32_t periodMs);
    void CleanUp();
    int Finish(bool ok);
    void Sleep(unsigned seconds);
    int HandleAppCommand(const char* data);

    static int OnText(const char* topic, const char* data);
    static int OnBinary(const char* topic, const MqFrames& frames);
    static int OnSecond(zloop_t* loop, int timerId, void* arg);

    BackendSettings mSettings;
    cBackendOptions* mpOptions = nullptr;
    MqReactor* mpReactor = nullptr;
    struct Timer
    {
        pReactorTimerCallback callback;
        uint32_t periodMs;
    };
    std::vector<Timer> mTaken; // taken before the loop, started with it
    std::vector<int> mTimers;  // started: ended at clean-up
    bool mbLooping = false;
    char mAddress[kBoardAddressSize] = {};
};
