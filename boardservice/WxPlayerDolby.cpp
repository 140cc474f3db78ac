/*
 * Finds out which meter pairs carry encoded audio and drives the zoom onto one such source. The
 * detection part turns the detector's flag words into masks for the preset and for the input
 * matrix, and stores them so that each update can report a change. The zoom part needs a source
 * selected first, which sets the register and pair to watch. ProcessDolbyZoom then reads that
 * register on every call, and a change between PCM and Dolby reroutes meters, outputs and mutes.
 * mbZoomActive decides throughout whether a meter pair or the preset's decoder input is meant.
 */
#include "boardservice/WxPlayer.h"

#include "boardservice/DolbyDetect.h"
#include "boardservice/HwmJsonMessageCreater.h"
#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/Loudness.h"
#include "boardservice/MeterInput.h"
#include "boardservice/PubHandler.h"
#include "boardservice/StreamHandler.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaMatrix.h"
#include "FpgaMeters.h"
#include "FpgaMisc.h"
#include "MqNames.h"
#include "OutputMixerSet.h"

#include <algorithm>

namespace rackd {

namespace {

// Detect positions of the sources whose pairs the logic flags.
constexpr int kPositionAes = 2;
constexpr int kPositionToslink = 3;
constexpr int kToslinkPairOffset = 4; // the TOSLINK pair follows the AES pairs in register 22

// Preamble-statistics registers of the zoom sources.
constexpr int kPreambleSdi0 = 20;
constexpr int kPreambleSdi1 = 21;
constexpr int kPreambleAes = 22;
constexpr int kPreambleSdi2 = 23;
constexpr int kPreambleSdi3 = 24;
constexpr int kMaxPreamblePair = 7; // bits 28..30 of the register
constexpr uint32_t kPairSelectField = 0x70000000u;

// Used while the stream is locked; a restart waits miRestartDelayMs instead.
constexpr uint32_t kPcmDelayMs = 500;
// The one type whose word is also read for a video line count, and only on the SDI registers.
constexpr uint32_t kTypeVideoLines = 28;
// Must not exceed kMeters, because RouteZoomDecoderMeters fills arrays of kMeters entries with
// this many channels.
constexpr int kDecoderChannels = 16;

// Only on these revisions do crosspoint indexes 2 and 3 have a preamble register of their own.
bool HasFourCrosspoints() { return HwRevision() == 0 || HwRevision() == 2; }

// Word and bit of pair e at a position, false when the position has no such pair.
bool DetectBit(int position, int e, bool* secondWord, int* bit)
{
    *secondWord = false;
    // Pair 3 at position 1 is bit 8 * 1 + 3 = 11 of the first word, and at position 5 it is bit 3
    // of the second. The bit is written even when the pair is out of range, so the result must be
    // checked before shifting: position 4 with pair 8 would give a shift by 32, which is
    // undefined.
    switch (position) {
    case 0:
    case 1: *bit = 8 * position + e; return e >= 0 && e <= 7;
    case kPositionAes: *bit = 16 + e; return e >= 0 && e <= 3;
    case kPositionToslink: *bit = 20; return e == 0;
    case 4: *bit = 24 + e; return e >= 0 && e <= 7;
    case 5: *secondWord = true; *bit = e; return e >= 0 && e <= 7;
    default: return false;
    }
}

// One pair of a source: when its detect bit is set, its bit is cleared from
// the auto-mute mask (the logic then mutes the encoded pair on its own once
// the masks are written) and joins the PA status. True when it was flagged.
bool TestOnePair(cDolbyDetect& detect, int position, int e, uint32_t* pa)
{
    bool second = false;
    int bit = 0;
    if (!DetectBit(position, e, &second, &bit))
        return false;
    // The mask cleared below must belong to the same word as the flag read here, so both follow
    // the same choice. The PA status knows only the pair: pair 2 of an AES input and pair 2 of an
    // SDI input both set bit 2.
    const uint32_t word = second ? uint32_t(detect.GetDetect1()) : detect.GetDetect0();
    if (((word >> bit) & 1u) == 0)
        return false;
    (second ? detect.muAutoMuteMask1 : detect.muAutoMuteMask0) &= ~(1u << bit);
    *pa |= 1u << e;
    return true;
}

// The pair test: pair e and the next one (a meter pair may straddle two).
bool PairTest(cDolbyDetect& detect, int position, int e, uint32_t* pa)
{
    const bool flagged = TestOnePair(detect, position, e, pa);
    // Channels 2 and 3 on one meter pair belong to pairs 0 and 1, so the neighbour is tested too.
    // Its result is dropped: it may open its auto-mute and join the PA status, but it does not
    // make the meter pair count as flagged. Pair 7 has no neighbour.
    if (e <= 6)
        (void)TestOnePair(detect, position, e + 1, pa);
    return flagged;
}

// Tells whether a flagged meter pair can be zoomed: both meters must read the same input on
// different channels, so one channel shown twice does not qualify. It reads meter i + 1, so i may
// be kMeters - 2 at most.
bool SameSourcePair(const cMeterSet& set, int i)
{
    return set.GetCage(i, 0) == set.GetCage(i + 1, 0) && set.GetInputNo(i, 0) == set.GetInputNo(i + 1, 0) &&
           set.GetConnectorType(i) == set.GetConnectorType(i + 1) && set.GetInputType(i) == set.GetInputType(i + 1) &&
           set.GetInputType(i) != SIT_NONE && set.GetChannel(i, 0) != 0 &&
           set.GetChannel(i, 0) != set.GetChannel(i + 1, 0);
}

cDolbyDetect* Detect() { return cDolbyDetect::Existing(); }
// Null as long as no request state exists. The preset stays owned by that state, so callers fetch
// the pointer anew for each operation and do not store it.
const cPresetParser* PresetIfAny()
{
    cHwmRequestState* requests = cHwmRequestState::Existing();
    return requests != nullptr ? &requests->mPreset : nullptr;
}
// The same probe that RouteIoMatrixMeters routes, so the masks and the probe meters describe one
// model.
const cPresetParser* IoMatrixModelIfAny()
{
    cIoMatrix* ioMatrix = cIoMatrix::Existing();
    return ioMatrix != nullptr ? ioMatrix->Probe(1) : nullptr;
}

// The values accepted in the low five bits of a preamble word. Type 0 has to be among them,
// otherwise an ordinary PCM word would be treated as invalid and start the restart timer on every
// read.
bool IsValidPreambleType(uint32_t type)
{
    return type == 0 || type == 1 || type == 16 || type == 21 || type == 23 || type == kTypeVideoLines;
}

// Register 22 serves AES and TOSLINK and lies between the SDI registers, so a plain range test
// would not do.
bool IsSdiPreambleRegister(int reg)
{
    return reg == kPreambleSdi0 || reg == kPreambleSdi1 || reg == kPreambleSdi2 || reg == kPreambleSdi3;
}

void ClearDolbyAutoMutes()
{
    if (cDolbyDetect* detect = Detect())
        (void)detect->ClearAutoMutes(); // logged by the register layer
}

// The headphones have no mixer of their own: they take the speakers' mix.
bool HasMixer(const cOutputMixerSet::Output_t& row, int j)
{
    return cOutputMixerSet::GetMixerIndex(row.connector, row.outputType, j) < cOutputMixerSet::MI_NUM_MIXERS;
}

// The mixer inputs of a channel silenced and the preset's meter volumes
// reset, so that only the zoom's own inputs sound.
bool ResetZoomChannel(cOutputMixerSet& mixers, const cOutputMixerSet::Output_t& row, int j, cPresetParser& preset)
{
    bool changed = false;
    for (int input = 0; HasMixer(row, j) && input < cWxPlayer::kMeters; ++input)
        changed |= mixers.SetGain(row.connector, row.outputType, j, cOutputMixerSet::kSilentDb, input) != 0;
    // The volumes belong to the shared preset, from which ApplyOutputRouting later takes its
    // gains, so the reset outlasts this routing. It is done for channels without a mixer as well
    // and does not count as a change.
    for (int m = 0; m < cWxPlayer::kMeters; ++m)
        (void)preset.SetVolumeDb(m, 0);
    return changed;
}

// Meter n (1-based) of the zoom at 0 dB on a channel's mixer and in its sources.
bool TakeZoomMeter(cOutputMixerSet& mixers, const cOutputMixerSet::Output_t& row, int j,
                   cAudChannelOutputRouting& entry, int n)
{
    // The source is recorded even for a channel without a mixer, which then reports no change.
    // Sources count from 1 and mixer inputs from 0, so meter 9 sounds on input 8.
    entry.SetMeterSources(n);
    return HasMixer(row, j) && mixers.SetGain(row.connector, row.outputType, j, 0.0, n - 1) != 0;
}

// One output channel of the zoom: AES channel j takes decoder channel j,
// analog and HDMI channels 1 and 2 take channels 9 and 10 (the stereo
// down-mix) unless they mix the speakers, speakers and headphones take the
// odd or even channels.
bool ZoomChannel(cOutputMixerSet& mixers, const cOutputMixerSet::Output_t& row, int j, cAudChannelOutputRouting& entry,
                 cPresetParser& preset)
{
    bool changed = false;
    switch (row.outputType) {
    case SOT_AES:
        changed |= ResetZoomChannel(mixers, row, j, preset);
        entry.ClearMeterSources();
        changed |= TakeZoomMeter(mixers, row, j, entry, j);
        break;
    case SOT_ANALOG:
    case SOT_HDMI:
        // A channel that mixes the speakers gets the zoom through their mix, so its own gains and
        // sources stay as they are.
        if (entry.isSpeakerMix())
            break;
        changed |= ResetZoomChannel(mixers, row, j, preset);
        entry.ClearMeterSources();
        // Channels above 2 were silenced just before and take no meter, so they stay silent.
        if (j <= 2)
            changed |= TakeZoomMeter(mixers, row, j, entry, j + 8);
        break;
    case SOT_SPEAKERS:
    case SOT_HP:
        changed |= ResetZoomChannel(mixers, row, j, preset);
        // Channel 1 collects meters 1, 3, 5 and so on, channel 2 meters 2, 4, 6 and so on.
        for (int n = j % 2 == 1 ? 1 : 2; n <= cWxPlayer::kMeters; n += 2)
            changed |= TakeZoomMeter(mixers, row, j, entry, n);
        break;
    default: break;
    }
    return changed;
}

} // namespace

// Converts a crosspoint index into a detect position. Positions 2 and 3 belong to AES and TOSLINK,
// so on revisions with four crosspoints index 2 becomes 4 and index 3 becomes 5. Without a switch
// the result is -1, which EvaluateModelPairs takes as a source that cannot be tested.
int cWxPlayer::GetDetectIndex(int slot, int connector, int cage, int input) const
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    if (xp == nullptr)
        return -1;
    const int index = xp->GetIndex(slot, connector, cage, input);
    if (HasFourCrosspoints() && (index == 2 || index == 3))
        return index + 2;
    return index;
}

