#pragma once
// Subscriber of the hardware manager's front-panel controls on its states
// endpoint, polled every 10 ms: three rotary encoders, the headphone socket
// and the Dolby zoom's video lines. Every pointer a signal passes points into
// this object and is valid only during the emission.

#include "JsonParseHwmMessages.h"
#include "ZmqQtListenerBase.h"

#include <memory>
#include <string>

class cZmqSubRotaryEnc : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 10;

    explicit cZmqSubRotaryEnc(QObject* parent = nullptr);
    ~cZmqSubRotaryEnc() override;

    // SetupParsers, SetupSocket(name), MakeConnections.
    void SetupAndRun(const char* name);
    void SetupParsers();
    // Connects to ipc://<message folder>/<name> and subscribes the topics.
    void SetupSocket(const char* name);
    // Connects the message signal to sltNewMessage and starts polling.
    void MakeConnections();

signals:
    void sigRightBottomRotEncEvt(RotaryEncEvent_t* pMd);
    void sigLeftBottomRotEncEvt(RotaryEncEvent_t* pMd);
    void sigRightTopRotEncEvt(RotaryEncEvent_t* pMd);
    void sigHeadPhonePlugStatus(HwHeadPhoneStatus_t* pHpStat);
    // The video lines as decimal text ("1080").
    void sigDolbyVideoLines(const char* pLines);

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    void HandleEncoder(const char* data, RotaryEncEvent_t* event);
    void HandleHeadPhone(const char* data);
    void HandleVideoLines(const MqMessage& message);

    std::unique_ptr<cJsonParseRotaryEncoder> mpEncoderParser;
    std::unique_ptr<cHeadPhoneDetectionStatus> mpHeadPhoneParser;
    RotaryEncEvent_t mRightBottom{};
    RotaryEncEvent_t mOtherEncoders{}; // left-bottom and right-top share one record
    HwHeadPhoneStatus_t mHeadPhone{};
    std::string mVideoLines;
};
