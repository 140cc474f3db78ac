/*
 * Steps a state machine that turns the latest stream request into eight routes of the FPGA matrix
 * and reports the result as a JSON document. Process checks the system status and new requests
 * first, then runs Step, which can pass from a new command to processing in one call when the
 * clock is locked. mRoutes mirrors the routes handed to the matrix last, so FollowMeterRouting can
 * compare before it writes and SilenceRoutes can tell that nothing is left to silence. The
 * player's status fields are not processed here beyond being merged into the document by
 * BuildState.
 */
#include "boardservice/StreamHandler.h"

#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/MeterInput.h"
#include "JsonParseSysStatus.h"
#include "MqNames.h"
#include "MqStreamingStatus.h"
#include "OptionCard.h"
#include "PresetParser.h"
#include "Singleton.h"
#include "StateSink.h"
#include "SysAudioClock.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

namespace rackd {

Logger* cStreamHandler::mpLogger = nullptr;
LogLevel_e cStreamHandler::mLogLevel = MsgLevel_Warn;

namespace {

constexpr int32_t kUnusedSpeaker = AST_SPEAKER_LFE; // weight 0 in the stream's mix
constexpr int16_t kUnusedGainDb = -61;
constexpr int kHighestUsableChannel = 236;
constexpr uint32_t kPairedStreamIndex = 71;

bool ClockLocked()
{
    // Without a clock object the clock counts as unlocked, so a command stays in the waiting
    // state.
    cSysAudioClock* clock = cSysAudioClock::GetInstance();
    return clock != nullptr && clock->IsLockedToRequest();
}

// Routes of `count` meters from `first` on: each meter's channel as the
// meter routing takes it (MeteredInput), so that the stream carries what its
// meters show (a cluster or input matrix may span several inputs, a Dolby
// decoder meter reads the plain pair while the decoder's source carries
// PCM); unused routes and meters without a logic channel carry the highest
// channel found at weight 0.
void FillRoutes(const cPresetParser& preset, int first, int count, bool decoderPair,
                StreamRoute_t routes[cStreamHandler::kRoutes])
{
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    int highest = -1;
    for (int i = 0; i < cStreamHandler::kRoutes; ++i) {
        // Each route starts as a placeholder, so every skip below leaves one that the second loop
        // recognises by its missing channel.
        routes[i] = {kUnusedSpeaker, cFpgaMatrix::kNoChannel, kUnusedGainDb};
        const int meter = first + i;
        if (i >= count || matrix == nullptr || !IsRoutableMeter(preset, meter))
            continue;
        const int channel = matrix->GetFpgaChannelOrderForInput(MeteredInput(preset, meter, decoderPair));
        if (channel == cFpgaMatrix::kNoChannel)
            continue;
        routes[i] = {preset.GetSpeakerType(meter), channel, static_cast<int16_t>(preset.GetVolumeDb(meter, 0))};
        highest = std::max(highest, channel);
    }
    // With channels 10 and 11 found and six routes unused, those six get channel 11. When no
    // channel was found, or the highest is 236 or more, the filler is channel 0.
    const int filler = highest >= 0 && highest < kHighestUsableChannel ? highest : 0;
    for (int i = 0; i < cStreamHandler::kRoutes; ++i)
        if (routes[i].channel == cFpgaMatrix::kNoChannel)
            routes[i].channel = filler;
}

bool SameRoute(const StreamRoute_t& a, const StreamRoute_t& b)
{
    // The gain is part of the comparison, so a volume change alone makes FollowMeterRouting write
    // the routes again.
    return a.speakerType == b.speakerType && a.channel == b.channel && a.gainDb == b.gainDb;
}

// A route without a channel: the logic's stream takes nothing for it.
constexpr StreamRoute_t kSilentRoute = {kUnusedSpeaker, cFpgaMatrix::kNoChannel, kUnusedGainDb};

bool IsSilent(const StreamRoute_t& route) { return SameRoute(route, kSilentRoute); }

} // namespace

cStreamHandler::cStreamHandler()
{
    mpLogger = Logger::GetInstance();
    // Starting silent gives StartRoutes a defined set to compare with and keeps SilenceRoutes from
    // writing before any stream has run.
    std::fill(mRoutes, mRoutes + kRoutes, kSilentRoute);
}

cStreamHandler* cStreamHandler::GetInstance() { return cSingleton<cStreamHandler>::Get(); }
cStreamHandler* cStreamHandler::Existing() { return cSingleton<cStreamHandler>::Existing(); }
void cStreamHandler::DeleteInstance() { cSingleton<cStreamHandler>::Delete(); }

const char* cStreamHandler::StateName(int state)
{
    // The order must match the State enum, as the state is the index; a value outside the enum
    // gets the first name.
    static const char* const kNames[] = {"STREAM_STATE_UNKNOWN",        "STREAM_STATE_INIT",
                                         "STREAM_STATE_WAITING_FOR_SYSOK", "STREAM_STATE_WAIT_FOR_NEW_CMD",
                                         "STREAM_STATE_WAIT_FOR_LOCK",  "STREAM_STATE_PROCESS_CMD",
                                         "STREAM_STATE_PROCESSING",     "STREAM_STATE_ENTER_ERROR",
                                         "STREAM_STATE_NOT_SUPPORTED"};
    return state >= 0 && state <= kNotSupported ? kNames[state] : kNames[0];
}

bool cStreamHandler::BuildStreamRoutes(const cPresetParser& preset, int clusterId, StreamRoute_t routes[kRoutes],
                                       bool decoderPair)
{
    // Cluster ids count from 1 and the preset's clusters from 0, hence the - 1 below. Id 0, which
    // means no stream, fails here too.
    if (clusterId < 1 || clusterId > kMaxClusterId)
        return false;
    const int first = preset.GetFirstMeter(clusterId - 1, -1);
    const int count = preset.GetNumberOfMeters(clusterId - 1, 0);
    if (first < 0 || count <= 0)
        return false;
    // A cluster wider than the stream is cut: of 12 meters the first 8 are carried. A narrower one
    // leaves the remaining routes to the filler.
    FillRoutes(preset, first, std::min(count, kRoutes), decoderPair, routes);
    return true;
}

void cStreamHandler::BuildProbeStreamRoutes(const cPresetParser& preset, StreamRoute_t routes[kRoutes],
                                            bool decoderPair)
{
    FillRoutes(preset, 0, kRoutes, decoderPair, routes);
}

void cStreamHandler::SetState(int32_t state) { miStreamState = state; }

// Compares with the state logged last, not with each move, so a step that runs from
// WAIT_FOR_NEW_CMD through to PROCESSING gives one line with these two names.
void cStreamHandler::LogIfChanged()
{
    if (miStreamState == miPrevStreamState)
        return;
    // Stream requests from outside drive the machine, as often as a peer
    // sends them: each state's entry has a rate gate of its own (LogRate.h,
    // the state's name its kind).
    SITE_LOG_GATED(StateName(miStreamState), MsgLevel_Warn, Warn, "Stream:: %s -> %s ...",
                   StateName(miPrevStreamState), StateName(miStreamState));
    miPrevStreamState = miStreamState;
}

// Forgets the command but keeps mRoutes and mbDecoderPair: the first must go on matching what the
// matrix was given, and the second describes the meter routing, not the stream.
void cStreamHandler::ClearStream()
{
    miClusterId = -1;
    miStartFlag = 0;
    miMeterSet = 0;
    muCmdTS = 0;
    muUid = 0;
    mbStreamingEnabled = false;
}

void cStreamHandler::SystemCheck()
{
    // Before a command can be taken there is nothing to interrupt; kWaitingForSysOk polls the
    // system status in Step itself.
    if (miStreamState < kWaitForNewCmd || miStreamState > kProcessing)
        return;
    cHwmRequestState* requests = cHwmRequestState::Existing();
    // Only the state moves here. The flag stays set until Step takes the command in
    // kWaitForNewCmd.
    if (requests != nullptr && requests->mbStreamInfo)
        SetState(kWaitForNewCmd);
    // Tested last so that a bad status wins over a new command. The command's flag survives the
    // wait, and the command is taken once the status is good again.
    if (!cJsonParseSysStatus::GetSysStatus())
        SetState(kWaitingForSysOk);
    LogIfChanged();
}

const cPresetParser* cStreamHandler::StreamedModel(const cHwmRequestState& requests, int meterSet)
{
    if (meterSet == 0)
        return &requests.mPreset;
    if (meterSet != 1)
        return nullptr;
    // A matrix that ever arrived has a count; the probe mask's bit is no
    // witness, as the player takes it once it has applied the matrix.
    cIoMatrix* ioMatrix = cIoMatrix::Existing();
    const cPresetParser* probe = ioMatrix != nullptr ? ioMatrix->Probe(1) : nullptr;
    return probe != nullptr && probe->GetCount() != -1 ? probe : nullptr;
}

// Picks the model by meter set, builds the routes into a local array and hands them to the matrix.
// Nothing is written and mRoutes stays untouched when the model or the cluster is missing, so the
// caller can still tell what the logic carries and silence it.
bool cStreamHandler::StartRoutes(bool onlyChanged)
{
    cHwmRequestState* requests = cHwmRequestState::Existing();
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    if (requests == nullptr || matrix == nullptr)
        return false;
    const cPresetParser* preset = StreamedModel(*requests, miMeterSet);
    if (preset == nullptr)
        return false;
    // The input matrix's meters never read the decoder's plain pair.
    const bool decoderPair = mbDecoderPair && preset == &requests->mPreset;
    const bool analysis = cOptionCard::AnalysisCardFitted();
    StreamRoute_t routes[kRoutes];
    // The analysis card streams meters 0 to 7 whatever the cluster id, so a command with an id
    // outside the range does not fail with that card.
    if (analysis)
        BuildProbeStreamRoutes(*preset, routes, decoderPair);
    else if (!BuildStreamRoutes(*preset, miClusterId, routes, decoderPair))
        return false;
    // Unchanged routes count as success: the stream is still valid and needs no write.
    if (onlyChanged && std::equal(routes, routes + kRoutes, mRoutes, SameRoute))
        return true;
    std::copy(routes, routes + kRoutes, mRoutes);
    if (analysis) {
        (void)matrix->SetMultiStreamingRoutes(routes); // always 0: each stream's failure is logged by the matrix
        return true;
    }
    return matrix->SetStreamingRoutes(routes) == 0;
}

void cStreamHandler::SilenceRoutes()
{
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    // Repeated calls while the cluster is gone write nothing more.
    if (matrix == nullptr || std::all_of(mRoutes, mRoutes + kRoutes, IsSilent))
        return;
    std::fill(mRoutes, mRoutes + kRoutes, kSilentRoute);
    if (cOptionCard::AnalysisCardFitted())
        (void)matrix->SetMultiStreamingRoutes(mRoutes); // always 0: each stream's failure is logged by the matrix
    else
        (void)matrix->SetStreamingRoutes(mRoutes); // a failed write is logged by the matrix
}

void cStreamHandler::FollowMeterRouting(bool decoderPair)
{
    // Stored before the state is checked, as a stream started later must read the same pair as the
    // meters do.
    mbDecoderPair = decoderPair;
    // Tests the start flag and not mbStreamingEnabled; otherwise a stream disabled by one recall
    // could not come back with the next.
    if (miStreamState != kProcessing || miStartFlag == 0)
        return;
    // The recall may have taken the stream's cluster away or brought it back.
    const bool enabled = StartRoutes(true);
    if (!enabled)
        SilenceRoutes();
    // A changed route alone is not published here; only a stream that went off or came back is.
    if (enabled != mbStreamingEnabled) {
        mbStreamingEnabled = enabled;
        PublishState(0);
    }
}

// Copies the recorded request into the members and starts the stream from them. The meter set and
// cluster id must be set before StartRoutes, which reads both.
void cStreamHandler::ProcessCommand()
{
    cHwmRequestState* requests = cHwmRequestState::Existing();
    if (requests == nullptr)
        return;
    const cJsonParseStreamInfo& info = requests->mStreamInfo;
    muUid = static_cast<uint32_t>(info.miUserID);
    miMeterSet = info.miMeterSet;
    miClusterId = info.miClusterId;
    miStartFlag = info.mbStart ? 1 : 0;
    muCmdTS = info.muCmdTS;
    // A stop request does not reach StartRoutes, so the routes stay as they are. A start writes
    // them even when they equal the last ones.
    mbStreamingEnabled = info.mbStart && StartRoutes(false);
    if (info.mbStart && !mbStreamingEnabled)
        SilenceRoutes(); // not the inputs of a cluster it no longer has
}

// One step of the machine. The cases from kWaitForNewCmd on fall through on purpose, so a command
// with a locked clock is running within the same step; each state passed is still published on its
// own.
void cStreamHandler::Step()
{
    switch (miStreamState) {
    case kInit:
        ClearStream();
        SetState(kWaitingForSysOk);
        PublishState(0);
        return;
    case kWaitingForSysOk:
        if (cJsonParseSysStatus::GetSysStatus()) {
            SetState(kWaitForNewCmd);
            LogIfChanged();
            PublishState(0);
        }
        return;
    case kWaitForNewCmd: {
        cHwmRequestState* requests = cHwmRequestState::Existing();
        if (requests == nullptr || !requests->mbStreamInfo)
            return;
        // Cleared before the command is carried out, so information arriving during the wait for
        // lock sets it again and SystemCheck restarts with the newer command.
        requests->mbStreamInfo = false;
        ClearStream();
        SetState(kWaitForLock);
        PublishState(0);
        [[fallthrough]];
    }
    case kWaitForLock:
        // Stays in this state and tries again at the next step, without a time limit.
        if (!ClockLocked())
            return;
        SetState(kProcessCmd);
        PublishState(0);
        [[fallthrough]];
    case kProcessCmd:
        // Also reached after a lost lock has returned. The command is then read again from the
        // recorded stream information and its routes are written anew.
        ProcessCommand();
        SetState(kProcessing);
        PublishState(1);
        [[fallthrough]];
    case kProcessing: {
        int value = 0;
        cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
        // A failed read keeps the previous value, so the reported streaming state does not
        // flicker.
        if (matrix != nullptr && matrix->ReadStreamingDmaReg(&value) == 0)
            muStateVal = static_cast<uint32_t>(value);
        // Only an enabled stream goes back to waiting; a stopped or refused one stays in
        // kProcessing whatever the clock does.
        if (mbStreamingEnabled && !ClockLocked()) {
            SetState(kWaitForLock);
            PublishState(0);
        } else if (muPairSetup != muPublishedPairSetup || muPairMaskA != muPublishedPairMaskA ||
                   muPairMaskB != muPublishedPairMaskB) {
            PublishState(0);
        }
        return;
    }
    default: return;
    }
}

void cStreamHandler::Process()
{
    SystemCheck();
    Step();
    LogIfChanged();
    // The count starts at 0, so the first step publishes and then every second one. Wrapping does
    // no harm, as it goes from an odd count to an even one.
    if (muStepCount++ % 2 == 0)
        PublishState(0);
}

const char* cStreamHandler::StreamingText(bool locked) const
{
    using namespace mqstreaming;
    switch (miStreamState) {
    case kProcessing:
        if (cOptionCard::AnalysisCardFitted())
            return mbStreamingEnabled ? kStreamingEnabled : kStreamingDisabled;
        // The normal card needs the enabled flag, bit 8 and a nonzero low byte together: 0x103
        // reads as enabled, 0x100 as disabled.
        return mbStreamingEnabled && (muStateVal & 0x100u) != 0 && (muStateVal & 0xFFu) != 0 ? kStreamingEnabled
                                                                                              : kStreamingDisabled;
    // The lock may have come since the last step, so the text can already say locked while the
    // state still waits.
    case kWaitForLock: return locked ? kStreamingLock : kStreamingWaiting;
    case kWaitForNewCmd: return kStreamingDisabled;
    case kUnknown:
    case kInit:
    case kWaitingForSysOk: return kStreamingInitializing;
    case kProcessCmd: return kStreamingProcessing;
    default: return kStreamingUnknown;
    }
}

// Collects the document from the members, the matrix and the clock without changing anything. The
// lock is read once, so all fields that depend on it agree within one document.
std::string cStreamHandler::BuildState(uint32_t fup) const
{
    const bool analysis = cOptionCard::AnalysisCardFitted();
    const bool locked = ClockLocked();
    uint32_t indices[2] = {0, 0};
    if (cFpgaMatrix* matrix = cFpgaMatrix::GetInstance()) {
        indices[0] = matrix->StreamIndices3210;
        indices[1] = matrix->StreamIndices7654;
    }
    for (int i = 0; i < kRoutes; ++i) {
        // Only streams whose bit is set in both masks are replaced; the others keep the matrix's
        // index.
        if ((muPairMaskA & muPairMaskB & (1u << i)) == 0)
            continue;
        const int shift = 8 * (i % 4);
        // Four indices of one byte each share a word. Stream 5 lies in the second word at shift 8,
        // so 0x07060504 becomes 0x07064704, as 71 is 0x47.
        indices[i / 4] = (indices[i / 4] & ~(0xFFu << shift)) | (kPairedStreamIndex << shift);
    }
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    const auto text = [&w](const std::string& s) { w.String(s.c_str(), rapidjson::SizeType(s.size())); };
    w.StartObject();
    w.Key(mqstreaming::kMeterSet);
    w.Uint(static_cast<uint32_t>(miMeterSet));
    w.Key(mqstreaming::kClusterId);
    w.Int(analysis ? 0 : miClusterId);
    w.Key(mqstreaming::kNoPairs);
    w.Int(analysis ? 4 : 1);
    w.Key(mqstreaming::kStart);
    // Reports whether the stream runs, not what was asked for: a start refused for a missing
    // cluster reads 0.
    w.Uint(mbStreamingEnabled ? 1 : 0);
    w.Key(mqstreaming::kClockSignalStatus);
    w.Int(locked ? 1 : 0);
    w.Key(mqstreaming::kCmdTS);
    w.Uint(muCmdTS);
    w.Key(mqstreaming::kStateVal);
    w.Uint(muStateVal);
    w.Key(mqstreaming::kUid);
    w.Uint(muUid);
    w.Key(mqstreaming::kFup);
    w.Uint(fup);
    w.Key(mqstreaming::kStreaming);
    w.String(StreamingText(locked));
    w.Key(mqsignal::kIsVideoEnabled);
    w.Int(mbVideoEnabled ? 1 : 0);
    w.Key(mqsignal::kStreamIndices3210);
    w.Uint(indices[0]);
    w.Key(mqsignal::kStreamIndices7654);
    w.Uint(indices[1]);
    w.Key(mqsignal::kEncodedStatus);
    // Without a lock the encoded statuses read 0 and the signal texts say unlocked, whatever the
    // player wrote last. The HDR, bit rate and resolution fields are passed on as they are.
    w.Uint64(locked ? muEncodedStatus : 0);
    w.Key(mqsignal::kVidEncodedStatus);
    w.Uint64(locked ? muVidEncodedStatus : 0);
    w.Key(mqsignal::kHdrStatus);
    w.Int(miHdrStatus);
    w.Key(mqsignal::kVidHdrStatus);
    w.Int(miVidHdrStatus);
    w.Key(mqsignal::kSignalStatusStr);
    text(locked ? msSignalStatus : mqsignal::kSignalUnlocked);
    w.Key(mqsignal::kVidSignalStatusStr);
    text(locked ? msVidSignalStatus : mqsignal::kSignalUnlocked);
    w.Key(mqsignal::kOutStreamBitRate);
    text(msOutStreamBitRate);
    w.Key(mqsignal::kOutStreamResolution);
    text(msOutStreamResolution);
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

void cStreamHandler::PublishState(uint32_t fup)
{
    const std::string doc = BuildState(fup);
    (void)cStateSink::Current().Publish(mqnames::kTopicHwmStreamingStatus, doc.c_str());
    // Step compares the player's pair values with these copies, so one change causes one extra
    // publication, and a publication for another reason covers it too.
    muPublishedPairSetup = muPairSetup;
    muPublishedPairMaskA = muPairMaskA;
    muPublishedPairMaskB = muPairMaskB;
}

} // namespace rackd
