#include "JsonPublishPeerMeters.h"

#include "FpJsonWriter.h"
#include "MqNames.h"
#include "ZmqQtPublisher.h"

using namespace mqnames;

cJsonPublishPeerMeters::cJsonPublishPeerMeters(QObject* parent) : QObject(parent) {}

void cJsonPublishPeerMeters::PublishSoloChannel(int channel, bool soloed)
{
    cFpJsonWriter json;
    json.Int("ChannelId", channel).Bool("ChannelSolo", soloed);
    cZmqQtPublisher::PublishTo(pPub, kTopicSoloChannel, json.Finish(), "cJsonPublishPeerMeters::PublishSoloChannel");
}

void cJsonPublishPeerMeters::PublishSoloCluster(int cluster, bool soloed)
{
    cFpJsonWriter json;
    json.Int("ClusterId", cluster).Bool("ClusterSolo", soloed);
    cZmqQtPublisher::PublishTo(pPub, kTopicSoloCluster, json.Finish(), "cJsonPublishPeerMeters::PublishSoloCluster");
}

void cJsonPublishPeerMeters::PublishLoudnessActivate(bool active)
{
    cFpJsonWriter json;
    json.Bool("LoudnessActivate", active);
    cZmqQtPublisher::PublishTo(pPub, kTopicEventLoudnessCluster, json.Finish(),
                               "cJsonPublishPeerMeters::PublishLoudnessActivate");
}

void cJsonPublishPeerMeters::PublishLoudnessClusterSelected(int cluster)
{
    cFpJsonWriter json;
    json.Int("ClusterId", cluster);
    cZmqQtPublisher::PublishTo(pPub, kTopicFpSetLoudPeerCluster, json.Finish(),
                               "cJsonPublishPeerMeters::PublishLoudnessClusterSelected");
}

void cJsonPublishPeerMeters::PublishDolbyZoomPair(int pair)
{
    cFpJsonWriter json;
    json.Int("Pair", pair);
    cZmqQtPublisher::PublishTo(pPub, kTopicDolbyZoomPair, json.Finish(), "cJsonPublishPeerMeters::PublishDolbyZoomPair");
}
