/*
 * Forwards both requests to mAppMsgs, handing it the current pPub before each call so that a
 * publisher set or replaced later takes effect.
 */
#include "JsonPublishDolbyZoom.h"

cJsonPublishDolbyZoom::cJsonPublishDolbyZoom(QObject* parent) : QObject(parent) {}

void cJsonPublishDolbyZoom::PublishDolbyZoomPair(int pair)
{
    mAppMsgs.pPubSock = pPub;
    mAppMsgs.PublishDolbyZoomPair(pair);
}

void cJsonPublishDolbyZoom::PublishPeerMsgs(const char* topic, const char* text)
{
    mAppMsgs.pPubSock = pPub;
    mAppMsgs.PublishPeerMsgs(topic, text);
}
