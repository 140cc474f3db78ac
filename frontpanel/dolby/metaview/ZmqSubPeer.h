#pragma once
// The metadata program's subscriber of one peer front panel's endpoint (the
// meter displays, the Dolby meter program), polled every 50 ms: the screen
// switch naming "Metaview", the meter scale, the Dolby zoom pair, and the
// visualiser's grid reset and view chosen on the Dolby meter program. Text
// pointers a signal passes are valid only during the emission. GUI thread
// only.

#include "JsonParseCodecviewZoom.h"
#include "JsonParseFpMessages.h"
#include "ZmqQtListenerBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace metaview {

class cZmqSubPeer : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;

    explicit cZmqSubPeer(QObject* parent = nullptr);
    ~cZmqSubPeer() override;

    // ipc://<message folder>/<name>, then Run.
    void SetupAndRunIPC(const char* name);
    // tcp://<address>:6003, then Run.
    void SetupAndRunTCP(const char* address);
    // Creates the parsers, connects, subscribes "Switch", "MeterScale",
    // "DolbyZoomPair", "FpResetDolbyGrid" and "FpSetDolbyVisualView",
    // connects the slots and polls; a failed slot connection prints a
    // console line and nothing is polled.
    void Run(const char* endpoint);

    // Relays emitted under the request topics "FpReqMuteSettings" and
    // "FpRecallLastSource" (nothing in this program calls them).
    void SendPeerMuteSettings(const char* data);
    void SendPeerRecallLastSource(const char* data);

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigShowApp(bool show);
    void sigSetMeterScale(uint8_t scale);
    void sigSendDolbyZoomPair(uint32_t pair);
    void sigResetDolbyGrid(bool reset);
    void sigSetVisualiserView(const char* pView);
    void sigSendPeerMuteMsg(const char* pTopic, const char* pData);
    void sigSendPeerRecallLastSource(const char* pTopic, const char* pData);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

private:
    void PreparseShowApp(const char* data);
    void ParseMeterScaleInfo(const char* data);
    void ParseDolbyZoomPair(const char* data);
    void ParseResetDolbyGrid(const char* data);
    void ParseVisualiserView(const char* data);

    std::unique_ptr<cJsonParseFpAppMessages> mpAppParser;
    std::unique_ptr<cJsonParseMeterScaleInfo> mpScaleParser;
    std::unique_ptr<cJsonParseCodecviewZoom> mpZoomParser;
    std::string msView; // the last view text, valid during its emission
};

} // namespace metaview
