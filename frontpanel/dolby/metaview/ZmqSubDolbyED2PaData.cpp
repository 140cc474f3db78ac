/*
 * Feeds personalisation messages from a subscriber socket into one status record and signals each
 * update. SetupAndRun only builds the TCP endpoint; Run does the socket, subscription, connection
 * and polling steps in that order.
 */
#include "ZmqSubDolbyED2PaData.h"

#include "FpConsole.h"
#include "MqEndpoint.h"
#include "MqNames.h"

#include <string>

namespace metaview {

cZmqSubDolbyED2PaData::cZmqSubDolbyED2PaData(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubDolbyED2PaData::~cZmqSubDolbyED2PaData() = default;

void cZmqSubDolbyED2PaData::SetupAndRun(const char* address)
{
    const std::string endpoint = MqTcpEndpoint(FpShown(address), mqnames::kDolbyPersonalizationPort);
    Run(endpoint.c_str());
}

void cZmqSubDolbyED2PaData::Run(const char* endpoint)
{
    SockInit(endpoint);
    SockSubscribe(mqnames::kTopicDolbyPersonalizationDataEvent);
    if (!connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubDolbyED2PaData::sltNewMessage,
                 kDirectOnce)) {
        FpZuzError("Unable to connect signalt to slot in ZmqSubDolbyED2PaData().");
        return;
    }
    StartPolling(kPollMs);
}

void cZmqSubDolbyED2PaData::sltNewMessage(const MqMessage* pMessage)
{
    // The null test must come first because Topic() is called on the message.
    if (pMessage == nullptr || pMessage->Topic() != mqnames::kTopicDolbyPersonalizationDataEvent)
        return;
    // The record is not cleared beforehand, since values missing from this message must survive
    // from the earlier ones.
    ReadDolbyPersonalizationData(*pMessage, &mStatus);
    emit sigDolbyED2PaData(&mStatus);
}

} // namespace metaview
