/*
 * Receives a peer front panel's messages and passes them on as typed signals. Run prepares
 * parsers, socket and connections, and starts polling last. Each message enters sltNewMessage,
 * which emits sigNewSystemData; the class listens to that signal itself, and sltSystemTopicSwitch
 * chooses the parser by topic. The zoom parser also keeps the last pair between messages. The two
 * Send methods only emit a request with its topic, leaving the sending to whoever is connected.
 */
#include "DolbyPeerSubscriber.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "LogText.h"
#include "MqEndpoint.h"
#include "MqNames.h"

#include <QDebug>

using namespace mqnames;

cDolbyPeerSubscriber::cDolbyPeerSubscriber(const DolbyPeerPolicy& policy, QObject* parent)
    : cZmqQtListenerBase(parent)
    , mPolicy(policy)
{
}

cDolbyPeerSubscriber::~cDolbyPeerSubscriber() = default;

void cDolbyPeerSubscriber::SetupAndRunIPC(const char* name)
{
    Run(IpcEndpoint(FpShown(name)).c_str());
}

void cDolbyPeerSubscriber::SetupAndRunTCP(const char* address)
{
    Run(MqTcpEndpoint(FpShown(address), mPolicy.tcpPort).c_str());
}

void cDolbyPeerSubscriber::Run(const char* endpoint)
{
    // The parsers exist only from here on, which is why the parse methods test them for null:
    // called before Run, they emit nothing.
    mpAppParser = std::make_unique<cJsonParseFpAppMessages>();
    mpScaleParser = std::make_unique<cJsonParseMeterScaleInfo>();
    mpZoomParser = std::make_unique<cJsonParseCodecviewZoom>();
    SockInit(endpoint);
    for (const char* topic : {kTopicSwitch, kTopicMeterScale, kTopicDolbyZoomPair})
        SockSubscribe(topic);
    // ProgramTopics is pure virtual, so Run must be called on a finished object, never from this
    // class's constructor.
    for (const char* topic : ProgramTopics())
        SockSubscribe(topic);
    // One flag covers both connections, since both are needed: without the second, messages would
    // arrive but not be dispatched.
    bool ok = true;
    FpConnect(ok, this, &cZmqQtListenerBase::sigMessageReceived, this, &cDolbyPeerSubscriber::sltNewMessage,
              kDirectOnce);
    FpConnect(ok, this, &cDolbyPeerSubscriber::sigNewSystemData, this, &cDolbyPeerSubscriber::sltSystemTopicSwitch,
              kDirectOnce);
    if (!ok) {
        FpZuzError("Unable to connect signal to slot in cZmqSubPeer().");
        return;
    }
    StartPolling(kPollMs);
}

void cDolbyPeerSubscriber::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Metadata message returned null elements."))
        return;
    // Frame 1 is the data. Its size is set before the emission because a program's topic handler
    // may read it through DataSize() while the dispatch runs, and it goes back to 0 afterwards.
    muDataSize = pMessage->FrameSize(1);
    emit sigNewSystemData(topic, data);
    muDataSize = 0;
}

void cDolbyPeerSubscriber::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    const std::string topic = FpShown(pTopic);
    if (topic == kTopicSwitch)
        PreparseShowApp(pData);
    else if (topic == kTopicMeterScale)
        ParseMeterScaleInfo(pData);
    else if (topic == kTopicDolbyZoomPair)
        ParseDolbyZoomPair(pData);
    else if (!ParseProgramTopic(topic, pData))
        FP_CONSOLE_LIMITED(FpZevError, "Dolby Peer Communication - Unhandled topic: %s\n",
                           LogShownText(topic).c_str());
}

namespace {

// The gates of the switch's trace (LogRate.h): one for switches taken, one
// for those refused, so a flood of either leaves the other's first line.
const char kTakenSwitchTrace[] = "taken switch";
const char kRefusedSwitchTrace[] = "refused switch";

// The names a "Switch" may carry: the unit's front-panel programs.
bool NamesAUnitProgram(const std::string& name)
{
    for (const char* program : {kAppTouchdeck, kAppBarview, kAppCodecview, kAppMetaview})
        if (name == program)
            return true;
    return false;
}

} // namespace

void cDolbyPeerSubscriber::PreparseShowApp(const char* data)
{
    // A switch that names none of the unit's programs is refused: it shows
    // nothing.
    const bool taken = mpAppParser != nullptr && mpAppParser->ParseAppSwitch(data) != 0 &&
                       NamesAUnitProgram(mpAppParser->msAppName);
    // The trace also covers switches meant for another of the unit's programs, not just those that
    // lead to a signal.
    if (mPolicy.traceSwitch)
        TraceSwitch(taken);
    // Being taken is not enough: a switch naming another of the unit's programs neither shows nor
    // hides this one.
    if (taken && mpAppParser->msAppName == mPolicy.programName)
        emit sigShowApp(mpAppParser->mbShow);
}

void cDolbyPeerSubscriber::TraceSwitch(bool taken)
{
    // A peer can send switches without end, taken or not: each kind of
    // trace at its rate gate's pace (LogRate.h), the name as outside text.
    unsigned held = 0;
    if (!LogRateAdmits(taken ? kTakenSwitchTrace : kRefusedSwitchTrace, &held))
        return;
    // The count of lines held back comes first, so a reader knows of the gap before the new trace.
    if (held != 0)
        qDebug().noquote() << QString::asprintf(LOG_HELD_BACK_TEXT, held);
    qDebug() << "Got Parse ZMT MESSAGE to show ";
    // The name is read only for a taken switch, which also guarantees that the parser exists; a
    // refused one leaves just the line above.
    if (taken)
        qDebug().noquote() << "Showing App : "
                           << QString::fromStdString(LogShownText(mpAppParser->msAppName));
}

void cDolbyPeerSubscriber::ParseMeterScaleInfo(const char* data)
{
    if (mpScaleParser != nullptr && mpScaleParser->ParseMeterScaleInfo(data) != 0)
        emit sigSetMeterScale(static_cast<uint8_t>(mpScaleParser->miScale));
}

void cDolbyPeerSubscriber::ParseDolbyZoomPair(const char* data)
{
    if (mpZoomParser == nullptr)
        return;
    // The pair is saved because parsing may change miPair. The parser takes an unsigned value, so
    // a negative one, such as -1 for no pair, is handed over as 0.
    const int32_t previous = mpZoomParser->miPair;
    const int parsed = mpZoomParser->ParseDolbyZoom(data, previous < 0 ? 0 : static_cast<unsigned long>(previous));
    if (parsed == 0) {
        // A document without a usable pair leaves the last one in force.
        mpZoomParser->miPair = previous;
        return;
    }
    // A parsed document can still end with no pair, and -1 is not sent. With 2 in force, an
    // unusable document puts 2 back and emits nothing, while a usable one emits its own pair.
    if (mpZoomParser->miPair != -1)
        emit sigSendDolbyZoomPair(static_cast<uint32_t>(mpZoomParser->miPair));
}

void cDolbyPeerSubscriber::SendPeerMuteSettings(const char* data)
{
    emit sigSendPeerMuteMsg(kTopicFpReqMuteSettings, data);
}

void cDolbyPeerSubscriber::SendPeerRecallLastSource(const char* data)
{
    emit sigSendPeerRecallLastSource(kTopicFpRecallLastSource, data);
}
