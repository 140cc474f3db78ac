#include "ZmqSubPeer.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqEndpoint.h"
#include "JsonHelpers.h"
#include "MqNames.h"

#include <QDebug>

#include <cstring>

namespace metaview {

namespace {

using namespace mqnames;

const char* const kPeerTopics[] = {kTopicSwitch, kTopicMeterScale, kTopicDolbyZoomPair, kTopicFpResetDolbyGrid,
                                   kTopicFpSetDolbyVisualView};
constexpr const char* kProgramName = "Metaview";
constexpr int32_t kNoPair = -1;

} // namespace

cZmqSubPeer::cZmqSubPeer(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubPeer::~cZmqSubPeer() = default;

void cZmqSubPeer::SetupAndRunIPC(const char* name)
{
    Run(IpcEndpoint(FpShown(name)).c_str());
}

void cZmqSubPeer::SetupAndRunTCP(const char* address)
{
    const std::string endpoint = MqTcpEndpoint(FpShown(address), kDolbyPeerTcpPort);
    Run(endpoint.c_str());
}

void cZmqSubPeer::Run(const char* endpoint)
{
    mpAppParser = std::make_unique<cJsonParseFpAppMessages>();
    mpScaleParser = std::make_unique<cJsonParseMeterScaleInfo>();
    mpZoomParser = std::make_unique<cJsonParseCodecviewZoom>();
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
    if (TextFrames(pMessage, &topic, &data, "Metadata message returned null elements."))
        emit sigNewSystemData(topic, data);
}

void cZmqSubPeer::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    const std::string topic = FpShown(pTopic);
    if (topic == kTopicSwitch)
        PreparseShowApp(pData);
    else if (topic == kTopicMeterScale)
        ParseMeterScaleInfo(pData);
    else if (topic == kTopicDolbyZoomPair)
        ParseDolbyZoomPair(pData);
    else if (topic == kTopicFpResetDolbyGrid)
        ParseResetDolbyGrid(pData);
    else if (topic == kTopicFpSetDolbyVisualView)
        ParseVisualiserView(pData);
    else
        FP_CONSOLE_LIMITED(FpZevError, "Dolby Peer Communication - Unhandled topic: %s\n", LogShownText(topic).c_str());
}

void cZmqSubPeer::PreparseShowApp(const char* data)
{
    qDebug() << "Got Parse ZMT MESSAGE to show ";
    if (mpAppParser == nullptr)
        return;
    if (mpAppParser->ParseAppSwitch(data) == 0)
        return;
    qDebug().noquote() << "Showing App : " << QString::fromStdString(mpAppParser->msAppName);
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
    // The pair keeps the last one in force when a document has none.
    const int32_t previous = mpZoomParser->miPair;
    if (mpZoomParser->ParseDolbyZoom(data, 0) == 0) {
        mpZoomParser->miPair = previous;
        return;
    }
    if (mpZoomParser->miPair != kNoPair)
        emit sigSendDolbyZoomPair(static_cast<uint32_t>(mpZoomParser->miPair));
}

// {"ResetDolbyGrid": true|false}, as the Dolby meter program writes it.
void cZmqSubPeer::ParseResetDolbyGrid(const char* data)
{
    rapidjson::Document doc;
    bool reset = false;
    if (jsonhelpers::ParseObject(doc, data) && jsonhelpers::ReadBool(doc, "ResetDolbyGrid", reset))
        emit sigResetDolbyGrid(reset);
}

// {"VisualiserView": "Top View" | "Front View"}.
void cZmqSubPeer::ParseVisualiserView(const char* data)
{
    rapidjson::Document doc;
    if (jsonhelpers::ParseObject(doc, data) && jsonhelpers::ReadString(doc, "VisualiserView", msView))
        emit sigSetVisualiserView(msView.c_str());
}

void cZmqSubPeer::SendPeerMuteSettings(const char* data)
{
    emit sigSendPeerMuteMsg(kTopicFpReqMuteSettings, data);
}

void cZmqSubPeer::SendPeerRecallLastSource(const char* data)
{
    emit sigSendPeerRecallLastSource(kTopicFpRecallLastSource, data);
}

} // namespace metaview
