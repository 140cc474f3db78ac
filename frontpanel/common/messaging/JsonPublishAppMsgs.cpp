/*
 * Builds one small JSON document per request and publishes it under that request's topic. Each
 * typed method fills a local cFpJsonWriter and hands the finished text to
 * cZmqQtPublisher::PublishTo along with pPubSock, so the owner must set that pointer before the
 * first call. PublishPeerMsgs is the exception: it forwards a ready text straight to the publisher
 * and tolerates a missing one. No request is remembered between calls.
 */
#include "JsonPublishAppMsgs.h"

#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqDolbyZoom.h"
#include "MqLoudnessDocuments.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"
#include "ZmqQtPublisher.h"

cJsonPublishAppMsgs::cJsonPublishAppMsgs(QObject* parent) : QObject(parent) {}

void cJsonPublishAppMsgs::PublishMute(const uint8_t* mutes)
{
    // Checked before the writer reads the array; the text names the method in the failure.
    FpRequire(mutes != nullptr, "PublishMute without mutes");
    cFpJsonWriter doc;
    doc.Uint8Array(mqpanel::kMuteSettings, mutes);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpReqMuteSettings, doc.Finish(),
                               "PublishMute");
}

// Shares its topic with the whole form above, so only the StartIndex and EndIndex keys tell a
// receiver which of the two it got.
void cJsonPublishAppMsgs::PublishMute(const uint8_t* mutes, int start, int end)
{
    FpRequire(mutes != nullptr, "PublishMute without mutes");
    cFpJsonWriter doc;
    doc.Uint8Array(mqpanel::kMuteSettings, mutes).Int(mqpanel::kStartIndex, start).Int(mqpanel::kEndIndex, end);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpReqMuteSettings, doc.Finish(),
                               "PublishMute");
}

// cJsonPublishFpAppSettings has a method for the same topic and key on its own publisher; a change
// to the document belongs in both.
void cJsonPublishAppMsgs::PublishSwitchVideo(bool show)
{
    cFpJsonWriter doc;
    doc.Bool(mqpanel::kShowVideo, show);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSwitchVideo, doc.Finish(),
                               "PublishSwitchVideo");
}

void cJsonPublishAppMsgs::PublishRecallLastSource(const char* source)
{
    cFpJsonWriter doc;
    doc.Text(mqpanel::kSourceType, source);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpRecallLastSource, doc.Finish(),
                               "PublishRecallLastSource");
}

// Meter 3 with text "L" and assignment 1 gives MeterNumber 3, SpeakerAssignmentStr "L" and
// SpeakerAssignment 1; that the text and the number agree is up to the caller.
void cJsonPublishAppMsgs::PublishSpeakerAssignment(int meter, const char* text, int assignment)
{
    cFpJsonWriter doc;
    doc.Int(mqpanel::kMeterNumber, meter)
        .Text(mqpanel::kSpeakerAssignmentStr, text)
        .Int(mqpanel::kSpeakerAssignment, assignment);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSpeakerAssign, doc.Finish(),
                               "PublishSpeakerAssignment");
}

void cJsonPublishAppMsgs::PublishSpeakerRoutes(const uint8_t* routes, bool dolby)
{
    FpRequire(routes != nullptr, "PublishSpeakerRoutes without routes");
    cFpJsonWriter doc;
    // DoPublish is fixed to true here, while the ranged form lets its caller choose.
    // IsDolbySpkrAssgn is sent only by this form.
    doc.Uint8Array(mqpanel::kSpeakerRoutes, routes)
        .Bool(mqpanel::kIsDolbySpkrAssgn, dolby)
        .Bool(mqpanel::kDoPublish, true);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSpeakerRoute, doc.Finish(),
                               "PublishSpeakerRoutes");
}

