/*
 * Turns the messages of another program into typed signals. Each message enters sltNewMessage,
 * which splits it into topic and data; the binary decoder status is decoded from there, while text
 * topics are emitted as sigNewSystemData and come back to this same object in
 * sltSystemTopicSwitch. That slot picks the reader or handler for the topic. Readers and result
 * arrays are reused, so a later message of the same kind overwrites the earlier values.
 * SetupAndRun must run first, since it creates the readers.
 */
#include "ZmqSubPeer.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "JsonParseAudioSpeakerRoutes.h"
#include "JsonParseChannelGain.h"
#include "JsonParseCodecviewZoom.h"
#include "JsonParseFpMessages.h"
#include "JsonParseMute.h"
#include "LogText.h"
#include "MqNames.h"
#include "WebListenerSteps.h"

#include <climits>
#include <cstring>

using namespace mqnames;

namespace touchdeck {

namespace {

// A new topic needs an entry here and a branch in the dispatch. ZeroMQ subscriptions match by
// prefix, so a longer topic that begins with one of these also arrives and ends up in the
// unhandled branch.
const char* const kTopics[] = {kTopicSwitch,      kTopicFpReqMuteSettings, kTopicFpSetLoudPeerCluster,
                               kTopicDolbyZoomPair, kTopicDolbyDecoderStatus, kTopicFpSpeakerAssign,
                               kTopicSoloChannel,  kTopicSoloCluster,       kTopicFpChannelGainDb,
                               kTopicFpSpeakerRoute};

bool Is(const char* topic, const char* name)
{
    return std::strcmp(topic, name) == 0;
}

} // namespace

cZmqSubPeer::cZmqSubPeer(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubPeer::~cZmqSubPeer() = default;

void cZmqSubPeer::SetupAndRun(const char* name)
{
    // The readers exist before any slot is connected. Both slots test only mpMute to see whether
    // set-up has run, so all readers have to be created together.
    mpAppMessages = std::make_unique<cJsonParseFpAppMessages>();
    mpMute = std::make_unique<cJsonParseMute>();
    mpCluster = std::make_unique<cJsonParseLuClusterSelected>();
    mpZoom = std::make_unique<cJsonParseCodecviewZoom>();
    mpChannelSolo = std::make_unique<cJsonParsePeerChannelSolo>();
    mpClusterSolo = std::make_unique<cJsonParsePeerClusterSolo>();
    mpGain = std::make_unique<cJsonParseChannelGain>();
    mpRoutes = std::make_unique<cJsonParseAudioSpeakerRoutes>();
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    for (const char* topic : kTopics)
        SockSubscribe(topic);
    bool connected = true;
    FpConnect(connected, this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubPeer::sltNewMessage, kDirectOnce);
    // The object listens to its own signal. The slot receives bare pointers that hold only during
    // the emission, so it must run directly and not from a queue.
    FpConnect(connected, this, &cZmqSubPeer::sigNewSystemData, this, &cZmqSubPeer::sltSystemTopicSwitch, kDirectOnce);
    StartPollingWhenConnected(*this, connected, kPollMs, "Unable to connect signal to slot in cZmqSubPeer().");
}

void cZmqSubPeer::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr || mpMute == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Metadata message returned null elements."))
        return;
    // The decoder status is a binary record: it is read with its frame's
    // size, never as text.
    if (Is(topic, kTopicDolbyDecoderStatus)) {
        HandleDecoderStatus(*pMessage);
        return;
    }
    emit sigNewSystemData(topic, data);
}

void cZmqSubPeer::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    if (pTopic == nullptr || pData == nullptr || mpMute == nullptr)
        return;
    if (Is(pTopic, kTopicSwitch)) {
        HandleSwitch(pData);
    } else if (Is(pTopic, kTopicFpReqMuteSettings)) {
        HandleMutes(pData);
    } else if (Is(pTopic, kTopicFpSetLoudPeerCluster)) {
        if (mpCluster->ParsePeerLuClusterSelected(pData) != 0)
            emit sigSetLoudnessCluster(mpCluster->miClusterId);
    } else if (Is(pTopic, kTopicDolbyZoomPair)) {
        // A pair of -1 is filtered out because the cast to uint32_t would turn it into 4294967295.
        if (mpZoom->ParseDolbyZoom(pData, ULONG_MAX) != 0 && mpZoom->miPair != -1)
            emit sigSendDolbyZoomPair(static_cast<uint32_t>(mpZoom->miPair));
    } else if (Is(pTopic, kTopicFpSpeakerAssign)) {
        // The text is passed on unparsed, so the receiver has to interpret it.
        emit sigSendPeerDolbySpeakerAssignment(kTopicFpSpeakerAssign, pData);
    } else if (Is(pTopic, kTopicSoloChannel)) {
        if (mpChannelSolo->ParsePeerChannelSolo(pData) != 0)
            emit sigUpdateChannelSolo(mpChannelSolo->miChannelId, mpChannelSolo->mbSolo);
    } else if (Is(pTopic, kTopicSoloCluster)) {
        if (mpClusterSolo->ParsePeerClusterSolo(pData) != 0)
            emit sigUpdateClusterSolo(mpClusterSolo->miClusterId, mpClusterSolo->mbSolo);
    } else if (Is(pTopic, kTopicFpChannelGainDb)) {
        HandleGains(pData);
    } else if (Is(pTopic, kTopicFpSpeakerRoute)) {
        HandleRoutes(pData);
    } else {
        FP_CONSOLE_LIMITED(FpZevError, "Peer Communication - Unhandled topic: %s\n", LogShownText(pTopic).c_str());
    }
}

