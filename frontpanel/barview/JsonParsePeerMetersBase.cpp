/*
 * Receives what the other meter display reports and turns it into typed signals. As in
 * cJsonParsePeerBase, sltNewMessage splits a message into topic and data, and
 * sltSystemTopicSwitch, reached through sigNewSystemData, compares the topic and runs the matching
 * reader. The readers are members, so their fields hold the last document parsed. Gains and
 * speaker routes are first copied into arrays of this object, because their signals pass a pointer
 * rather than values.
 */
#include "JsonParsePeerMetersBase.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "LogText.h"
#include "MqNames.h"
#include "WebListenerSteps.h"

#include <cstring>

using namespace mqnames;

namespace {

// Keep in step with the branches of sltSystemTopicSwitch: a topic subscribed here without a branch
// there is only logged as unhandled.
const char* const kPeerMeterTopics[] = {
    kTopicSoloCluster,   kTopicSoloChannel,     kTopicEventLoudnessCluster, kTopicFpSetLoudPeerCluster,
    kTopicDolbyZoomPair, kTopicFpChannelGainDb, kTopicFpSpeakerRoute,       kTopicFpChannelGainFlag,
};

// The zoom reader's "no pair" value.
constexpr unsigned long kNoPair = static_cast<unsigned long>(-1);

} // namespace

cJsonParsePeerMetersBase::cJsonParsePeerMetersBase(QObject* parent) : cZmqQtListenerBase(parent) {}

cJsonParsePeerMetersBase::~cJsonParsePeerMetersBase() = default;

void cJsonParsePeerMetersBase::SetupAndRun(const char* name)
{
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    for (const char* topic : kPeerMeterTopics)
        SockSubscribe(topic);
    bool ok = true;
    FpConnect(ok, this, &cZmqQtListenerBase::sigMessageReceived, this, &cJsonParsePeerMetersBase::sltNewMessage,
              kDirectOnce);
    FpConnect(ok, this, &cJsonParsePeerMetersBase::sigNewSystemData, this,
              &cJsonParsePeerMetersBase::sltSystemTopicSwitch, kDirectOnce);
    StartPollingWhenConnected(*this, ok, kPollMs, "Unable to connect signal to slot in cJsonParseMetersPeerBase().");
}

void cJsonParsePeerMetersBase::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Metadata message returned nullptr elements."))
        return;
    emit sigNewSystemData(topic, data);
}

void cJsonParsePeerMetersBase::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    if (pTopic == nullptr || pData == nullptr)
        return;
    auto is = [pTopic](const char* topic) { return std::strcmp(pTopic, topic) == 0; };
    if (is(kTopicSoloCluster)) {
        if (mClusterSolo.ParsePeerClusterSolo(pData) != 0)
            emit sigUpdateClusterSolo(mClusterSolo.miClusterId, mClusterSolo.mbSolo);
    } else if (is(kTopicSoloChannel)) {
        if (mChannelSolo.ParsePeerChannelSolo(pData) != 0)
            emit sigUpdateChannelSolo(mChannelSolo.miChannelId, mChannelSolo.mbSolo);
    } else if (is(kTopicEventLoudnessCluster)) {
        if (mLoudness.ParsePeerLoudnessActivate(pData) != 0)
            emit sigLoudnessActivate(mLoudness.mbLoudnessActivated);
    } else if (is(kTopicFpSetLoudPeerCluster)) {
        if (mLoudnessCluster.ParsePeerLuClusterSelected(pData) != 0)
            emit sigSetLoudnessCluster(mLoudnessCluster.miClusterId);
    } else if (is(kTopicDolbyZoomPair)) {
        // This reader's return value is not used. It is given the "no pair" value to work with,
        // and a pair of -1 afterwards means there is nothing to emit.
        mZoom.ParseDolbyZoom(pData, kNoPair);
        if (mZoom.miPair != -1)
            emit sigSendDolbyZoomPair(uint32_t(mZoom.miPair));
    } else if (is(kTopicFpChannelGainDb)) {
        if (mGain.ParseChannelGain(pData) != 0) {
            // The signal takes a pointer that slots could write through, so it gets a copy and the
            // reader's own array stays as parsed. The size is that of miGains, 16 gains of two
            // bytes, so the reader's array must hold at least 32 bytes of the same element type.
            std::memcpy(miGains, mGain.mChannelGain, sizeof miGains);
            emit sigUpdateChannelGain(miGains, mGain.miMeterNumber, mGain.miChannelGainDB);
        }
    } else if (is(kTopicFpSpeakerRoute)) {
        if (mRoutes.ParseAudioSpeakerTypes(pData, AST_SPEAKER_INVALID) != 0) {
            // Converted one at a time because the signal carries bytes; a route value above 255
            // would lose its upper bits.
            for (int i = 0; i < kChannels; ++i)
                muRoutes[i] = uint8_t(mRoutes.mSpeakerRoute[i]);
            emit sigUpdateSpeakerRoute(muRoutes, mRoutes.miMeterNumber, mRoutes.miSpeakerCurAssignment);
        }
    } else if (is(kTopicFpChannelGainFlag)) {
        // Uses the same reader as the gain branch above, so mGain holds whichever of the two
        // documents came last. miGains is not touched here.
        if (mGain.ParseChannelGain(pData) != 0)
            emit sigUpdateChannelGainFlag(mGain.mbChannelGainFlag, mGain.miChannelGainDB);
    } else {
        FP_CONSOLE_LIMITED(FpZevError, "Peer Meters Communication - Unhandled topic: %s\n",
                           LogShownText(pTopic).c_str());
    }
}
