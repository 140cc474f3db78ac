#include "JsonPublishAppMsgs.h"

#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "ZmqQtPublisher.h"

cJsonPublishAppMsgs::cJsonPublishAppMsgs(QObject* parent) : QObject(parent) {}

void cJsonPublishAppMsgs::PublishMute(const uint8_t* mutes)
{
    FpRequire(mutes != nullptr, "PublishMute without mutes");
    cFpJsonWriter doc;
    doc.Uint8Array("MuteSettings", mutes);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpReqMuteSettings, doc.Finish(),
                               "PublishMute");
}

void cJsonPublishAppMsgs::PublishMute(const uint8_t* mutes, int start, int end)
{
    FpRequire(mutes != nullptr, "PublishMute without mutes");
    cFpJsonWriter doc;
    doc.Uint8Array("MuteSettings", mutes).Int("StartIndex", start).Int("EndIndex", end);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpReqMuteSettings, doc.Finish(),
                               "PublishMute");
}

void cJsonPublishAppMsgs::PublishSwitchVideo(bool show)
{
    cFpJsonWriter doc;
    doc.Bool("ShowVideo", show);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSwitchVideo, doc.Finish(),
                               "PublishSwitchVideo");
}

void cJsonPublishAppMsgs::PublishRecallLastSource(const char* source)
{
    cFpJsonWriter doc;
    doc.Text("SourceType", source);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpRecallLastSource, doc.Finish(),
                               "PublishRecallLastSource");
}

void cJsonPublishAppMsgs::PublishSpeakerAssignment(int meter, const char* text, int assignment)
{
    cFpJsonWriter doc;
    doc.Int("MeterNumber", meter)
        .Text("SpeakerAssignmentStr", text)
        .Int("SpeakerAssignment", assignment);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSpeakerAssign, doc.Finish(),
                               "PublishSpeakerAssignment");
}

void cJsonPublishAppMsgs::PublishSpeakerRoutes(const uint8_t* routes, bool dolby)
{
    FpRequire(routes != nullptr, "PublishSpeakerRoutes without routes");
    cFpJsonWriter doc;
    doc.Uint8Array("SpeakerRoutes", routes).Bool("IsDolbySpkrAssgn", dolby).Bool("DoPublish", true);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSpeakerRoute, doc.Finish(),
                               "PublishSpeakerRoutes");
}

void cJsonPublishAppMsgs::PublishSpeakerRoutes(const uint8_t* routes, int start, int end, int meter,
                                               int current, bool publish)
{
    FpRequire(routes != nullptr, "PublishSpeakerRoutes without routes");
    cFpJsonWriter doc;
    doc.Uint8Array("SpeakerRoutes", routes)
        .Int("StartIndex", start)
        .Int("EndIndex", end)
        .Int("MeterNumber", meter)
        .Int("SpeakerCurAssignment", current)
        .Bool("DoPublish", publish);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSpeakerRoute, doc.Finish(),
                               "PublishSpeakerRoutes");
}

void cJsonPublishAppMsgs::PublishChannelGains(const int16_t* gains)
{
    FpRequire(gains != nullptr, "PublishChannelGains without gains");
    cFpJsonWriter doc;
    doc.Int16Array("ChannelGain", gains);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpChannelGainDb, doc.Finish(),
                               "PublishChannelGains");
}

void cJsonPublishAppMsgs::PublishChannelGains(const int16_t* gains, int start, int end, int meter,
                                              int gainDb, bool publish)
{
    FpRequire(gains != nullptr, "PublishChannelGains without gains");
    cFpJsonWriter doc;
    doc.Int16Array("ChannelGain", gains)
        .Int("StartIndex", start)
        .Int("EndIndex", end)
        .Int("MeterNumber", meter)
        .Int("ChannelGainDB", gainDb)
        .Bool("DoPublish", publish);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpChannelGainDb, doc.Finish(),
                               "PublishChannelGains");
}

void cJsonPublishAppMsgs::PublishChannelGainsFlag(bool flag, int gainDb)
{
    cFpJsonWriter doc;
    doc.Bool("ChannelGainFlag", flag).Int("ChannelGainDB", gainDb);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpChannelGainFlag, doc.Finish(),
                               "PublishChannelGainsFlag");
}

void cJsonPublishAppMsgs::PublishLoundessClusterId(int cluster)
{
    cFpJsonWriter doc;
    doc.Int("ClusterId", cluster);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSetLoudnessCluster, doc.Finish(),
                               "PublishLoundessClusterId");
}

void cJsonPublishAppMsgs::PublishDolbyZoomPair(int pair)
{
    cFpJsonWriter doc;
    doc.Int("Pair", pair);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicDolbyZoomPair, doc.Finish(),
                               "PublishDolbyZoomPair");
}

void cJsonPublishAppMsgs::PublishDolbyExit(bool)
{
    cFpJsonWriter doc;
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicDolbyExit, doc.Finish(),
                               "PublishDolbyExit");
}

void cJsonPublishAppMsgs::PublishPeerMsgs(const char* topic, const char* text)
{
    if (pPubSock == nullptr || topic == nullptr || text == nullptr)
        return;
    pPubSock->sltZmqPublish(topic, text);
}
