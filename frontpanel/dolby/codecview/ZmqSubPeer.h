#pragma once
// The Dolby meter program's subscriber of one peer front panel's endpoint
// (the meter displays, the menu, the metadata program, the Dolby zoom
// publisher on TCP 6002), polled every 50 ms. It takes the screen switch,
// the meter scale, the Dolby zoom pair, the source name, the Dolby exit and
// the raw decoder status. Every pointer a signal passes is valid only during
// the emission: receivers copy what they keep. GUI thread only.

#include "DecoderStatus.h"
#include "JsonParseCodecviewZoom.h"
#include "JsonParseFpMessages.h"
#include "ZmqQtListenerBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class cZmqSubPeer : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;

    explicit cZmqSubPeer(QObject* parent = nullptr);
    ~cZmqSubPeer() override;

    // ipc://<message folder>/<name>, then Run.
    void SetupAndRunIPC(const char* name);
    // tcp://<address>:6002, then Run.
    void SetupAndRunTCP(const char* address);
    // Creates the parsers, connects, subscribes the six topics, connects the
    // slots and polls; a failed slot connection prints a console line and
    // nothing is polled.
    void Run(const char* endpoint);

    // What the dispatch does for one topic, given the data text.
    void PreparseShowApp(const char* data);
    void ParseMeterScaleInfo(const char* data);
    void ParseDolbyZoomPair(const char* data);
    void ParseDolbySourceName(const char* data);
    void ParseDolbyExit(const char* data);
    // A status frame of `size` bytes: decoded with its size checked, a frame
    // shorter than the 56-byte record is dropped.
    void ParseDolbyMetaDataDecStatus(const char* data, size_t size);
    void SendPeerMuteSettings(const char* data);
    void SendPeerRecallLastSource(const char* data);

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigShowApp(bool show);
    void sigSetMeterScale(uint8_t scale);
    void sigSendPeerMuteMsg(const char* pTopic, const char* pData);
    void sigSendPeerRecallLastSource(const char* pTopic, const char* pData);
    void sigSendDolbyZoomPair(uint32_t pair);
    void sigDolbyStreamType(const char* pSourceName);
    void sigDolbyExit();
    void sigKespDolbyStatus(DecoderStatus_t* pStatus);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    // The data of a "DolbyDecoderStatus" is taken with the size of the frame
    // being dispatched; called from outside a dispatch it has none, and the
    // status is dropped.
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

private:
    void CreateParsers();

    std::unique_ptr<cJsonParseFpAppMessages> mpAppParser;
    std::unique_ptr<cJsonParseMeterScaleInfo> mpScaleParser;
    std::unique_ptr<cJsonParseCodecviewZoom> mpZoomParser;
    std::unique_ptr<cJsonParseSourceName> mpSourceNameParser;
    DecoderStatus_t mStatus{};
    size_t muDataSize = 0; // size of the data frame being dispatched
};
