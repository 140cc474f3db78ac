#include "ZmqSubNetworkSettings.h"

#include "FpConsole.h"
#include "FpText.h"
#include "MqNames.h"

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
    if (connect(this, &cZmqQtListenerBase::sigMessageReceived, this,
                &cZmqSubNetworkSettings::sltNewMessage, kDirectOnce))
        StartPolling(kPollMs);
    else
        FpZuzError("Sig/slot connection failure in ZmqSubWebSettings.");
}

void cZmqSubNetworkSettings::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr || mpNetwork == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data,
                    "Web message contains a null element (topic: %s, Message: %s).\n"))
        return;
    if (std::strcmp(topic, mqnames::kTopicSysNetworkSettings) == 0) {
        mNetwork = IpStatusString_s{};
        (void)mpNetwork->Parse(data, &mNetwork);
        emit sigNewNetworkSettings(&mNetwork);
    } else if (std::strcmp(topic, mqnames::kTopicSysSoftwareSettings) == 0) {
        mSystem = SystemInfo_s{};
        (void)mpSoftware->Parse(data, &mSystem);
        mSystem.ValidState = mpSoftware->mbValidState ? 1 : 0;
        CopyUtf8Prefix(mSystem.SystemVersion, mpSoftware->msSystemVersion);
    } else {
        FpZuzError("JsonParseWebBase received an unhandled topic: %s\n", topic);
        return;
    }
    CopyUtf8Prefix(mSystem.IpAddress, mNetwork.IpAddress);
    emit sigNewSystemInfo(&mSystem);
}
