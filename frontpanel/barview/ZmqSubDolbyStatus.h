#pragma once
// Subscriber of the hardware manager's per-channel Dolby detection
// ("HwmDolbyDetectionStatus" on its states endpoint), polled every 50 ms:
// one code per meter for the audio meter page, which marks the meters that
// carry Dolby or a zoomable pair. Codes: "PCM" 5, "Dolby" 4, "Zoomable" 7,
// "Replaced" 6, anything else (or nothing) 9, compared exactly. A document
// that is not a JSON array is reported and still gives 16 codes of 9. The
// array the signal passes belongs to this object.

#include "JsonParseDolbyDetectInfo.h"
#include "ZmqQtListenerBase.h"

#include <cstdint>
#include <string>

class cZmqSubDolbyStatus : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;
    static constexpr int kMeters = cJsonParseDolbyDetectInfo::kMeters;

    explicit cZmqSubDolbyStatus(QObject* parent = nullptr);
    ~cZmqSubDolbyStatus() override;

    // Connects to ipc://<message folder>/<name>, subscribes
    // "HwmDolbyDetectionStatus", connects the slots and polls.
    void SetupAndRun(const char* name);

    // The code of one detection text.
    static uint8_t CodeOf(const std::string& text);

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigNewDolbyDetectData(uint8_t* pCodes);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

private:
    cJsonParseDolbyDetectInfo mParser;
    std::string mTexts[kMeters];
    uint8_t muCodes[kMeters] = {};
};
