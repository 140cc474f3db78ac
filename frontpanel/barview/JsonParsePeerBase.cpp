/*
 * Receives text messages from one peer program and turns each into a typed signal. A message
 * passes through two slots: sltNewMessage takes the topic and data frames out, and
 * sltSystemTopicSwitch, reached through sigNewSystemData, picks the branch for the topic. Some
 * branches parse the data and emit the parsed values, others hand the document on under an
 * outgoing topic. The readers are members that the next message of the same kind uses again.
 */
#include "JsonParsePeerBase.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "LogText.h"
#include "MqNames.h"
#include "WebListenerSteps.h"

#include <cstring>

using namespace mqnames;

namespace {

// Each of these has a branch in sltSystemTopicSwitch; a topic added only here would end in the
// unhandled-topic message.
const char* const kPeerTopics[] = {
    kTopicSwitch,          kTopicMeterScale,     kTopicFpReqMuteSettings, kTopicFpRecallLastSource,
    kTopicDolbyFpControl,  kTopicDolbyFpLoudness, kTopicDolbyED2FpControl, kTopicParamSourceName,
    kTopicSourceMeterSet,  kTopicSetNumberOfMetersToShow,
};

} // namespace

cJsonParsePeerBase::cJsonParsePeerBase(QObject* parent) : cZmqQtListenerBase(parent) {}

cJsonParsePeerBase::~cJsonParsePeerBase() = default;

void cJsonParsePeerBase::SetupAndRun(const char* name)
{
    // The temporary string lives until the end of this statement, so the pointer is good only
    // while SockInit runs. A null name is passed on as null.
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    for (const char* topic : kPeerTopics)
        SockSubscribe(topic);
    bool ok = true;
    FpConnect(ok, this, &cZmqQtListenerBase::sigMessageReceived, this, &cJsonParsePeerBase::sltNewMessage, kDirectOnce);
    FpConnect(ok, this, &cJsonParsePeerBase::sigNewSystemData, this, &cJsonParsePeerBase::sltSystemTopicSwitch,
              kDirectOnce);
    StartPollingWhenConnected(*this, ok, kPollMs, "Unable to connect signal to slot in cJsonParsePeerBase().");
}

void cJsonParsePeerBase::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Metadata message returned null elements."))
        return;
    emit sigNewSystemData(topic, data);
}

void cJsonParsePeerBase::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    if (pTopic == nullptr || pData == nullptr)
        return;
    auto is = [pTopic](const char* topic) { return std::strcmp(pTopic, topic) == 0; };
    if (is(kTopicSwitch)) {
        // The readers return non-zero for an accepted document. A switch that names another
        // program emits nothing, not even a hide.
        if (mAppSwitch.ParseAppSwitch(pData) != 0 && mAppSwitch.msAppName == kAppBarview)
            emit sigShowApp(mAppSwitch.mbShow);
    } else if (is(kTopicMeterScale)) {
        if (mScale.ParseMeterScaleInfo(pData) != 0)
            emit sigSetMeterScale(uint8_t(mScale.miScale));
    } else if (is(kTopicFpReqMuteSettings)) {
        emit sigSendPeerMuteMsg(kTopicFpReqMuteSettings, pData);
    } else if (is(kTopicFpRecallLastSource)) {
        emit sigSendPeerRecallLastSource(kTopicFpRecallLastSource, pData);
    } else if (is(kTopicDolbyFpControl)) {
        // Leaves under a different topic from the one it came in on, as do the next two branches;
        // the mute and recall branches above keep theirs.
        emit sigSendPeerDolbyControlData(kTopicFpSetDolbyProgram, pData);
    } else if (is(kTopicDolbyED2FpControl)) {
        emit sigSendPeerDolbyControlData(kTopicCodecviewEd2Presentation, pData);
    } else if (is(kTopicDolbyFpLoudness)) {
        emit sigSendPeerDolbyLoudnessData(kTopicCodecviewLoudness, pData);
    } else if (is(kTopicParamSourceName)) {
        if (mSourceName.ParseSourceNameParam(pData) != 0)
            emit sigSetSourceParamName(mSourceName.msSourceName.c_str());
    } else if (is(kTopicSourceMeterSet)) {
        if (mMeterSet.ParseSourceMeterSetParam(pData) != 0)
            emit sigSetSourceMeterSetNum(mMeterSet.miMeterSet, mMeterSet.mbSetSourceChanConfig);
    } else if (is(kTopicSetNumberOfMetersToShow)) {
        if (mMeterCount.ParseMeterNumbers(pData) != 0)
            emit sigSetSourceMeterNumbers(mMeterCount.miNumMeters);
    } else {
        FP_CONSOLE_LIMITED(FpZevError, "Peer Communication - Unhandled topic: %s\n", LogShownText(pTopic).c_str());
    }
}
