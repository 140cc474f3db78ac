/*
 * Opens a subscriber socket for one topic and routes each polled message to a slot that empties
 * the string list. SetupAndRun goes from socket to subscription to slot connection, and starts
 * polling last.
 */
#include "ZmqSubDolby.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqEndpoint.h"
#include "MqNames.h"

#include <cstring>
#include <string>

namespace metaview {

cZmqSubDolby::cZmqSubDolby(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubDolby::~cZmqSubDolby() = default;

void cZmqSubDolby::SetupAndRun(const char* address)
{
    const std::string endpoint = MqTcpEndpoint(FpShown(address), mqnames::kDolbyMetadataPort);
    SockInit(endpoint.c_str());
    SockSubscribe(mqnames::kTopicDolbyMetadataEvent);
    if (!connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubDolby::sltNewMessage,
                 kDirectOnce)) {
        FpZuzError("Sig/slot connection failure in ZmqSubWebSettings.");
        // Leaving here skips StartPolling, so this call starts no polling without a connected
        // receiver.
        return;
    }
    StartPolling(kPollMs);
}

void cZmqSubDolby::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    // The topic and data pointers start as null and are used only after TextFrames has returned
    // true.
    if (!TextFrames(pMessage, &topic, &data, "Dolby message contains a null element (topic: %s, Message: %s).\n"))
        return;
    if (std::strcmp(topic, mqnames::kTopicDolbyMetadataEvent) == 0)
        mMetaData.clear();
    else
        FP_CONSOLE_LIMITED(FpZuzError, "JsonParseDolby received an unhandled topic: %s\n", LogShownText(topic).c_str());
}

} // namespace metaview