void cJsonPublishAppMsgs::PublishSpeakerRoutes(const uint8_t* routes, int start, int end, int meter,
                                               int current, bool publish)
{
    FpRequire(routes != nullptr, "PublishSpeakerRoutes without routes");
    cFpJsonWriter doc;
    // The range, the meter and its current assignment travel beside the array as separate values.
    // They are not compared with it, so the caller must pass an array that already holds the
    // change.
    doc.Uint8Array(mqpanel::kSpeakerRoutes, routes)
        .Int(mqpanel::kStartIndex, start)
        .Int(mqpanel::kEndIndex, end)
        .Int(mqpanel::kMeterNumber, meter)
        .Int(mqpanel::kSpeakerCurAssignment, current)
        .Bool(mqpanel::kDoPublish, publish);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSpeakerRoute, doc.Finish(),
                               "PublishSpeakerRoutes");
}

// Unlike the whole form of the speaker routes, this document carries no DoPublish key.
void cJsonPublishAppMsgs::PublishChannelGains(const int16_t* gains)
{
    FpRequire(gains != nullptr, "PublishChannelGains without gains");
    cFpJsonWriter doc;
    doc.Int16Array(mqpanel::kChannelGain, gains);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpChannelGainDb, doc.Finish(),
                               "PublishChannelGains");
}

void cJsonPublishAppMsgs::PublishChannelGains(const int16_t* gains, int start, int end, int meter,
                                              int gainDb, bool publish)
{
    FpRequire(gains != nullptr, "PublishChannelGains without gains");
    cFpJsonWriter doc;
    // The gains are signed 16-bit values, so cuts go out as negative numbers. ChannelGainDB
    // repeats one gain as a plain int beside the array and is not checked against the entry of
    // that meter.
    doc.Int16Array(mqpanel::kChannelGain, gains)
        .Int(mqpanel::kStartIndex, start)
        .Int(mqpanel::kEndIndex, end)
        .Int(mqpanel::kMeterNumber, meter)
        .Int(mqpanel::kChannelGainDb, gainDb)
        .Bool(mqpanel::kDoPublish, publish);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpChannelGainDb, doc.Finish(),
                               "PublishChannelGains");
}

// Sends a flag and one gain without the array: true and -6 give ChannelGainFlag true and
// ChannelGainDB -6.
void cJsonPublishAppMsgs::PublishChannelGainsFlag(bool flag, int gainDb)
{
    cFpJsonWriter doc;
    doc.Bool(mqpanel::kChannelGainFlag, flag).Int(mqpanel::kChannelGainDb, gainDb);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpChannelGainFlag, doc.Finish(),
                               "PublishChannelGainsFlag");
}

void cJsonPublishAppMsgs::PublishLoundessClusterId(int cluster)
{
    cFpJsonWriter doc;
    doc.Int(mqloudness::kClusterId, cluster);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicFpSetLoudnessCluster, doc.Finish(),
                               "PublishLoundessClusterId");
}

void cJsonPublishAppMsgs::PublishDolbyZoomPair(int pair)
{
    cFpJsonWriter doc;
    doc.Int(mqdolbyzoom::kPair, pair);
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicDolbyZoomPair, doc.Finish(),
                               "PublishDolbyZoomPair");
}

// The parameter is unnamed because it is not used: false publishes the same empty object as true,
// and the topic alone is the request.
void cJsonPublishAppMsgs::PublishDolbyExit(bool)
{
    cFpJsonWriter doc;
    cZmqQtPublisher::PublishTo(pPubSock, mqnames::kTopicDolbyExit, doc.Finish(),
                               "PublishDolbyExit");
}

// Skips the JSON writer and PublishTo, so the text goes out as given, and a missing publisher
// means a quiet return instead of a stop.
void cJsonPublishAppMsgs::PublishPeerMsgs(const char* topic, const char* text)
{
    if (pPubSock == nullptr || topic == nullptr || text == nullptr)
        return;
    pPubSock->sltZmqPublish(topic, text);
}
