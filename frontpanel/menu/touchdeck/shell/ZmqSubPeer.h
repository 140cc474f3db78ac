#pragma once
// The menu program's subscriber of one other front-panel program (left or
// right meter display, Dolby meter program, Dolby metadata program), polled
// every 50 ms. Each message becomes a signal with its decoded value: screen
// hand-over, channel mutes, gains and speaker routes (all 16 each, in arrays
// of this object), solo state, the loudness cluster, the Dolby zoom pair,
// the Dolby decoder status record and the Dolby speaker assignment. A
// signal's pointers are valid only during the emission.

#include "MqDolbyDecoderStatus.h"
#include "ZmqQtListenerBase.h"

#include <cstdint>
#include <memory>

class cJsonParseAudioSpeakerRoutes;
class cJsonParseChannelGain;
class cJsonParseCodecviewZoom;
class cJsonParseFpAppMessages;
class cJsonParseLuClusterSelected;
class cJsonParseMute;
class cJsonParsePeerChannelSolo;
class cJsonParsePeerClusterSolo;

namespace touchdeck {

class cZmqSubPeer : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;
    static constexpr int kChannels = 16;

    explicit cZmqSubPeer(QObject* parent = nullptr);
    ~cZmqSubPeer() override;

    // Creates the readers, connects to ipc://<message folder>/<name>,
    // subscribes the ten topics, connects the slots and polls.
    void SetupAndRun(const char* name);
    // Dual mode (the Dolby meter program's instance only): "Switch" naming
    // "Codecview" hides the menu, naming "Barview" shows it.
    void SetDualMode(bool dual) { mbDual = dual; }

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigShowApp(bool bShow);
    void sigNewMutePublish(uint8_t* piChanMute, int StartIndex, int EndIndex);
    void sigSetLoudnessCluster(int clusterId);
    void sigSendDolbyZoomPair(uint32_t iPairId);
    void sigKespDolbyStatus(DecoderStatus_t* pStatus);
    void sigSendPeerDolbySpeakerAssignment(const char* pTopic, const char* pData);
    void sigUpdateChannelSolo(int iChannelId, bool isChannelSoloed);
    void sigUpdateClusterSolo(int iClusterId, bool isClusterSoloed);
    void sigVolumeGainPublish(int16_t* piVolGainDb, int StartIndex, int EndIndex, bool bPublish);
    void sigSpeakerRoutePub(uint8_t* piSpeakerAssign, int StartIndex, int EndIndex, bool bPublish);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

private:
    void HandleSwitch(const char* data);
    void HandleMutes(const char* data);
    void HandleDecoderStatus(const MqMessage& message);
    void HandleGains(const char* data);
    void HandleRoutes(const char* data);

    std::unique_ptr<cJsonParseFpAppMessages> mpAppMessages;
    std::unique_ptr<cJsonParseMute> mpMute;
    std::unique_ptr<cJsonParseLuClusterSelected> mpCluster;
    std::unique_ptr<cJsonParseCodecviewZoom> mpZoom;
    std::unique_ptr<cJsonParsePeerChannelSolo> mpChannelSolo;
    std::unique_ptr<cJsonParsePeerClusterSolo> mpClusterSolo;
    std::unique_ptr<cJsonParseChannelGain> mpGain;
    std::unique_ptr<cJsonParseAudioSpeakerRoutes> mpRoutes;
    uint8_t mMutes[kChannels] = {};
    int16_t mGains[kChannels] = {};
    uint8_t mRoutes[kChannels] = {};
    DecoderStatus_t mDecoderStatus{};
    bool mbDual = false;
};

} // namespace touchdeck
