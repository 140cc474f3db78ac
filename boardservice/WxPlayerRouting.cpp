/*
 * Puts the meters of the preset and of the input matrix on the logic, and sets outputs, delays,
 * mutes and loudness sets from the same models. Both meter routings describe their destination in
 * a MeterTarget_t and share RouteModel, so the matrix, the channel table and the loudness set stay
 * in step. RoutePresetMeters runs the whole sequence: clear the tables, set the meters, write the
 * matrix if something changed, then the outputs and the SDI audio. During an active zoom the
 * models' meters are not routed, as the zoom places its own.
 */
#include "boardservice/WxPlayer.h"

#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/Loudness.h"
#include "boardservice/MeterInput.h"
#include "boardservice/SpeakersMute.h"
#include "boardservice/StreamHandler.h"
#include "FpgaMatrix.h"
#include "FpgaMeters.h"
#include "FpgaMisc.h"
#include "FpgaSdi.h"
#include "MqLoudnessDocuments.h"
#include "OutputMixerSet.h"
#include "PlatClock.h"

#include <algorithm>

namespace rackd {

namespace {

constexpr int kProbeLogicBase = 16;  // the input matrix's meters on the logic
constexpr int kRouteBank = 1;        // bank of the display map the probe pages show
constexpr int kMaxChannelDelayMs = 42; // one byte per channel in the delay registers
constexpr int kDelayChannels = 16;
constexpr int kUnitTable = 0; // the meter reader's table of the unit's meters
constexpr int kProbeTable = 1;
constexpr uint64_t kSdiAudioMuxSettleNs = 100000; // 100 us out of reset before a type

// Null when there is no loudness object, so each user has to check the result.
cLoudnessSet* LoudnessSet(uint32_t set)
{
    cLoudness* loudness = cLoudness::Existing();
    return loudness != nullptr ? loudness->GetSet(set) : nullptr;
}

// Where one model's meters go: a block of logic meters, a channel table of
// the meter reader and a loudness set (each may be missing).
struct MeterTarget_t {
    cFpgaMatrix* matrix;
    int logicBase;
    uint32_t* table;
    cLoudnessSet* loudness;
    // When false, the channel table and the loudness set are still updated, but the matrix keeps
    // its inputs.
    bool route;
};

// One meter on its logic meter (in null: switched off) with its 1-based
// channel in the table and the loudness set; true when the routing changed.
bool RouteMeter(const MeterTarget_t& to, int meter, const FpgaMeterInput_t* in, int channel, int speaker,
                int cluster)
{
    // Reports matrix changes only, because that is what decides whether the matrix has to be
    // written again; a new channel or speaker alone gives false.
    bool changed = false;
    if (to.route && to.matrix != nullptr)
        changed = to.matrix->SetMeterInput(to.logicBase + meter, in != nullptr ? *in : FpgaMeterInput_t{}) != 0;
    if (to.table != nullptr)
        to.table[meter] = in != nullptr ? uint32_t(channel) : 0u;
    if (to.loudness != nullptr) {
        to.loudness->SetMeterChannel(meter, in != nullptr ? channel : 0);
        to.loudness->SetMeterSpeaker(meter, in != nullptr ? speaker : AST_NONE);
        // A meter that is switched off keeps its last cluster.
        if (in != nullptr)
            to.loudness->SetMeterCluster(meter, cluster);
    }
    return changed;
}

// Every meter of a model on the input it reads (MeteredInput), invalid ones
// switched off.
bool RouteModel(const MeterTarget_t& to, const cPresetParser& model, const AudioSpeakerType_e* speakers,
                bool decoderPair)
{
    bool changed = false;
    for (int i = 0; i < cWxPlayer::kMeters; ++i) {
        const int channel = model.GetChannel(i, 0);
        // The unit's meters take their speakers from the speaker assignment; without one the
        // model's own types are used.
        const int speaker = speakers != nullptr ? speakers[i] : model.GetSpeakerType(i);
        if (IsRoutableMeter(model, i)) {
            const FpgaMeterInput_t in = MeteredInput(model, i, decoderPair);
            // Cluster ids are passed on counting from 1, so id 0 becomes cluster 1. The |=
            // evaluates its right side each time, so all meters are routed even after the first
            // change.
            changed |= RouteMeter(to, i, &in, channel, speaker, model.GetClusterId(i) + 1);
        } else {
            changed |= RouteMeter(to, i, nullptr, 0, AST_NONE, 0);
        }
    }
    return changed;
}

// The mixer inputs of one output channel silenced; true when a gain changed.
bool SilenceChannel(cOutputMixerSet& mixers, const cOutputMixerSet::Output_t& row, int channel)
{
    bool changed = false;
    for (int input = 0; input < cWxPlayer::kMeters; ++input)
        changed |= mixers.SetGain(row.connector, row.outputType, channel, cOutputMixerSet::kSilentDb, input) != 0;
    return changed;
}

// The pointer leads into the constant output table and so stays valid; null when the table has no
// headphones.
const cOutputMixerSet::Output_t* HeadphoneRow()
{
    for (const cOutputMixerSet::Output_t& row : cOutputMixerSet::kOutputTable)
        if (row.outputType == SOT_HP)
            return &row;
    return nullptr;
}

} // namespace

// Points straight into the meter reader's own array of kSlots entries. Null without a reader or
// for a table number out of range, which RouteMeter takes as no table.
uint32_t* cWxPlayer::MeterChannelTable(int table)
{
    cFpgaMeters* meters = cFpgaMeters::GetInstance();
    return meters != nullptr && table >= 0 && table < cFpgaMeters::kPrograms ? meters->muSlotEnabled[table] : nullptr;
}

void cWxPlayer::ClearMeterChannelTable(int table)
{
    if (uint32_t* t = MeterChannelTable(table))
        std::fill(t, t + cFpgaMeters::kSlots, 0u);
}

void cWxPlayer::RoutePresetMeters(bool route, uint32_t dmaValue, bool step)
{
    cHwmRequestState* requests = cHwmRequestState::Existing();
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    cLoudnessSet* unitSet = LoudnessSet(0);
    bool changed = false;
    // The unit's part needs all three objects. The input matrix below is routed on its own
    // conditions.
    if (requests != nullptr && matrix != nullptr && unitSet != nullptr) {
        if (step)
            (void)matrix->DisableDma(dmaValue); // logged by the matrix
        ClearMeterChannelTable(kUnitTable);
        if (!mbZoomActive)
            changed = RouteUnitMeters(route, DecoderCarriesPcm());
    }
    if (route) {
        changed |= RouteIoMatrixMeters();
        // Unit and probe meters share one matrix, so it is written once, after both blocks are
        // set, and skipped when neither changed.
        if (changed && matrix != nullptr) {
            (void)matrix->WriteRouteMatrix(kRouteBank); // logged by the matrix
            PublishDispMtrs2FpgaMtrs();
        }
        if (step && cOutputMixerSet::GetInstance() != nullptr)
            ApplyOutputRouting();
    }
    // Runs on every call, even when neither meters nor outputs are routed.
    ApplySdiAudioMux();
}

void cWxPlayer::ApplySdiAudioMux()
{
    cFpgaSdi* sdi = cFpgaSdi::GetInstance();
    cHwmRequestState* requests = cHwmRequestState::Existing();
    if (sdi == nullptr)
        return;
    (void)sdi->ResetSdiAudioMux(); // logged by the register layer
    // Without a request state, or with type 0, the multiplexer is reset and gets no type.
    const int type = requests != nullptr ? requests->mPreset.GetSDIOut() : 0;
    if (type == 0)
        return;
    // The multiplexer takes a new type only after it left reset.
    plat::Clock().SleepNs(kSdiAudioMuxSettleNs);
    (void)sdi->WriteSdiAudioMux(type);
}

bool cWxPlayer::RouteUnitMeters(bool route, bool decoderPair)
{
    cHwmRequestState* requests = cHwmRequestState::Existing();
    if (requests == nullptr)
        return false;
    // The unit's meters start at logic meter 0 and go with loudness set 0.
    const MeterTarget_t to{cFpgaMatrix::GetInstance(), 0, MeterChannelTable(kUnitTable), LoudnessSet(0), route};
    const bool changed = RouteModel(to, requests->mPreset, requests->mSpeakerAssignment.mSpeakerRoute, decoderPair);
    // The stream of a cluster reads what the cluster's meters read.
    if (route)
        cStreamHandler::GetInstance()->FollowMeterRouting(decoderPair);
    return changed;
}

bool cWxPlayer::RouteIoMatrixMeters()
{
    cIoMatrix* ioMatrix = cIoMatrix::Existing();
    const cPresetParser* model = ioMatrix != nullptr ? ioMatrix->Probe(1) : nullptr;
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    if (model == nullptr || matrix == nullptr)
        return false;
    // Comes before the check for the zoom, so during a zoom the probe's table shows no channels
    // rather than old ones.
    ClearMeterChannelTable(kProbeTable);
    if (mbZoomActive)
        return false;
    // Meter 3 of the probe lands on logic meter 16 + 3 = 19. It passes no speaker assignment and
    // never asks for the decoder's plain pair.
    const MeterTarget_t to{matrix, kProbeLogicBase, MeterChannelTable(kProbeTable), LoudnessSet(1), true};
    return RouteModel(to, *model, nullptr, false);
}

// Builds each output channel from nothing: its mixer inputs are silenced first, then the channel's
// meter sources are raised to their volumes. A source dropped from the preset would keep sounding
// without the first step.
void cWxPlayer::ApplyOutputRouting()
{
    cOutputMixerSet* mixers = cOutputMixerSet::GetInstance();
    cHwmRequestState* requests = cHwmRequestState::Existing();
    if (mixers == nullptr || requests == nullptr)
        return;
    const cPresetParser& preset = requests->mPreset;
    const cOutputMixerSet::Output_t* headphones = HeadphoneRow();
    bool changed = false;
    for (const cOutputMixerSet::Output_t& row : cOutputMixerSet::kOutputTable)
        for (int j = 1; j <= row.channels; ++j) {
            const bool mixed = cOutputMixerSet::GetMixerIndex(row.connector, row.outputType, j) <
                               cOutputMixerSet::MI_NUM_MIXERS; // the headphones take the speakers' mix
            if (mixed)
                changed |= SilenceChannel(*mixers, row, j);
            const auto entry = preset.GetAudChannelRouting(0, SysIOConnectorType_e(row.connector),
                                                           SysOutputType_e(row.outputType), row.routingOffset + j);
            // A channel without a routing entry stays silent, since it was silenced above.
            if (entry == nullptr)
                continue;
            (void)mixers->SetSpeakerMix(row.connector, row.outputType, j, entry->isSpeakerMix());
            (void)mixers->SetVolumeBalanceControl(row.connector, row.outputType, j, entry->isVolumeControl(),
                                                  entry->isBalanceControl());
            (void)mixers->SetHeadphoneMute(row.connector, row.outputType, j, entry->isHeadphoneMute());
            (void)mixers->SetSoloMute(row.connector, row.outputType, j, entry->isSoloMute());
            if (row.outputType == SOT_SPEAKERS && headphones != nullptr) {
                // The headphones follow the speakers, but never mute for themselves.
                const int c = headphones->connector;
                (void)mixers->SetSpeakerMix(c, SOT_HP, j, entry->isSpeakerMix());
                (void)mixers->SetSoloMute(c, SOT_HP, j, entry->isSoloMute());
                (void)mixers->SetVolumeBalanceControl(c, SOT_HP, j, entry->isVolumeControl(),
                                                      entry->isVolumeControl());
                (void)mixers->SetHeadphoneMute(c, SOT_HP, j, false);
            }
            for (int n : entry->GetMeterSources()) {
                if (!mixed || n < 1 || n > kMeters)
                    continue; // no mixer, or not a meter of the preset
                // Source 5 reads the volume at index 4 and drives mixer input 4. A channel that
                // was sounding already reported a change when it was silenced, even if it gets the
                // same gain back.
                changed |= mixers->SetGain(row.connector, row.outputType, j, preset.GetVolumeDb(n - 1, 0), n - 1) != 0;
            }
        }
    if (changed)
        (void)mixers->Refresh();
}

void cWxPlayer::ApplySpeakerDelay()
{
    cFpgaMisc* misc = cFpgaMisc::GetInstance();
    cHwmRequestState* requests = cHwmRequestState::Existing();
    if (misc != nullptr && requests != nullptr)
        (void)misc->WriteSpeakerDelay(int(requests->mPreset.GetSpeakerDelay())); // logged by the register layer
}

void cWxPlayer::ApplyChannelDelays()
{
    cFpgaMisc* misc = cFpgaMisc::GetInstance();
    cHwmRequestState* requests = cHwmRequestState::Existing();
    if (misc == nullptr || requests == nullptr)
        return;
    const cPresetParser& preset = requests->mPreset;
    // Four channels share a word, the lowest channel in the lowest byte.
    uint32_t words[kDelayChannels / 4] = {};
    for (int i = 0; i < kMeters; ++i) {
        const int n = preset.GetChannel(i, 0);
        if (!IsRoutableMeter(preset, i) || n < 1 || n > kDelayChannels)
            continue; // channels beyond the registers get no delay
        // Limits the delay to the register's range: -5 ms becomes 0 and 100 ms becomes 42. The
        // clamp also keeps a value from spilling into the next channel's byte.
        const uint32_t d = uint32_t(std::clamp(preset.GetDelayMs(i, 0), 0, kMaxChannelDelayMs));
        // Channel 6 with 20 ms goes to word 5 / 4 = 1, shifted by 8 * (5 % 4) = 8 bits, which
        // gives 20 << 8 = 5120.
        words[(n - 1) / 4] |= d << (8 * ((n - 1) % 4));
    }
    const int values[4] = {int(words[0]), int(words[1]), int(words[2]), int(words[3])};
    (void)misc->WriteChannelDelays(values); // logged by the register layer
}

void cWxPlayer::UpdateMeterMutes()
{
    cHwmRequestState* requests = cHwmRequestState::Existing();
    cSpeakersMute* mutes = cSpeakersMute::Existing();
    if (requests == nullptr || mutes == nullptr)
        return;
    const cPresetParser& preset = requests->mPreset;
    const uint32_t dolby = muDolbyChannels;
    // The flag from the previous pass keeps the Dolby rules on for one more pass after the last
    // flagged pair is gone, and for as long as the preset is a Dolby source.
    const bool withDolby = dolby != 0 || mbDolbyMutesApplied;
    for (int i = 0; i < kMeters; ++i) {
        bool muted = requests->IsUserMuted(i);
        // Adds the mutes of flagged meters and of meters without a channel to the user's. During a
        // zoom only the user's own mutes count.
        if (withDolby && !mbZoomActive)
            muted = muted || preset.GetChannel(i, 0) == 0 || ((dolby >> i) & 1u) != 0;
        mutes->SetMeterState(i, muted, requests->mSpeakerAssignment.mSpeakerRoute[i]);
    }
    // Set after the loop, because the loop has to work with the state left by the previous pass.
    mbDolbyMutesApplied = dolby != 0 || preset.IsDolbySource();
}

// Brings a loudness set back to waiting: command, command text and both origin flags are reset,
// and the set is cleared at the end.
void cWxPlayer::SetLoudnessWaitForConf(uint32_t set)
{
    cLoudnessSet* s = LoudnessSet(set);
    if (s == nullptr)
        return;
    s->SetLuCmd(LU_CMD_WAIT4CONF);
    s->SetLuCmdStr(mqloudness::kCommandNone);
    s->SetCmdOriginFromFp(false);
    s->SetClustOriginFromFp(false);
    s->Clear();
}

// Picks the default cluster before the command is set, so that processing does not start on the
// cluster used last.
void cWxPlayer::SetLoudnessProcessProgram(uint32_t set)
{
    if (cLoudnessSet* s = LoudnessSet(set))
        (void)s->SelectDefaultCluster();
    SetLoudnessProcessProgramKeepCluster(set);
}

// Starts processing on the cluster already selected. Unlike SetLoudnessWaitForConf it does not
// clear the set.
void cWxPlayer::SetLoudnessProcessProgramKeepCluster(uint32_t set)
{
    cLoudnessSet* s = LoudnessSet(set);
    if (s == nullptr)
        return;
    s->SetCmdOriginFromFp(false);
    s->SetClustOriginFromFp(false);
    s->SetLuCmd(LU_CMD_PROCESS_PROGRAM);
    s->SetLuCmdStr(mqloudness::kCommandNone);
}

} // namespace rackd
