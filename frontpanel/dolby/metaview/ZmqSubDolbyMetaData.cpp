/*
 * Receives decoder metadata frames, parses them and publishes the result as signals. A polled
 * message passes from sltNewMessage through sigNewSystemData to sltSystemTopicSwitch, which hands
 * the data frame to ParseDolbyMetadata. An accepted message updates the status keeper and the line
 * list before anything is emitted, and a refused one ends in Report. The IPC and TCP entry points
 * differ only in the endpoint they build for Run.
 */
#include "ZmqSubDolbyMetaData.h"

#include "DolbyETrace.h"
#include "DolbyMetadataText.h"
#include "FpConnect.h"
#include "FpConsole.h"
#include "LogText.h"
#include "MqEndpoint.h"
#include "MqNames.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace metaview {

cZmqSubDolbyMetaData::cZmqSubDolbyMetaData(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubDolbyMetaData::~cZmqSubDolbyMetaData() = default;

void cZmqSubDolbyMetaData::SetupAndRunIPC(const char* name)
{
    Run(IpcEndpoint(FpShown(name)).c_str());
}

void cZmqSubDolbyMetaData::SetupAndRunTCP(const char* address)
{
    const std::string endpoint = MqTcpEndpoint(FpShown(address), mqnames::kDolbyPeerTcpPort);
    Run(endpoint.c_str());
}

void cZmqSubDolbyMetaData::Run(const char* endpoint)
{
    SockInit(endpoint);
    SockSubscribe(mqnames::kTopicDolbyMetadataEvent);
    bool ok = true;
    FpConnect(ok, this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubDolbyMetaData::sltNewMessage,
              kDirectOnce);
    // The object listens to its own signal here: without this second connection messages would be
    // received but never reach the parser.
    FpConnect(ok, this, &cZmqSubDolbyMetaData::sigNewSystemData, this, &cZmqSubDolbyMetaData::sltSystemTopicSwitch,
              kDirectOnce);
    // One flag covers both connections, so a failure of either keeps polling from starting.
    if (!ok) {
        FpZuzError("Unable to connect signal to slot in cZmqSubDolbyMetaData().");
        return;
    }
    StartPolling(kPollMs);
}

void cZmqSubDolbyMetaData::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Metadata message returned null elements."))
        return;
    // Frame index 1 is the message's second frame. Its size must travel with the pointer because
    // the binary data can hold zero bytes, so its end cannot be found as in a text.
    emit sigNewSystemData(topic, data, pMessage->FrameSize(1));
}

void cZmqSubDolbyMetaData::sltSystemTopicSwitch(const char* pTopic, const char* pData, size_t size)
{
    // A null topic is tested before strcmp and takes the unhandled branch, where it is printed as
    // "(null)".
    if (pTopic != nullptr && std::strcmp(pTopic, mqnames::kTopicDolbyMetadataEvent) == 0)
        ParseDolbyMetadata(reinterpret_cast<const uint8_t*>(pData), size);
    else
        FP_CONSOLE_LIMITED(FpZevError, "Dolby Peer Communication - Unhandled topic: %s\n",
                           pTopic != nullptr ? LogShownText(pTopic).c_str() : "(null)");
}

// Each refusal reason has its own console call, and only the version case prints the received
// version beside the expected one; the others name the frame size in bytes.
void cZmqSubDolbyMetaData::Report(const MetadataRefusal_t& refusal) const
{
    switch (refusal.Reason) {
    case eMetadataRefusal::Version:
        FP_CONSOLE_LIMITED(FpZevError, "Dolby MetaData - Protocol version mismatched %d, %d\n", refusal.Version,
                           kDolbyMetadataVersion);
        return;
    case eMetadataRefusal::Truncated:
        FP_CONSOLE_LIMITED(FpZevError, "Dolby MetaData - message of %zu bytes dropped: shorter than its layout.\n",
                           refusal.SizeBytes);
        return;
    case eMetadataRefusal::Oversized:
        FP_CONSOLE_LIMITED(FpZevError, "Dolby MetaData - message of %zu bytes dropped: longer than %zu bytes.\n",
                           refusal.SizeBytes, kDolbyMetadataMaxBytes);
        return;
    case eMetadataRefusal::Inconsistent:
        FP_CONSOLE_LIMITED(FpZevError, "Dolby MetaData - message of %zu bytes dropped: inconsistent layout.\n",
                           refusal.SizeBytes);
        return;
    }
}

void cZmqSubDolbyMetaData::ParseDolbyMetadata(const uint8_t* data, size_t size)
{
    MetadataRefusal_t refusal{};
    const std::optional<DolbyMetadata_t> message = ParseDolbyMetadataMessage(data, size, &refusal);
    // Returning before the keeper and the lines are touched is what leaves the last accepted state
    // in place after a refusal.
    if (!message) {
        Report(refusal);
        return;
    }
    // This comparison must stay ahead of Apply, which replaces the last data type; afterwards both
    // values would be equal and no change would be logged.
    if (message->DataType != mKeeper.LastDataType())
        SITE_DEBUG("Dolby data type changed from %d to %d", mKeeper.LastDataType(), message->DataType);
    mKeeper.Apply(*message);

    // The list is a reused member whose address is emitted below, so it is emptied and refilled
    // for each accepted message instead of growing.
    mLines.clear();
    for (const std::string& line : DolbyMetadataLines(*message))
        mLines.append(QString::fromStdString(line));

    // The program position and the trace come from the Dolby E body, so they are skipped for the
    // other streams.
    if (message->Stream == eDolbyStream::DolbyE) {
        emit sigDolbyDDEPrograms(message->DolbyE.CurrentProgram, message->DolbyE.NumPrograms);
        WriteDolbyETrace(message->DolbyE, stdout);
    }
    emit sigDolbyStreamType(StreamTypeText(message->Stream));
    emit sigNewDolbyMetaData(&mLines);
    emit sigKespDolbyStatus(mKeeper.Status());
}

} // namespace metaview
