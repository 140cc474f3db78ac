#pragma once
// Steps the menu's text subscribers share: taking a message's topic and
// document, with the "Web message contains a null element" report when one
// is missing, and starting to poll only when the slot could be connected.

#include "ZmqQtListenerBase.h"

// The topic and document of a message (valid while it is); false, after
// the console line, when the message is null or lacks one of them.
bool WebTextFrames(const MqMessage* message, const char** topic, const char** data);

// Starts polling every `ms` when `connected`, else prints "ZUZ ERROR : " and
// `failureLine`.
void StartPollingWhenConnected(cZmqQtListenerBase& listener, bool connected, unsigned short ms,
                               const char* failureLine);
