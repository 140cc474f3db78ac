/*
 * Receives the network and software documents on one socket and keeps the latest record of each. A
 * network message updates both views: it emits the network record and then the system record,
 * whose address comes from it. A software message emits only the system record. SetupAndRun must
 * run first, since it creates the parsers.
 */
#include "ZmqSubNetworkSettings.h"

#include "FpConsole.h"
#include "FpText.h"
#include "LogText.h"
#include "MqNames.h"
#include "WebListenerSteps.h"

#include <cstring>

cZmqSubNetworkSettings::cZmqSubNetworkSettings(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubNetworkSettings::~cZmqSubNetworkSettings() = default;

void cZmqSubNetworkSettings::SetupAndRun(const char* name)
{
    mpNetwork = std::make_unique<cJsonParseSysNetwork>();
    mpSoftware = std::make_unique<cJsonParseSysInfo>();
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicSysNetworkSettings);
    SockSubscribe(mqnames::kTopicSysSoftwareSettings);
    StartPollingWhenConnected(*this,
                              connect(this, &cZmqQtListenerBase::sigMessageReceived, this,
                                      &cZmqSubNetworkSettings::sltNewMessage, kDirectOnce),
                              kPollMs, "Sig/slot connection failure in ZmqSubWebSettings.");
}

void cZmqSubNetworkSettings::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    // Testing one parser is enough, because SetupAndRun creates both together before polling
    // starts.
    if (mpNetwork == nullptr || !WebTextFrames(pMessage, &topic, &data))
        return;
    if (std::strcmp(topic, mqnames::kTopicSysNetworkSettings) == 0) {
        // Cleared before parsing so that nothing from the previous message survives in the record.
        mNetwork = IpStatusString_s{};
        (void)mpNetwork->Parse(data, &mNetwork);
        emit sigNewNetworkSettings(&mNetwork);
    } else if (std::strcmp(topic, mqnames::kTopicSysSoftwareSettings) == 0) {
        mSystem = SystemInfo_s{};
        (void)mpSoftware->Parse(data, &mSystem);
        // These two values are taken from the parser object, so they must be read after Parse and
        // after the record was cleared.
        mSystem.ValidState = mpSoftware->mbValidState ? 1 : 0;
        CopyUtf8Prefix(mSystem.SystemVersion, mpSoftware->msSystemVersion);
    } else {
        FP_CONSOLE_LIMITED(FpZuzError, "JsonParseWebBase received an unhandled topic: %s\n",
                           LogShownText(topic).c_str());
        // Leaves before the shared end of the function, so an unknown topic emits no signal.
        return;
    }
    // Runs after either topic: a network message brings a new address, and a software message has
    // just cleared the old one along with mSystem.
    CopyUtf8Prefix(mSystem.IpAddress, mNetwork.IpAddress);
    emit sigNewSystemInfo(&mSystem);
}
