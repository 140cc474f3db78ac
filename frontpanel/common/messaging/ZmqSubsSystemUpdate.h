#pragma once
// Subscriber of the software installer's "SiSystemUpdate" and of the
// heartbeat monitor's "HbAppCmd", polled every 500 ms. The record a signal
// passes belongs to this object and is valid only during the emission.

#include "JsonParseSystemUpdate.h"
#include "ZmqQtListenerBase.h"

#include <memory>

class cZmqSubsSystemUpdate : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 500;

    explicit cZmqSubsSystemUpdate(QObject* parent = nullptr);
    ~cZmqSubsSystemUpdate() override;

    // SetupParsers, SetupSocket(name), MakeConnections.
    void SetupAndRun(const char* name);
    void SetupParsers();
    void SetupSocket(const char* name);
    void MakeConnections();

signals:
    // A parsed update without a message text: the packages.
    void sigNewSUPackages(SystemUpdate_t* pSysUpdateInfo);
    // A parsed update with a message text.
    void sigSUMessages(const char* pcSUMessage);
    // The monitor's software-upgrade command (100): leave for the upgrade.
    void sigSUExitApp();

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    void HandleUpdate(const char* data);

    std::unique_ptr<cJsonParseSystemUpdate> mpParser;
    SystemUpdate_t mUpdate{};
};
