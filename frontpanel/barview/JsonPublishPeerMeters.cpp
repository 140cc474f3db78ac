/*
 * Builds a small JSON document for each change on this meter display and publishes it under a
 * topic of its own. The five topics are among those cJsonParsePeerMetersBase subscribes, and its
 * branches are the receiving end. No state is kept between calls apart from pPub, which the owner
 * has to set before the first one.
 */
#include "JsonPublishPeerMeters.h"

#include "FpJsonWriter.h"
#include "MqDolbyZoom.h"
#include "MqLoudnessDocuments.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"
#include "ZmqQtPublisher.h"

using namespace mqnames;

cJsonPublishPeerMeters::cJsonPublishPeerMeters(QObject* parent) : QObject(parent) {}

void cJsonPublishPeerMeters::PublishSoloChannel(int channel, bool soloed)
{
    cFpJsonWriter json;
    json.Int(mqpanel::kChannelId, channel).Bool(mqpanel::kChannelSolo, soloed);
    cZmqQtPublisher::PublishTo(pPub, kTopicSoloChannel, json.Finish(), "cJsonPublishPeerMeters::PublishSoloChannel");
}

void cJsonPublishPeerMeters::PublishSoloCluster(int cluster, bool soloed)
{
    cFpJsonWriter json;
    json.Int(mqloudness::kClusterId, cluster).Bool(mqpanel::kClusterSolo, soloed);
    cZmqQtPublisher::PublishTo(pPub, kTopicSoloCluster, json.Finish(), "cJsonPublishPeerMeters::PublishSoloCluster");
}

void cJsonPublishPeerMeters::PublishLoudnessActivate(bool active)
{
    cFpJsonWriter json;
    json.Bool(mqpanel::kLoudnessActivate, active);
    cZmqQtPublisher::PublishTo(pPub, kTopicEventLoudnessCluster, json.Finish(),
                               "cJsonPublishPeerMeters::PublishLoudnessActivate");
}

void cJsonPublishPeerMeters::PublishLoudnessClusterSelected(int cluster)
{
    cFpJsonWriter json;
    // The solo document carries the same cluster key; only the topic tells a touched cluster from
    // a soloed one.
    json.Int(mqloudness::kClusterId, cluster);
    cZmqQtPublisher::PublishTo(pPub, kTopicFpSetLoudPeerCluster, json.Finish(),
                               "cJsonPublishPeerMeters::PublishLoudnessClusterSelected");
}

void cJsonPublishPeerMeters::PublishDolbyZoomPair(int pair)
{
    cFpJsonWriter json;
    // The listening side emits nothing for a pair it reads as -1.
    json.Int(mqdolbyzoom::kPair, pair);
    cZmqQtPublisher::PublishTo(pPub, kTopicDolbyZoomPair, json.Finish(), "cJsonPublishPeerMeters::PublishDolbyZoomPair");
}
