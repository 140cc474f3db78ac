#pragma once
// The Dolby zoom pair to the hardware manager on TCP port 6002 of
// 127.0.0.1: "DolbyZoomPair" {"Pair":n}, and peer documents passed on
// unchanged. The publisher (pPub) is not owned; PublishDolbyZoomPair stops
// the program without it, PublishPeerMsgs then sends nothing. GUI thread
// only.

#include "JsonPublishAppMsgs.h"

#include <QObject>

class cZmqQtPublisher;

class cJsonPublishDolbyZoom : public QObject
{
    Q_OBJECT

public:
    explicit cJsonPublishDolbyZoom(QObject* parent = nullptr);

    void PublishDolbyZoomPair(int pair);
    void PublishPeerMsgs(const char* topic, const char* text);

    cZmqQtPublisher* pPub = nullptr;

private:
    cJsonPublishAppMsgs mAppMsgs;
};
