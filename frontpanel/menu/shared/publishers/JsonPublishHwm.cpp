/*
 * Sends hardware requests through a publisher supplied from outside. Four of the methods forward
 * to mAppMsgs and first copy the current pPub into it, so a publisher set after construction is
 * picked up. PublishSpeakerAssign instead builds its document here and passes pPub straight to
 * PublishTo.
 */
#include "JsonPublishHwm.h"

#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"
#include "ZmqQtPublisher.h"

cJsonPublishHwm::cJsonPublishHwm(QObject* parent) : QObject(parent) {}

void cJsonPublishHwm::PublishMute(const uint8_t* mutes)
{
    mAppMsgs.pPubSock = pPub;
    mAppMsgs.PublishMute(mutes);
}

void cJsonPublishHwm::PublishSwitchVideo(bool show)
{
    mAppMsgs.pPubSock = pPub;
    mAppMsgs.PublishSwitchVideo(show);
}

void cJsonPublishHwm::PublishChannelGains(const int16_t* gains)
{
    mAppMsgs.pPubSock = pPub;
    mAppMsgs.PublishChannelGains(gains);
}

void cJsonPublishHwm::PublishSpeakerAssign(const uint8_t* routes)
{
    // Checked before the document is built, because the array is read through the bare pointer. No
    // length travels with it, so the caller must supply as many routes as Uint8Array reads.
    FpRequire(routes != nullptr, "PublishSpeakerAssign without routes");
    cFpJsonWriter doc;
    doc.Uint8Array(mqpanel::kSpeakerRoutes, routes);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicFpSpeakerAssign, doc.Finish(),
                               "PublishSpeakerAssign");
}

void cJsonPublishHwm::PublishPeerMsgs(const char* topic, const char* text)
{
    mAppMsgs.pPubSock = pPub;
    mAppMsgs.PublishPeerMsgs(topic, text);
}
