#pragma once
// Writer of the live requests of the meter pages (channel mutes, speaker
// routes and assignments, channel gains, the video switch, the last-source
// recall, the loudness cluster, the Dolby zoom pair and the Dolby exit) on
// the program's peer endpoint; the menu program hands those for the hardware
// on to the hardware manager. Keys: MqPanelDocuments.h (the tests' forms:
// testing/FpDocuments.cpp). Arrays are the caller's 16 values, one per
// channel or meter, all 16 sent whatever range StartIndex/EndIndex name;
// nothing is range-tested here. The publisher is not owned; every call but
// PublishPeerMsgs stops the program without it (or with a null array). GUI
// thread only.

#include <QObject>

#include <cstdint>
#include <string>

class cZmqQtPublisher;

class cJsonPublishAppMsgs : public QObject
{
    Q_OBJECT

public:
    explicit cJsonPublishAppMsgs(QObject* parent = nullptr);

    // "FpReqMuteSettings" {"MuteSettings"} and, ranged,
    // {"MuteSettings","StartIndex","EndIndex"}.
    void PublishMute(const uint8_t* mutes);
    void PublishMute(const uint8_t* mutes, int start, int end);
    // "FpSwitchVideo" {"ShowVideo"}.
    void PublishSwitchVideo(bool show);
    // "FpRecallLastSource" {"SourceType"}, null for a null source.
    void PublishRecallLastSource(const char* source);
    // "FpSpeakerAssign" {"MeterNumber","SpeakerAssignmentStr","SpeakerAssignment"}.
    void PublishSpeakerAssignment(int meter, const char* text, int assignment);
    // "FpSpeakerRoute" {"SpeakerRoutes","IsDolbySpkrAssgn","DoPublish":true} and,
    // ranged, {"SpeakerRoutes","StartIndex","EndIndex","MeterNumber",
    // "SpeakerCurAssignment","DoPublish"}.
    void PublishSpeakerRoutes(const uint8_t* routes, bool dolby);
    void PublishSpeakerRoutes(const uint8_t* routes, int start, int end, int meter, int current,
                              bool publish);
    // "FpChannelGainDb" {"ChannelGain"} and, ranged, {"ChannelGain",
    // "StartIndex","EndIndex","MeterNumber","ChannelGainDB","DoPublish"}.
    void PublishChannelGains(const int16_t* gains);
    void PublishChannelGains(const int16_t* gains, int start, int end, int meter, int gainDb,
                             bool publish);
    // "FpChannelGainFlag" {"ChannelGainFlag","ChannelGainDB"}.
    void PublishChannelGainsFlag(bool flag, int gainDb);
    // "FpSetLoudnessCluster" {"ClusterId"}.
    void PublishLoundessClusterId(int cluster);
    // "DolbyZoomPair" {"Pair"}.
    void PublishDolbyZoomPair(int pair);
    // "DolbyExit" {} whatever the argument.
    void PublishDolbyExit(bool exit);
    // The topic and text unchanged; nothing without a publisher or for a
    // null argument.
    void PublishPeerMsgs(const char* topic, const char* text);

    cZmqQtPublisher* pPubSock = nullptr;
};
