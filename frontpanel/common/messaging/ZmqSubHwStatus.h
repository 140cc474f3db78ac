#pragma once
// Subscriber of the hardware manager's signal, volume and balance state on
// its states endpoint, polled every 50 ms. "HwmBalanceNoShow" arrives through
// the prefix subscription "HwmBalance". Text pointers a signal passes are
// valid only during the emission.

#include "JsonParseAppSettings.h"
#include "JsonParserSDIStatus.h"
#include "ZmqQtListenerBase.h"

#include <memory>
#include <string>

class cZmqSubHwStatus : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;

    explicit cZmqSubHwStatus(QObject* parent = nullptr);
    ~cZmqSubHwStatus() override;

    // Creates the parsers, connects to ipc://<message folder>/<name>,
    // subscribes, connects the slots and polls.
    void SetupAndRun(const char* name);

    // The status text shown for a parsed "HwmSignalStatus" (UTF-8).
    static std::string SdiStatusText(const cJsonParserSDIStatus& status);

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigVideoEnabled(bool enabled);
    void sigSDIStatus(const char* pStatus);
    // Volume in whole percent (truncated) and the raw register value.
    void sigVolume(int percent, int value);
    // Left and right balance in whole percent; they add up to 100.
    void sigBalance(int left, int right);
    void sigBalanceValue(int left, int right);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

private:
    void ParseSignalStatus(const char* data);
    void ParseVolume(const char* data);
    // Left balance of a parsed document; false when it did not parse.
    bool ParseBalance(const char* data, int* left);

    std::unique_ptr<cJsonParserSDIStatus> mpSdiStatus;
    std::unique_ptr<cVolumeSettingsParser> mpVolume;
    std::unique_ptr<cBalanceSettingsParser> mpBalance;
    std::string mStatusText;
};