// Only a message naming the menu itself uses the show flag. In dual mode the two other names
// decide by name alone, and outside it they are ignored.
void cZmqSubPeer::HandleSwitch(const char* data)
{
    if (mpAppMessages->ParseAppSwitch(data) == 0)
        return;
    const std::string& app = mpAppMessages->msAppName;
    if (app == kAppTouchdeck)
        emit sigShowApp(mpAppMessages->mbShow);
    else if (app == kAppCodecview && mbDual)
        emit sigShowApp(false);
    else if (app == kAppBarview && mbDual)
        emit sigShowApp(true);
}

void cZmqSubPeer::HandleMutes(const char* data)
{
    if (mpMute->ParseMutes(data, 0xFFFF) == 0)
        return;
    // A channel counts as muted only if it lies below the mute count and its mask bit is set. With
    // count 8 and mask 0x0105, channels 0 and 2 become 1, while bit 8 is dropped because 8 is not
    // below the count.
    for (int k = 0; k < kChannels; ++k)
        mMutes[k] = static_cast<uint32_t>(k) < mpMute->muMuteCount && (mpMute->muMuteMask >> k & 1u) != 0 ? 1 : 0;
    emit sigNewMutePublish(mMutes, mpMute->miStartIndex, mpMute->miEndIndex);
}

void cZmqSubPeer::HandleDecoderStatus(const MqMessage& message)
{
    // Frame 0 holds the topic, frame 1 the record. The frame's own size goes to the decoder, since
    // binary data may contain zero bytes.
    const std::string& frame = message.Frame(1);
    if (!DecodeDecoderStatus(frame.data(), frame.size(), &mDecoderStatus)) {
        FP_CONSOLE_LIMITED(FpZuzError, "Dolby decoder status of %zu bytes refused (%zu needed).\n", frame.size(),
                           kDecoderStatusSize);
        return;
    }
    emit sigKespDolbyStatus(&mDecoderStatus);
}

void cZmqSubPeer::HandleGains(const char* data)
{
    if (mpGain->ParseChannelGain(data) == 0)
        return;
    // Copies 32 bytes, so the reader's array must hold at least 16 int16_t gains.
    std::memcpy(mGains, mpGain->mChannelGain, sizeof(mGains));
    emit sigVolumeGainPublish(mGains, mpGain->miStartIndex, mpGain->miEndIndex, mpGain->mbDoPublish);
}

void cZmqSubPeer::HandleRoutes(const char* data)
{
    if (mpRoutes->ParseAudioSpeakerTypes(data, AST_NONE) == 0) {
        FP_CONSOLE_LIMITED(FpZevError, "Error Parsing Speaker Assignment: ");
        return;
    }
    // Only the low byte of a route is kept: 0x0102 is stored as 2.
    for (int k = 0; k < kChannels; ++k)
        mRoutes[k] = static_cast<uint8_t>(mpRoutes->mSpeakerRoute[k] & 0xFF);
    int start = mpRoutes->miStartIndex;
    int end = mpRoutes->miEndIndex;
    // A Dolby speaker assignment applies to all channels, so the range in the message is replaced
    // by 0 to 16, the end being exclusive.
    if (mpRoutes->mbIsDolbySpkrAssgn) {
        start = 0;
        end = kChannels;
    }
    emit sigSpeakerRoutePub(mRoutes, start, end, mpRoutes->mbDoPublish);
}

} // namespace touchdeck