cWxPlayer::DolbyMasks_t cWxPlayer::EvaluatePresetDolby()
{
    DolbyMasks_t masks;
    cDolbyDetect* detect = Detect();
    const cPresetParser* preset = PresetIfAny();
    if (detect == nullptr || preset == nullptr)
        return masks;
    (void)detect->Update();
    // All pairs start masked and the pair tests below only ever clear bits. Without this reset a
    // pair that was flagged once would stay open after its flag went away.
    detect->muAutoMuteMask0 = 0xFFFFFFFFu;
    detect->muAutoMuteMask1 = 0xFFu;
    EvaluateModelPairs(*preset, &masks, true);
    // The input matrix adds to the PA status and opens its auto-mutes here, but marks no channels,
    // since the channel masks of this result stand for the preset's meters.
    if (const cPresetParser* ioMatrix = IoMatrixModelIfAny())
        EvaluateModelPairs(*ioMatrix, &masks, false);
    return masks;
}

// Does not refresh the detect words but works on those of the last update, which
// EvaluatePresetDolby makes. Its pair tests also clear bits in the same auto-mute masks, without
// resetting them first.
cWxPlayer::DolbyMasks_t cWxPlayer::EvaluateIoMatrixDolby()
{
    DolbyMasks_t masks;
    if (const cPresetParser* ioMatrix = IoMatrixModelIfAny())
        EvaluateModelPairs(*ioMatrix, &masks, true);
    return masks;
}

