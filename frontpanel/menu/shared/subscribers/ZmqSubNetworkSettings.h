#pragma once
// Subscriber of the system settings service's network and software
// information on "sysSettings.ipc", polled every 500 ms. Both records live
// in this object and keep their last contents between messages, so a
// software message carries the address of the last network message. A
// signal's pointer is valid only during the emission.

#include "JsonParseSysInfo.h"
#include "JsonParseSysNetwork.h"
#include "SystemSettings.h"
#include "ZmqQtListenerBase.h"

#include <memory>

class cZmqSubNetworkSettings : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 500;

    explicit cZmqSubNetworkSettings(QObject* parent = nullptr);
    ~cZmqSubNetworkSettings() override;

    // Creates the two readers, connects to ipc://<message folder>/<name>,
    // subscribes "SysNetworkSettings" and "SysSoftwareSettings", connects
    // the slot and polls.
    void SetupAndRun(const char* name);

signals:
    void sigNewNetworkSettings(const IpStatusString_s* pSettings);
    void sigNewSystemInfo(const SystemInfo_s* pInfo);

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    std::unique_ptr<cJsonParseSysNetwork> mpNetwork;
    std::unique_ptr<cJsonParseSysInfo> mpSoftware;
    IpStatusString_s mNetwork{};
    SystemInfo_s mSystem{};
};
