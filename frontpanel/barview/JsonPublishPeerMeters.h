#pragma once
// Writer of what one meter display tells the other (keys: MqPanelDocuments.h;
// the tests' forms: testing/FpDocuments.cpp, "Between the two meter
// displays"): cluster and channel solos, the loudness mode, the loudness
// cluster touched and an accepted Dolby pair zoom. The publisher (pPub) is
// the instance's own and not owned; a call without it stops the program. GUI
// thread only.

#include <QObject>

class cZmqQtPublisher;

class cJsonPublishPeerMeters : public QObject
{
    Q_OBJECT

public:
    explicit cJsonPublishPeerMeters(QObject* parent = nullptr);

    // "SoloChannel" {"ChannelId","ChannelSolo"}.
    void PublishSoloChannel(int channel, bool soloed);
    // "SoloCluster" {"ClusterId","ClusterSolo"}.
    void PublishSoloCluster(int cluster, bool soloed);
    // "EventLoudnessCluster" {"LoudnessActivate"}.
    void PublishLoudnessActivate(bool active);
    // "FpSetLoudPeerCluster" {"ClusterId"}.
    void PublishLoudnessClusterSelected(int cluster);
    // "DolbyZoomPair" {"Pair"}.
    void PublishDolbyZoomPair(int pair);

    cZmqQtPublisher* pPub = nullptr;
};