// Gives the detect position of a source, or -1 for input types that have none. AES and TOSLINK
// have one fixed position each, so slot, cage and input matter only for SDI.
int cWxPlayer::SourcePosition(int slot, int inputType, int connector, int cage, int input) const
{
    switch (inputType) {
    case SIT_SDI: return GetDetectIndex(slot, connector, cage, input);
    case SIT_AES: return kPositionAes;
    case SIT_TOSLINK: return kPositionToslink;
    default: return -1;
    }
}

// Walks the meters two at a time and tests the source pair behind each first meter. The PA status
// and the auto-mute masks are updated in any case; the channel masks are filled only when mark is
// set.
void cWxPlayer::EvaluateModelPairs(const cPresetParser& model, DolbyMasks_t* masks, bool mark) const
{
    cDolbyDetect* detect = Detect();
    if (detect == nullptr)
        return;
    for (int i = 0; i + 1 < kMeters; i += 2) {
        if (model.GetConnectorType(i) == SIOCT_DOLBY_DECODER) {
            // The decoder's own source is tested; its output pairs are not marked.
            if (model.GetDolbyConnectorType() == SIOCT_DOLBY_DECODER || model.GetDolbyPair() < 1)
                continue;
            // The decoder's pair counts from 1 while detect pairs count from 0, hence the check
            // for a pair below 1 above and the subtraction below.
            const int position = SourcePosition(model.GetDolbySlot(), model.GetDolbyInputType(),
                                                model.GetDolbyConnectorType(), model.GetDolbyCage(),
                                                model.GetDolbyInputNo());
            if (position >= 0)
                (void)PairTest(*detect, position, model.GetDolbyPair() - 1, &masks->paStatus);
            continue;
        }
        const int channel = model.GetChannel(i, 0);
        if (channel < 1)
            continue;
        const int position = SourcePosition(model.GetSlot(i, 0), model.GetInputType(i), model.GetConnectorType(i),
                                            model.GetCage(i, 0), model.GetInputNo(i, 0));
        // PairTest has to stand before the check of mark, because its effects on the masks are
        // wanted for unmarked models too. Channel 5 gives pair (5 - 1) / 2 = 2, and so does
        // channel 6.
        if (position < 0 || !PairTest(*detect, position, (channel - 1) / 2, &masks->paStatus) || !mark)
            continue;
        // Two bits per meter pair: i = 4 gives 3 << 4 = 0x30, the meters with index 4 and 5.
        masks->dolbyChannels |= 3u << i;
        if (SameSourcePair(model, i))
            masks->zoomableChannels |= 3u << i;
    }
}

