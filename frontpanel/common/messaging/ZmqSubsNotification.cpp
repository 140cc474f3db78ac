/*
 * Delivers application notifications as a parsed record. A message passes through sltNewMessage,
 * which extracts its two text frames, then through sigNewSystemData to sltSystemTopicSwitch, which
 * checks the topic and calls PreparseNotification. That method fills the one shared record and
 * emits it if parsing succeeded.
 */
#include "ZmqSubsNotification.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqNames.h"

#include <cstring>

cZmqSubsNotification::cZmqSubsNotification(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubsNotification::~cZmqSubsNotification() = default;

void cZmqSubsNotification::SetupAndRun(const char* name)
{
    mpParser = std::make_unique<cJsonParseNotifMessages>();
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicAppNotification);
    connect(this, &cZmqQtListenerBase::sigMessageReceived, this,
            &cZmqSubsNotification::sltNewMessage, kDirectOnce);
    connect(this, &cZmqSubsNotification::sigNewSystemData, this,
            &cZmqSubsNotification::sltSystemTopicSwitch, kDirectOnce);
    // Polling comes last, when the parser exists and both connections that carry a message to the
    // record are made.
    StartPolling(kPollMs);
}

void cZmqSubsNotification::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Metadata message returned null elements."))
        return;
    emit sigNewSystemData(topic, data);
}

void cZmqSubsNotification::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    if (pTopic != nullptr && strcmp(pTopic, mqnames::kTopicAppNotification) == 0)
        PreparseNotification(pData);
    else
        FP_CONSOLE_LIMITED(FpZevError, "Notification Message - Unhandled topic: %s\n",
                           pTopic != nullptr ? LogShownText(pTopic).c_str() : "(null)");
}

void cZmqSubsNotification::PreparseNotification(const char* data)
{
    // This method is public and may be called before SetupAndRun, so it creates the parser itself
    // if needed.
    if (mpParser == nullptr)
        mpParser = std::make_unique<cJsonParseNotifMessages>();
    // The parser reports success as 0; with other results the record is not announced.
    if (mpParser->ParseNotificationMessages(data, &mNotification) == 0)
        emit sigNotificationMsg(&mNotification);
}
