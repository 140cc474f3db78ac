#pragma once
// Subscriber of the loudness results ("LoudnessData", binary) on the
// main-board loudness program's endpoint, polled every 50 ms. A message
// needs the eight readings of MqLoudnessData.h after its topic, each frame
// of its size (the main board sends ten frames, the analysis card twelve;
// later frames are not read); anything else is dropped without reading a
// byte. The record lives in this object; the signal's pointer is valid only
// during the emission.

#include "LoudnessRecords.h"
#include "MqLoudnessData.h"
#include "ZmqQtListenerBase.h"

class cZmqSubLoudnessData : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;
    static constexpr size_t kValueFrames = MqLoudnessData::kReadings;

    explicit cZmqSubLoudnessData(QObject* parent = nullptr);
    ~cZmqSubLoudnessData() override;

    // Connects to ipc://<message folder>/<name>, subscribes "LoudnessData",
    // connects the slot and polls.
    void SetupAndRun(const char* name);

    // The readings into the record (their order differs: see
    // LoudnessRawData_t). False, with the record untouched, when a frame is
    // missing or not of its size.
    [[nodiscard]] static bool Decode(const MqMessage& message, LoudnessRawData_t* record);

signals:
    void sigNewLoudnessData(LoudnessRawData_t* pData);

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    LoudnessRawData_t mData{};
};
