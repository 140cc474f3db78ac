#pragma once
// Listener of the other meter display's endpoint, polled every 50 ms: its
// cluster and channel solos, loudness mode and cluster, an accepted Dolby
// pair zoom, and its channel gain and speaker route changes. Nothing it
// receives is published again (the page applies it without publishing), so
// messages never travel back and forth. The arrays the signals pass belong
// to this object and are overwritten by the next message.

#include "JsonParseAudioSpeakerRoutes.h"
#include "JsonParseChannelGain.h"
#include "JsonParseCodecviewZoom.h"
#include "JsonParseFpMessages.h"
#include "ZmqQtListenerBase.h"

#include <cstdint>

class cJsonParsePeerMetersBase : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;
    static constexpr int kChannels = 16;

    explicit cJsonParsePeerMetersBase(QObject* parent = nullptr);
    ~cJsonParsePeerMetersBase() override;

    // Connects to ipc://<message folder>/<name>, subscribes the eight
    // topics, connects the slots and polls.
    void SetupAndRun(const char* name);

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigUpdateClusterSolo(int iClusterId, bool bSolo);
    void sigUpdateChannelSolo(int iChannelId, bool bSolo);
    void sigSetLoudnessCluster(int iClusterId);
    void sigLoudnessActivate(bool bActive);
    void sigSendDolbyZoomPair(uint32_t iPair);
    void sigUpdateChannelGain(int16_t* pGains, int iMeterNumber, int16_t iGainDb);
    void sigUpdateSpeakerRoute(uint8_t* pRoutes, int iMeterNumber, int iAssignment);
    void sigUpdateChannelGainFlag(bool bFlag, int iValue);

public slots:
    void sltNewMessage(const MqMessage* pMessage);
    void sltSystemTopicSwitch(const char* pTopic, const char* pData);

private:
    cJsonParsePeerClusterSolo mClusterSolo;
    cJsonParsePeerChannelSolo mChannelSolo;
    cJsonParseLoudnessActivated mLoudness;
    cJsonParseLuClusterSelected mLoudnessCluster;
    cJsonParseCodecviewZoom mZoom;
    cJsonParseChannelGain mGain;
    cJsonParseAudioSpeakerRoutes mRoutes;
    int16_t miGains[kChannels] = {};
    uint8_t muRoutes[kChannels] = {};
};