bool cWxPlayer::UpdatePresetDolby()
{
    // Without a locked clock the empty masks are taken, so any earlier detection is withdrawn and
    // reported as a change.
    const DolbyMasks_t masks = IsClockLockedToRequest() ? EvaluatePresetDolby() : DolbyMasks_t{};
    // Has to run before the members are overwritten, as it compares with the previous status.
    // During an active zoom RouteZoomFor looks after the auto-mutes, so they are left alone here.
    if (masks.paStatus != muPaStatus && !mbZoomActive)
        ClearDolbyAutoMutes();
    const DolbyMasks_t old{muPaStatus, muDolbyChannels, muZoomableChannels};
    muPaStatus = masks.paStatus;
    muDolbyChannels = masks.dolbyChannels;
    muZoomableChannels = masks.zoomableChannels;
    return !(masks == old);
}

bool cWxPlayer::UpdateIoMatrixDolby()
{
    const DolbyMasks_t masks = IsClockLockedToRequest() ? EvaluateIoMatrixDolby() : DolbyMasks_t{};
    const DolbyMasks_t old{muIomxPaStatus, muIomxDolbyChannels, muIomxZoomableChannels};
    muIomxPaStatus = masks.paStatus;
    muIomxDolbyChannels = masks.dolbyChannels;
    muIomxZoomableChannels = masks.zoomableChannels;
    // The masks are handed over on every call, changed or not, so a stream handler that appears
    // later is up to date after the next update.
    if (cStreamHandler* stream = cStreamHandler::Existing()) {
        stream->muPairSetup = masks.paStatus;
        stream->muPairMaskA = masks.zoomableChannels;
        stream->muPairMaskB = masks.dolbyChannels;
    }
    return !(masks == old);
}

