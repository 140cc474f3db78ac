/*
 * Waits for application commands and signals when the program has to end for a software upgrade.
 * sltNewMessage filters by topic, and HandleCommand parses the data into mpCommand, which also
 * keeps the value that LastCommand returns.
 */
#include "ZmqSubsHbMon.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqNames.h"
#include "WebListenerSteps.h"

#include <QDebug>

#include <cstring>

cZmqSubsHbMon::cZmqSubsHbMon(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubsHbMon::~cZmqSubsHbMon() = default;

void cZmqSubsHbMon::SetupAndRun(const char* name)
{
    mpCommand = std::make_unique<cJsonParseHbMonCommand>();
    // The endpoint string is a temporary that lives until the end of this statement, so its
    // pointer is valid only during the call.
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicHbAppCmd);
    const bool ok =
        connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubsHbMon::sltNewMessage, kDirectOnce);
    StartPollingWhenConnected(*this, ok, kPollMs, "Sig/slot connection failure in ZmqSubHbMon.");
}

void cZmqSubsHbMon::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Web message contains a null element (topic: %s, Message: %s).\n"))
        return;
    if (std::strcmp(topic, mqnames::kTopicHbAppCmd) != 0) {
        FP_CONSOLE_LIMITED(FpZuzError, "cZmqSubsHbMon received an unhandled topic: %s\n", LogShownText(topic).c_str());
        return;
    }
    HandleCommand(data);
}

void cZmqSubsHbMon::HandleCommand(const char* data)
{
    // Covers a message delivered to the public slot before SetupAndRun has created the parser.
    if (mpCommand == nullptr)
        mpCommand = std::make_unique<cJsonParseHbMonCommand>();
    // Unreadable data stops here, so it can never trigger the exit signal.
    if (!mpCommand->ParseSysStatus(data))
        return;
    const int command = mpCommand->GetHbMonCommand();
    qDebug("Got Stop Command iCmd = %d", command);
    if (command == mqnames::kAppCmdSwUpgrade)
        emit sigSUExitApp();
}
