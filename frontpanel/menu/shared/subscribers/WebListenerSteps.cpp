/*
 * Small helpers for the listeners' setup and message slots, both reporting failure on the console.
 */
#include "WebListenerSteps.h"

#include "FpConsole.h"

bool WebTextFrames(const MqMessage* message, const char** topic, const char** data)
{
    // The null test must come first, because the message is dereferenced for TextFrames.
    return message != nullptr &&
           cZmqQtListenerBase::TextFrames(message, topic, data,
                                          "Web message contains a null element (topic: %s, Message: %s).\n");
}

void StartPollingWhenConnected(cZmqQtListenerBase& listener, bool connected, unsigned short ms,
                               const char* failureLine)
{
    if (connected)
        listener.StartPolling(ms);
    else
        FpZuzError("%s", failureLine);
}