void cWxPlayer::SelectZoomSource(int slot, int connector, int inputType, int cage, int input, int pair)
{
    // An index of -1 and a register of 0 mean that there is nothing to watch; ProcessDolbyZoom
    // returns at once on register 0.
    int index = -1;
    int reg = 0;
    if (inputType == SIT_SDI) {
        cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
        // This is the plain crosspoint index, not the detect position of GetDetectIndex: here the
        // third and fourth inputs are 2 and 3.
        index = xp != nullptr ? xp->GetIndex(slot, connector, cage, input) : -1;
        if (index == 0)
            reg = kPreambleSdi0;
        else if (index == 1)
            reg = kPreambleSdi1;
        else if (index == 2 && HasFourCrosspoints())
            reg = kPreambleSdi2;
        else if (index == 3 && HasFourCrosspoints())
            reg = kPreambleSdi3;
    } else if (inputType == SIT_AES) {
        reg = kPreambleAes;
    } else if (inputType == SIT_TOSLINK) {
        reg = kPreambleAes;
        pair = pair == 0 ? kToslinkPairOffset : -1; // its one pair follows the AES pairs
    }
    if (pair < 0 || pair > kMaxPreamblePair)
        reg = 0; // the register's pair field cannot name it: nothing to watch
    miZoomInputIndex = index;
    miPreambleRegister = reg;
    miZoomSourcePair = pair;
    // No word has been seen of the new source, so the next step takes the path that mutes the
    // outputs, routes and sets the DMA source.
    miLastPreamble = -1;
    muVideoLines = 0;
    cFpgaMisc* misc = cFpgaMisc::GetInstance();
    if (reg != 0 && misc != nullptr)
        (void)misc->WritePreambleStatsPair(reg, pair); // logged by the register layer
}

// Pairs count from 1: pair 3 stands for the meters with index 4 and 5, and if the first of them
// shows channel 7, source pair (7 - 1) / 2 = 3 is watched. A pair out of range leaves the previous
// selection untouched, while a meter without a channel passes -1 and ends the watching.
void cWxPlayer::SelectZoomPair(int pair)
{
    const cPresetParser* preset = PresetIfAny();
    const int k = 2 * pair - 2;
    if (preset == nullptr || k < 0 || k > kMeters - 2)
        return;
    miZoomPair = pair;
    const int channel = preset->GetChannel(k, 0);
    SelectZoomSource(preset->GetSlot(k, 0), preset->GetConnectorType(k), preset->GetInputType(k),
                     preset->GetCage(k, 0), preset->GetInputNo(k, 0), channel >= 1 ? (channel - 1) / 2 : -1);
}

// Watches the input that feeds the preset's decoder. A decoder pair of 0 becomes -1 and so selects
// no register. miZoomPair is not touched.
void cWxPlayer::SelectZoomDecoderInput()
{
    const cPresetParser* preset = PresetIfAny();
    if (preset == nullptr)
        return;
    SelectZoomSource(preset->GetDolbySlot(), preset->GetDolbyConnectorType(), preset->GetDolbyInputType(),
                     preset->GetDolbyCage(), preset->GetDolbyInputNo(), preset->GetDolbyPair() - 1);
}

// One step of the zoom, meant to be repeated. An unchanged word ends early, the first word does
// the full setup, and a later one reroutes only when it enters or leaves PCM. With restart set the
// word is forced to PCM.
void cWxPlayer::ProcessDolbyZoom(bool restart)
{
    cFpgaMisc* misc = cFpgaMisc::GetInstance();
    if (misc == nullptr || PresetIfAny() == nullptr || miPreambleRegister == 0 || miZoomSourcePair == -1)
        return;
    uint32_t read = 0;
    if (misc->ReadPreambleStats(miPreambleRegister, &read) != 0)
        return; // logged by the register layer; tried again on the next step
    const PreambleWord_t w = ClassifyPreamble(read, restart);
    // The stored value -1 cannot be mistaken for a word, because ClassifyPreamble clears bits 28
    // to 30.
    if (miLastPreamble != -1 && w.word == uint32_t(miLastPreamble)) {
        if (w.videoLines == muVideoLines)
            return;
        if (w.word == 0)
            DelayAfterPcm(restart);
        muVideoLines = w.videoLines;
        PublishDlbZoomVideoLines();
        return;
    }
    // Both have to be taken before miLastPreamble is overwritten further down.
    const bool first = miLastPreamble == -1;
    const bool wasPcm = miLastPreamble == 0;
    if (w.word == 0)
        DelayAfterPcm(restart);
    if (first) {
        // The outputs are muted before the routing changes under them; RouteZoomFor then sets the
        // mutes that fit the new source.
        MuteAllOutputs();
        RouteZoomFor(w.word);
        SetZoomDmaSource();
        if (mbZoomActive)
            PublishZoomChannelArray();
    } else if (w.word == 0 || wasPcm) {
        RouteZoomFor(w.word); // PCM after Dolby, or Dolby after PCM
    }
    // A change from one Dolby word to another gets here without new routing; it is only stored and
    // published.
    miLastPreamble = int32_t(w.word);
    muVideoLines = w.videoLines;
    PublishDlbZoom(!first, w.word, w.locked);
    PublishDlbZoomVideoLines();
}

