#include "MqSignals.h"

#include <czmq.h>

#include <cstdlib>

void MqDisableCzmqSignalHandler()
{
    // The variable stops CZMQ from installing its handler when it starts;
    // the call undoes a handler it may already have installed.
    setenv("ZSYS_SIGHANDLER", "false", 1);
    zsys_handler_set(nullptr);
}
