#pragma once
// Subscriber of the heartbeat monitor's application commands ("HbAppCmd" on
// "hbMonPubMq.ipc"), polled every 500 ms. Every readable command is written
// to the debug stream; 100 (software upgrade) emits sigSUExitApp, on which
// the program shows the upgrade picture and ends.

#include "JsonParseHbMonCommand.h"
#include "ZmqQtListenerBase.h"

#include <memory>

class cZmqSubsHbMon : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 500;

    explicit cZmqSubsHbMon(QObject* parent = nullptr);
    ~cZmqSubsHbMon() override;

    // Connects to ipc://<message folder>/<name>, subscribes "HbAppCmd",
    // connects the slot and polls.
    void SetupAndRun(const char* name);

    // The last command read (-1 before any, or after an unreadable one).
    int LastCommand() const { return mpCommand ? mpCommand->GetHbMonCommand() : -1; }

signals:
    void sigSUExitApp();

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    void HandleCommand(const char* data);

    std::unique_ptr<cJsonParseHbMonCommand> mpCommand;
};
