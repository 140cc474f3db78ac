/*
 * Watches for software updates and for the command to leave the application. After the parsers,
 * socket and connections are set up in that order, sltNewMessage sends update documents to
 * HandleUpdate and checks application commands itself. HandleUpdate fills the shared record and
 * announces it either as a message text or as a package list.
 */
#include "ZmqSubsSystemUpdate.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqNames.h"

#include <cstring>

cZmqSubsSystemUpdate::cZmqSubsSystemUpdate(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubsSystemUpdate::~cZmqSubsSystemUpdate() = default;

void cZmqSubsSystemUpdate::SetupAndRun(const char* name)
{
    SetupParsers();
    SetupSocket(name);
    // This step starts the polling, so it must follow the other two; a message handled without a
    // parser would be ignored silently.
    MakeConnections();
}

void cZmqSubsSystemUpdate::SetupParsers()
{
    mpParser = std::make_unique<cJsonParseSystemUpdate>();
}

void cZmqSubsSystemUpdate::SetupSocket(const char* name)
{
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicSiSystemUpdate);
    SockSubscribe(mqnames::kTopicHbAppCmd);
}

void cZmqSubsSystemUpdate::MakeConnections()
{
    connect(this, &cZmqQtListenerBase::sigMessageReceived, this,
            &cZmqSubsSystemUpdate::sltNewMessage, kDirectOnce);
    StartPolling(kPollMs);
}

void cZmqSubsSystemUpdate::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data,
                    "Web message contains a null element (topic: %s, Message: %s).\n"))
        return;
    if (strcmp(topic, mqnames::kTopicSiSystemUpdate) == 0) {
        HandleUpdate(data);
    } else if (strcmp(topic, mqnames::kTopicHbAppCmd) == 0) {
        // Only the upgrade command matters here; a reboot is the monitor's.
        if (mpParser != nullptr && mpParser->ParseSystemCommand(data) == mqnames::kAppCmdSwUpgrade)
            emit sigSUExitApp();
    } else {
        FP_CONSOLE_LIMITED(FpZuzError, "cZmqSubsSystemUpdate received an unhandled topic: %s\n",
                           LogShownText(topic).c_str());
    }
}

void cZmqSubsSystemUpdate::HandleUpdate(const char* data)
{
    // The setup steps are public and can be called separately, so the parser may not exist yet.
    if (mpParser == nullptr)
        return;
    // Each update stands alone: a text or a package list that an earlier
    // message carried must not reappear when this one has none.
    mUpdate = SystemUpdate_t{};
    // 0 means the document parsed; otherwise the record is left without being announced.
    if (mpParser->ParseSUPackage(data, &mUpdate) != 0)
        return;
    // The text takes precedence: a document with both a text and packages emits just the text
    // signal, and its packages are not reported.
    if (mUpdate.Message[0] != '\0')
        emit sigSUMessages(mUpdate.Message);
    else
        emit sigNewSUPackages(&mUpdate);
}
