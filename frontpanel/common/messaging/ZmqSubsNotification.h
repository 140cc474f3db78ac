#pragma once
// Subscriber of the notification service's "AppNotification", polled every
// 100 ms. The record the signal passes belongs to this object and is valid
// only during the emission; the notification page copies it.

#include "JsonParseNotifMessages.h"
#include "ZmqQtListenerBase.h"

#include <memory>

class cZmqSubsNotification : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 100;

    explicit cZmqSubsNotification(QObject* parent = nullptr);
    ~cZmqSubsNotification() override;

    // Creates the parser, connects to ipc://<message folder>/<name>,
    // subscribes "AppNotification", connects the slots and polls.
    void SetupAndRun(const char* name);
    // Parses a document into the record and emits it when it parsed.
    void PreparseNotification(const char* data);

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigNotificationMsg(Notification_s* pNotification);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

private:
    std::unique_ptr<cJsonParseNotifMessages> mpParser;
    Notification_s mNotification{};
};
