#pragma once
// The menu program's live requests to the hardware manager on
// "FpMeterPub.ipc": all 16 mutes, channel gains and speaker routes, the
// video switch, and peer documents passed on unchanged. Mutes, gains and the
// video switch are the meter pages' documents (cJsonPublishAppMsgs);
// "FpSpeakerAssign" here carries the whole route array
// {"SpeakerRoutes":[16]} and nothing else. The publisher (pPub) is not
// owned; the document operations stop the program without it, PublishPeerMsgs
// then sends nothing. GUI thread only.

#include "JsonPublishAppMsgs.h"

#include <QObject>

#include <cstdint>

class cZmqQtPublisher;

class cJsonPublishHwm : public QObject
{
    Q_OBJECT

public:
    explicit cJsonPublishHwm(QObject* parent = nullptr);

    void PublishMute(const uint8_t* mutes);
    void PublishSwitchVideo(bool show);
    void PublishChannelGains(const int16_t* gains);
    void PublishSpeakerAssign(const uint8_t* routes);
    void PublishPeerMsgs(const char* topic, const char* text);

    cZmqQtPublisher* pPub = nullptr;

private:
    cJsonPublishAppMsgs mAppMsgs;
};
