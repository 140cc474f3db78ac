#include "ZmqSubPeer.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqEndpoint.h"
#include "MqNames.h"

#include <string>

using namespace mqnames;

namespace {

const char* const kPeerTopics[] = {kTopicSwitch,       kTopicMeterScale, kTopicDolbyZoomPair,
                                   kTopicParamSourceName, kTopicDolbyExit, kTopicDolbyDecoderStatus};
constexpr const char* kProgramName = mqnames::kAppCodecview;

} // namespace

cZmqSubPeer::cZmqSubPeer(QObject* parent)
    : cZmqQtListenerBase(parent)
{
}

cZmqSubPeer::~cZmqSubPeer() = default;

void cZmqSubPeer::SetupAndRunIPC(const char* name)
{
    Run(IpcEndpoint(name).c_str());
}

void cZmqSubPeer::SetupAndRunTCP(const char* address)
{
    Run(MqTcpEndpoint(FpShown(address), kDolbyZoomPort).c_str());
}

void cZmqSubPeer::CreateParsers()
{
    mpAppParser = std::make_unique<cJsonParseFpAppMessages>();
    mpScaleParser = std::make_unique<cJsonParseMeterScaleInfo>();
    mpZoomParser = std::make_unique<cJsonParseCodecviewZoom>();
    mpSourceNameParser = std::make_unique<cJsonParseSourceName>();
}

void cZmqSubPeer::Run(const char* endpoint)
{
    CreateParsers();
    SockInit(endpoint);
    for (const char* topic : kPeerTopics)
        SockSubscribe(topic);
    const bool ok = connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubPeer::sltNewMessage,
                            kDirectOnce) &&
                    connect(this, &cZmqSubPeer::sigNewSystemData, this, &cZmqSubPeer::sltSystemTopicSwitch,
                            kDirectOnce);
    if (!ok) {
        FpZuzError("Unable to connect signal to slot in cZmqSubPeer().");
        return;
    }
    StartPolling(kPollMs);
}

void cZmqSubPeer::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Metadata message returned null elements."))
        return;
    muDataSize = pMessage->FrameSize(1);
    emit sigNewSystemData(topic, data);
    muDataSize = 0;
}

void cZmqSubPeer::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    if (pTopic == nullptr)
        return;
    const std::string topic(pTopic);
    if (topic == kTopicSwitch)
        PreparseShowApp(pData);
    else if (topic == kTopicMeterScale)
        ParseMeterScaleInfo(pData);
    else if (topic == kTopicDolbyZoomPair)
        ParseDolbyZoomPair(pData);
    else if (topic == kTopicParamSourceName)
        ParseDolbySourceName(pData);
    else if (topic == kTopicDolbyExit)
        ParseDolbyExit(pData);
    else if (topic == kTopicDolbyDecoderStatus)
        ParseDolbyMetaDataDecStatus(pData, muDataSize);
    else
        FP_CONSOLE_LIMITED(FpZevError, "Dolby Peer Communication - Unhandled topic: %s\n",
                           LogShownText(pTopic).c_str());
}

void cZmqSubPeer::PreparseShowApp(const char* data)
{
    if (mpAppParser == nullptr || mpAppParser->ParseAppSwitch(data) == 0)
        return;
    if (mpAppParser->msAppName == kProgramName)
        emit sigShowApp(mpAppParser->mbShow);
}

void cZmqSubPeer::ParseMeterScaleInfo(const char* data)
{
    if (mpScaleParser != nullptr && mpScaleParser->ParseMeterScaleInfo(data) != 0)
        emit sigSetMeterScale(static_cast<uint8_t>(mpScaleParser->miScale));
}

void cZmqSubPeer::ParseDolbyZoomPair(const char* data)
{
    if (mpZoomParser == nullptr)
        return;
    const int32_t previous = mpZoomParser->miPair;
    const int parsed = mpZoomParser->ParseDolbyZoom(data, previous < 0 ? 0 : static_cast<unsigned long>(previous));
    if (parsed == 0) {
        // A document without a usable pair leaves the last one in force.
        mpZoomParser->miPair = previous;
        return;
    }
    if (mpZoomParser->miPair != -1)
        emit sigSendDolbyZoomPair(static_cast<uint32_t>(mpZoomParser->miPair));
}

void cZmqSubPeer::ParseDolbySourceName(const char* data)
{
    if (mpSourceNameParser != nullptr && mpSourceNameParser->ParseSourceNameParam(data) != 0)
        emit sigDolbyStreamType(mpSourceNameParser->msSourceName.c_str());
}

void cZmqSubPeer::ParseDolbyExit(const char*)
{
    emit sigDolbyExit();
}

void cZmqSubPeer::ParseDolbyMetaDataDecStatus(const char* data, size_t size)
{
    if (!DecodeDecoderStatus(data, size, &mStatus)) {
        FpZuzError("Dolby decoder status of %zu bytes dropped: the record has %zu.\n", size, kDecoderStatusSize);
        return;
    }
    emit sigKespDolbyStatus(&mStatus);
}

void cZmqSubPeer::SendPeerMuteSettings(const char* data)
{
    emit sigSendPeerMuteMsg(kTopicFpReqMuteSettings, data);
}

void cZmqSubPeer::SendPeerRecallLastSource(const char* data)
{
    emit sigSendPeerRecallLastSource(kTopicFpRecallLastSource, data);
}
