#pragma once
// Subscriber of the hardware manager's binary "MeterData" (published every
// 100 ms, in MqMeterData.h's form), polled every 5 ms. It reads the peak and
// average levels and the phase mask; later frames are ignored. A message
// whose first three data frames are missing or not of their sizes is
// dropped without reading them.
// The record the signal passes belongs to this object and is valid only
// during the emission.

#include "MeterData.h"
#include "ZmqQtListenerBase.h"

class cJsonParseMeterData : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 5;

    explicit cJsonParseMeterData(QObject* parent = nullptr);
    ~cJsonParseMeterData() override;

    // Connects to ipc://<message folder>/<name>, subscribes "MeterData",
    // connects the slot and polls.
    void SetupAndRun(const char* name);

    // Subscribe only when not subscribed, unsubscribe only when subscribed:
    // pages stop the meter traffic while no meter is shown.
    void SubscribeToMeterSocket();
    void UnSubscribeMeterSocket();
    bool IsSubscribed() const { return mbSubscribed; }

    // Fills *record from a message's frames; false, with the record
    // untouched, when a frame is missing or short.
    [[nodiscard]] static bool DecodeMeterData(const MqMessage& message, MeterData_s* record);

signals:
    void sigNewMeterData(MeterData_s* pMd);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSubscribeToMeterSocket();
    void sltUnSubscribeMeterSocket();

private:
    MeterData_s mMeterData;
    bool mbSubscribed = false;
};
