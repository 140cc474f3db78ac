#include "MqSignals.h"

#include "StopDeadline.h"

#include <czmq.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

void OnStopSignal(int signal)
{
    // A signal's stop must end in time (StopDeadline.h); a request from
    // code is the program's own and ends as it does. Either is the stop
    // request the start-up's waits look at.
    if (signal != 0)
        ArmStopDeadline();
    else
        NoteStopRequest();
    // The flags the reactor's loop and CZMQ's readers test: the reactor
    // leaves its loop.
    zsys_interrupted = 1;
    zctx_interrupted = 1;
}

} // namespace

void MqDisableCzmqSignalHandler()
{
    // The variable stops CZMQ from installing its handler when it starts;
    // the call undoes a handler it may already have installed.
    setenv("ZSYS_SIGHANDLER", "false", 1);
    zsys_handler_set(nullptr);
}

void MqInstallStopSignals()
{
    MqDisableCzmqSignalHandler();
    MqTakeStopSignals();
}

void MqTakeStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress (poll, sleep) returns at once.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void MqTakeStopSignalsFirst(int argc, char** argv, char**)
{
    const char* path = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    const char* slash = std::strrchr(path, '/');
    InstallStopDeadline(slash != nullptr ? slash + 1 : path);
    MqTakeStopSignals();
}

bool MqStopRequested()
{
    return StopRequested();
}

void MqRequestStop()
{
    OnStopSignal(0);
}

void MqClearStopRequest()
{
    ClearStopRequest();
    zsys_interrupted = 0;
    zctx_interrupted = 0;
}