cWxPlayer::PreambleWord_t cWxPlayer::ClassifyPreamble(uint32_t read, bool restart)
{
    // Bits 28..30 read back the pair selected, not the stream: with them a
    // PCM word of any pair but 0 would look encoded.
    read &= ~kPairSelectField;
    PreambleWord_t w{read, 0, false};
    if (restart) {
        w.word = 0;
        // Warns only when the last word was not PCM already, so that a lasting fault does not fill
        // the log on each step.
        if (miLastPreamble != 0)
            SITE_WARN("Unlocked signal : preamble stats forced to zero!");
        return w;
    }
    const uint32_t type = read & 0x1Fu;
    if (!IsValidPreambleType(type)) {
        w.word = 0;
        // Started on every invalid read, even when the forced PCM word brings no change for the
        // caller.
        mPresetTimer.StartWithTimeout(uint32_t(miRestartDelayMs));
        if (miLastPreamble != 0)
            SITE_WARN("Invalid signal type : preamble stats forced to zero!");
        return w;
    }
    w.locked = true;
    if (type == kTypeVideoLines && IsSdiPreambleRegister(miPreambleRegister)) {
        // The field alternates between m and m + 1 on some streams; m + 1 once stored stays.
        const uint32_t m = (read >> 16) & 0x7FFu;
        // With 9 stored, a read of 10 stores 10; after that a read of 9 keeps 10, while a read of
        // 8 stores 8. This keeps an alternating stream from publishing a new count on each read.
        w.videoLines = muVideoLines == m + 1 ? muVideoLines : m;
    }
    return w;
}

// A change to PCM holds the zoom steps back, so that the stream settles
// before the next word is read.
void cWxPlayer::DelayAfterPcm(bool restart)
{
    mPresetTimer.StartWithTimeout(restart ? uint32_t(miRestartDelayMs) : kPcmDelayMs);
    SITE_WARN("Forcing PCM change delay to avoid coruppt stream data!");
}

// Routing for a Dolby word (the decoder's channels) or a PCM word (the
// plain pair), then the meter mutes and the auto-mutes.
void cWxPlayer::RouteZoomFor(uint32_t word)
{
    if (!mbZoomActive) {
        // Decided before routing: the Dolby routing below goes through
        // RoutePresetMeters, which routes with this decision.
        const cPresetParser* preset = PresetIfAny();
        mbDecoderReadPcm = word == 0 && preset != nullptr;
        // The source is kept along with the decision, so that DecoderCarriesPcm can tell whether
        // the decision still fits the preset.
        if (mbDecoderReadPcm)
            mPcmDecoderSource = DecoderSourceInput(*preset);
    }
    if (word != 0) {
        if (mbZoomActive)
            RouteZoomDecoderMeters(miZoomPair);
        else
            RoutePresetMeters(true, 0, true);
    } else {
        // Auto-mutes set for the encoded pair must not outlive the change to PCM, so they go
        // before the plain pair is routed.
        ClearDolbyAutoMutes();
        if (mbZoomActive)
            RouteZoomPairMeters();
        else
            RouteDecoderMeters();
    }
    ApplyMeterMutes();
    // Only PCM in an active pair zoom ends without auto-mutes.
    if (word != 0 || !mbZoomActive)
        ApplyDolbyAutoMutes();
}

// The PCM decision holds only for the input it was made on. Once the preset's decoder has another
// source the comparison fails, and RoutePresetMeters routes without the plain pair again.
bool cWxPlayer::DecoderCarriesPcm() const
{
    const cPresetParser* preset = PresetIfAny();
    return mbZoomDecoderInput && mbDecoderReadPcm && preset != nullptr &&
           SameInput(mPcmDecoderSource, DecoderSourceInput(*preset));
}

void cWxPlayer::PublishZoomChannelArray()
{
    HwmJsonMessageCreater* writer = HwmJsonMessageCreater::GetInstance();
    if (writer == nullptr)
        return;
    // Zeroed in the message alone; the detection masks of the player keep their values.
    writer->mMessage.dolbyChannels = 0;
    writer->mMessage.zoomableDolbyChannels = 0;
    if (const char* text = writer->CreateDolbyChannelArray())
        (void)cStateSink::Current().Publish(mqnames::kTopicHwmDolbyDetectionStatus, text); // no socket yet: dropped
}

void cWxPlayer::SetZoomDmaSource()
{
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    const cPresetParser* preset = PresetIfAny();
    if (matrix == nullptr || preset == nullptr)
        return;
    // An active zoom takes the first meter of its pair, otherwise the decoder's source is used.
    // With neither the DMA source stays as it was.
    FpgaMeterInput_t in{};
    if (mbZoomActive) {
        const int k = 2 * miZoomPair - 2;
        if (k < 0 || k > kMeters - 2)
            return;
        in = MeterInput(*preset, k, preset->GetChannel(k, 0) - 1);
    } else if (mbZoomDecoderInput) {
        in = DecoderSourceInput(*preset);
    } else {
        return;
    }
    (void)matrix->SetDmaSource(in); // an input without a logic channel is refused there
}

// Routes the unit's meters with the plain pair in place of the decoder's channels. Unlike
// RoutePresetMeters it writes the matrix without asking whether a meter changed.
void cWxPlayer::RouteDecoderMeters()
{
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    if (matrix == nullptr || PresetIfAny() == nullptr)
        return;
    (void)matrix->DisableDma(0); // logged by the matrix
    ClearMeterChannelTable(0);
    (void)RouteUnitMeters(true, true);
    (void)matrix->WriteRouteMatrix(1); // logged by the matrix
    PublishDispMtrs2FpgaMtrs();
    if (cOutputMixerSet::GetInstance() != nullptr)
        ApplyOutputRouting();
}

void cWxPlayer::RouteZoomPairMeters()
{
    const cPresetParser* preset = PresetIfAny();
    const int first = 2 * miZoomPair - 2;
    if (preset == nullptr || first < 0 || first > kMeters - 2 || miZoomSourcePair < 0)
        return;
    FpgaMeterInput_t inputs[kMeters] = {};
    uint32_t channels[kMeters] = {};
    // The pair on the first meters of both halves of the screen.
    const int logic[4] = {0, 8, 1, 9};
    // Zoom pair 2 starts at meter index 2: logic meters 0 and 8 take meter 2, logic meters 1 and 9
    // take meter 3. The remaining inputs keep their empty value and channel 0.
    for (int n = 0; n < 4; ++n) {
        const int k = first + n / 2;
        const int c = preset->GetChannel(k, 0);
        inputs[logic[n]] = MeterInput(*preset, k, c - 1);
        channels[logic[n]] = uint32_t(c);
    }
    WriteZoomMeters(inputs, channels);
}

// Puts the decoder's channels on the meters in order, with connector, cage and input taken from
// the first meter of the pair. Inputs count channels from 0, the channel table from 1.
void cWxPlayer::RouteZoomDecoderMeters(int pair)
{
    const cPresetParser* preset = PresetIfAny();
    const int k = 2 * pair - 2;
    if (preset == nullptr || k < 0 || k > kMeters - 2)
        return;
    FpgaMeterInput_t inputs[kMeters] = {};
    uint32_t channels[kMeters] = {};
    for (int i = 0; i < kDecoderChannels; ++i) {
        inputs[i] = FpgaMeterInput_t{0, SIT_DOLBY, preset->GetConnectorType(k), preset->GetCage(k, 0),
                                     preset->GetInputNo(k, 0), i};
        channels[i] = uint32_t(i + 1);
    }
    WriteZoomMeters(inputs, channels);
}

// Both arrays must hold kMeters entries. The DMA is disabled first, and the matrix is written once
// after all inputs are set.
void cWxPlayer::WriteZoomMeters(const FpgaMeterInput_t* inputs, const uint32_t* channels)
{
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    if (matrix == nullptr)
        return;
    (void)matrix->DisableDma(0); // logged by the matrix
    uint32_t* table = MeterChannelTable(0);
    cLoudness* loudness = cLoudness::Existing();
    cLoudnessSet* unitSet = loudness != nullptr ? loudness->GetSet(0) : nullptr;
    for (int i = 0; i < kMeters; ++i) {
        (void)matrix->SetMeterInput(i, inputs[i]);
        if (table != nullptr)
            table[i] = channels[i];
        // Channel 0 is what a switched-off meter gets as well, so the loudness set follows no
        // meter during the zoom.
        if (unitSet != nullptr)
            unitSet->SetMeterChannel(i, 0);
    }
    (void)matrix->WriteRouteMatrix(1); // logged by the matrix
    PublishDispMtrs2FpgaMtrs();
    ApplyZoomOutputRouting();
}

void cWxPlayer::ApplyZoomOutputRouting()
{
    cOutputMixerSet* mixers = cOutputMixerSet::GetInstance();
    cHwmRequestState* requests = cHwmRequestState::Existing();
    if (mixers == nullptr || requests == nullptr)
        return;
    // Not const, because ZoomChannel resets the volumes and replaces the meter sources in this
    // preset.
    cPresetParser& preset = requests->mPreset;
    bool changed = false;
    for (const cOutputMixerSet::Output_t& row : cOutputMixerSet::kOutputTable) {
        if (row.outputType == SOT_AOIP)
            continue;
        for (int j = 1; j <= row.channels; ++j) {
            const auto entry = preset.GetAudChannelRouting(0, SysIOConnectorType_e(row.connector),
                                                           SysOutputType_e(row.outputType), row.routingOffset + j);
            // AES channels carry the decoder's channels one to one, so the speaker mix is taken
            // off even where the preset has no routing entry.
            if (row.outputType == SOT_AES)
                (void)mixers->SetSpeakerMix(row.connector, row.outputType, j, false);
            if (entry == nullptr)
                continue;
            changed |= ZoomChannel(*mixers, row, j, *entry, preset);
        }
    }
    if (changed)
        (void)mixers->Refresh();
}

void cWxPlayer::PublishDlbZoom(bool update, uint32_t word, bool locked)
{
    HwmJsonMessageCreater* writer = HwmJsonMessageCreater::GetInstance();
    const cPresetParser* preset = PresetIfAny();
    if (writer == nullptr || preset == nullptr)
        return;
    // The preset's decoder input is reported unless a pair zoom is active, which replaces all
    // three values by those of its first meter.
    uint32_t pair = uint32_t(preset->GetDolbyPair());
    uint32_t connector = uint32_t(preset->GetDolbyConnectorType());
    uint32_t type = uint32_t(preset->GetDolbyInputType());
    const int k = 2 * miZoomPair - 2;
    if (mbZoomActive && k >= 0 && k <= kMeters - 2) {
        pair = uint32_t(miZoomPair);
        connector = uint32_t(preset->GetConnectorType(k));
        type = uint32_t(preset->GetInputType(k));
    }
    // AES and TOSLINK sources have no crosspoint index, so their -1 is passed on as 0xFFFFFFFF.
    const char* text = writer->CreateDolbyZoomMessage(pair, uint32_t(miZoomInputIndex), uint32_t(miZoomSourcePair),
                                                      word, connector, type, locked);
    if (text != nullptr)
        (void)cStateSink::Current().Publish(update ? mqnames::kTopicHwmDlbZoomUpdate : mqnames::kTopicHwmDlbZoom,
                                            text); // no socket yet: dropped
}

void cWxPlayer::PublishDlbZoomVideoLines()
{
    if (cPubHandler* pub = cPubHandler::GetInstance())
        (void)pub->PublishUint32(mqnames::kTopicHwmDlbZoomVideoLinesBin, muVideoLines); // no socket yet: dropped
}

} // namespace rackd
