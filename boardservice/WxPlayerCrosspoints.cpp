// The player's crosspoint slots, SDI output, SFP slot and input locks.
//
// Revision 1 boards have two selectable crosspoint slots (primary and
// secondary); the other revisions map every input to a fixed index 0..3.
// The preset and the input matrix share the slots: each pass records the
// indexes it uses, and a slot that no pass used last time is freed, so a
// slot lives one pass longer than its last user.

#include "boardservice/WxPlayer.h"

#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/PubHandler.h"
#include "boardservice/SdiSignalHandler.h"
#include "boardservice/StreamHandler.h"
#include "AesStatus.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMadi.h"
#include "FpgaMatrix.h"
#include "FpgaSdi.h"
#include "OptSfp.h"
#include "SysAudioClock.h"

namespace rackd {

namespace {

constexpr int kAesPairs = 32; // bits of an AES mask
// Channels count from 1 and two share an AES mask bit, so 10 channels fill bits 0 to 4: (10 - 1) /
// 2 = 4.
constexpr int kMaxAesChannel = 10;

int BoardSlot()
{
    cPubHandler* pub = cPubHandler::GetInstance();
    return pub != nullptr ? pub->GetSlot() : -1;
}

// The input matrix of probe 1, when there is one.
cPresetParser* IoMatrixModel()
{
    cIoMatrix* matrix = cIoMatrix::GetInstance();
    return matrix != nullptr ? matrix->Probe(1) : nullptr;
}

void ClearProbeOneBit()
{
    if (cIoMatrix* matrix = cIoMatrix::GetInstance())
        matrix->miProbeMask &= ~1u;
}

// An index outside 0..31 yields 0, so callers can OR in a -1 for "no crosspoint" without testing
// it first. It also keeps the shift defined, since C++ leaves a negative or 32-bit shift of a
// 32-bit value undefined. Bit(2) is 4, Bit(-1) is 0.
uint32_t Bit(int index) { return (index >= 0 && index < 32) ? (1u << index) : 0u; }

// The model's own count is capped at kMeters, so a model that reports more meters has the surplus
// ignored by each loop here.
int MeterCount(const cPresetParser& model)
{
    const int n = model.GetMaxAudioMeters();
    return n < cWxPlayer::kMeters ? n : cWxPlayer::kMeters;
}

bool IsSfpCage(int cage) { return cage == 2 || cage == 3; }

// A clock that is not an SDI source uses no crosspoint slot.
int ClockXpIndex()
{
    cSysAudioClock* clock = cSysAudioClock::GetInstance();
    if (clock == nullptr || clock->BuildRequest().clockType != SCT_SDI)
        return -1;
    return clock->GetXpIndex();
}

} // namespace

// What one model's meters use: crosspoint indexes, AES pairs, the MADI
// connector; whether the output still waits for an SDI input.
struct cWxPlayer::MeterAssignment {
    const char* failurePrefix = "";      // before "ConfigureSecondary Failed ..."
    const char* dolbyFailurePrefix = ""; // the same for the Dolby input source
    // Set by ProcessPresetSdiIndexes when neither the video nor the clock supplies an output.
    // AssignMeters clears it at the first SDI input whose Select succeeds.
    bool outputPending = false;
    bool probe = false; // input matrix: probe SDI mask and first meters too
    bool zoomDecoder = false; // a Dolby decoder meter named the zoom source
    uint32_t sdiMask = 0;
    uint32_t aesMask = 0;
    // 0 means no MADI meter, 3 optical, 1 any other connector. With several MADI meters the last
    // one walked decides.
    int madiConnector = 0;

    static MeterAssignment ForPreset()
    {
        MeterAssignment a;
        a.dolbyFailurePrefix = "Preset Conf: ";
        return a;
    }
    static MeterAssignment ForIoMatrix(bool probe)
    {
        MeterAssignment a;
        a.failurePrefix = a.dolbyFailurePrefix = "IO Matrix: ";
        a.probe = probe;
        return a;
    }
    // The preset's masks gain what its meters use.
    void AddToPreset(cWxPlayer& p) const
    {
        // The SDI mask is ORed because the video's own bit may already be in it. The MADI
        // connector is overwritten instead, and the zoom flag is only ever raised here, not
        // lowered.
        p.muPresetSdiMask |= sdiMask;
        p.muPresetAesMask |= aesMask;
        p.miMadiConnector = madiConnector;
        if (zoomDecoder)
            p.mbZoomDecoderInput = true;
    }
    // The input matrix's masks are what its meters use.
    void SetIoMatrix(cWxPlayer& p) const
    {
        p.muIomxSdiMask = sdiMask;
        p.muIomxAesMask = aesMask;
        p.miIomxMadiConnector = madiConnector;
    }
};

// Looks the index up without claiming a slot or switching the output. The result is -1 unless the
// preset's video is an SDI input on this very board.
int cWxPlayer::GetVideoXpIndex()
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    const cPresetParser& p = cHwmRequestState::Preset();
    if (xp == nullptr || p.GetVideoInputType() != SIT_SDI || p.GetVideoConnectorType() == SIOCT_NONE ||
        p.GetVideoSlot() != BoardSlot())
        return -1;
    return xp->GetIndex(0, p.GetVideoConnectorType(), p.GetVideoCage(), p.GetVideoInputNo());
}

// Returns the input's crosspoint index, claiming a slot on revision 1 if it has none, and routes
// the output to it. A failed Select is only logged, so the returned index says that a crosspoint
// exists, not that the output was switched.
int cWxPlayer::ConfigureVideoSource(int connectorType, int cage, int inputNo)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    if (xp == nullptr)
        return -1;
    int x = xp->GetIndex(0, connectorType, cage, inputNo);
    if (x == -1 && HwRevision() == 1) {
        SITE_ERROR_LIMITED("Video Source Index is invalid ");
        // With the clock on an SDI crosspoint the primary slot is left alone and the video goes to
        // the secondary one; otherwise the video takes the primary.
        if (ClockXpIndex() == -1) {
            if (xp->SetPrimary(0, connectorType, cage, inputNo) != 0)
                SITE_ERROR("ConfigurePrimary Failed for ConnectorType:%d Cage %d InputNo %d", connectorType, cage,
                           inputNo);
        } else if (xp->SetSecondary(0, connectorType, cage, inputNo) != 0) {
            SITE_ERROR("ConfigureSecondary Failed for ConnectorType:%d Cage %d InputNo %d", connectorType, cage,
                       inputNo);
        }
        // The index is read back from the switch, so a failed claim is reported to the caller as
        // whatever the switch now holds for this input.
        x = xp->GetIndex(0, connectorType, cage, inputNo);
    }
    if (xp->Select(0, connectorType, cage, inputNo) != 0)
        SITE_ERROR_LIMITED("ConfigureOutput Failed for ConnectorType:%d Cage %d InputNo %d", connectorType, cage,
                           inputNo);
    else
        SITE_WARN_LIMITED("ConfigureOutput ConnectorType:%d Cage %d InputNo %d", connectorType, cage, inputNo);
    return x;
}

// Sets miSdiIndex and miVideoXpIndex to the same value. The preset's video input is tried first;
// if it is not SDI or got no crosspoint, the first meter of this board that has a connector stands
// in.
void cWxPlayer::ConfigureVideoInput()
{
    miVideoXpIndex = -1;
    const cPresetParser& p = cHwmRequestState::Preset();
    if (p.GetVideoInputType() == SIT_SDI) {
        // An input without a crosspoint leaves no index behind: an older
        // preset's index would point the video at another input.
        miSdiIndex = ConfigureVideoSource(p.GetVideoConnectorType(), p.GetVideoCage(), p.GetVideoInputNo());
        miVideoXpIndex = miSdiIndex;
        if (miVideoXpIndex != -1)
            return;
    } else {
        miSdiIndex = -1;
    }
    const int slot = BoardSlot();
    for (int i = 0; i < MeterCount(p); ++i) {
        const int connector = p.GetConnectorType(i);
        if (p.GetSlot(i, -1) != slot || connector == SIOCT_NONE)
            continue;
        if (p.GetInputType(i) == SIT_SDI)
            miVideoXpIndex = ConfigureVideoSource(connector, p.GetCage(i, 0), p.GetInputNo(i, 0));
        // The search ends at the first meter with a connector on this board, whatever its type. If
        // that meter is AES, for example, both indexes stay -1 even when a later meter is SDI.
        break;
    }
    miSdiIndex = miVideoXpIndex;
}

void cWxPlayer::ConfigureIoMatrixVideoInput()
{
    int inputs = kSdiInputs;
    if (HwRevision() == 1) {
        miIomxSdiIndex = -1;
        // Revision 1 has just two crosspoint slots, so two probe statuses are reset. The matrix's
        // video claims no slot here on that revision.
        inputs = 2;
    } else if (cPresetParser* m = IoMatrixModel()) {
        ClearProbeOneBit();
        miIomxSdiIndex = -1;
        cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
        if (xp != nullptr && m->GetVideoInputType() == SIT_SDI) {
            const int connector = m->GetVideoConnectorType();
            const int cage = m->GetVideoCage();
            const int input = m->GetVideoInputNo();
            int x = xp->GetIndex(0, connector, cage, input);
            if (x == -1)
                x = xp->GetIndex(0, connector, cage, input);
            if (xp->Select(0, connector, cage, input) != 0)
                SITE_ERROR_LIMITED("ConfigureOutput Failed for ConnectorType:%d Cage %d InputNo %d", connector, cage,
                                   input);
            else
                SITE_WARN_LIMITED("ConfigureOutput ConnectorType:%d Cage %d InputNo %d", connector, cage, input);
            miIomxSdiIndex = x;
            muIomxProbeSdiMask |= Bit(x);
        }
    } else {
        miIomxSdiIndex = -1;
    }
    muIomxVideoStatus = 0;
    for (int i = 0; i < inputs; ++i)
        muPrevSdiStatus[i] = 0xFFFFFFFFu; // every probe status goes out again
}

// Frees the slots missing from muUsedSdiMask, which still holds the result of the last
// FinishSdiMasks, so this must run before a pass claims anything. Returns true if a freed slot was
// also in the other model's mask; the caller must then assign that model again.
bool cWxPlayer::ReleaseUnusedSlots(bool forPreset)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    // References, not copies: the other mask is one of the two members whose bits the loop below
    // clears.
    uint32_t& own = forPreset ? muPresetSdiMask : muIomxSdiMask;
    uint32_t& other = forPreset ? muIomxSdiMask : muPresetSdiMask;
    // Nothing was in use after the last pass, so the whole switch is emptied at once and there is
    // no loss to report.
    if (muUsedSdiMask == 0) {
        if (xp != nullptr)
            xp->FreeAll();
        own = 0;
        return false;
    }
    // While the clock runs from an SDI crosspoint no single slot is freed, even one that nobody
    // used.
    if (ClockXpIndex() != -1)
        return false;
    bool otherLost = false;
    for (int slot = 0; slot < 2; ++slot) {
        const uint32_t bit = Bit(slot);
        if ((muUsedSdiMask & bit) != 0)
            continue;
        if (xp != nullptr)
            slot == 0 ? xp->FreePrimary() : xp->FreeSecondary();
        // Must come before the masks are cleared, as one of them is the mask being tested. With
        // muUsedSdiMask 1 and the other mask 2, slot 0 is kept, slot 1 is freed and the result is
        // true.
        otherLost = otherLost || (other & bit) != 0;
        muUsedSdiMask &= ~bit;
        muPresetSdiMask &= ~bit;
        muIomxSdiMask &= ~bit;
    }
    return otherLost;
}

// Walks the model's meters and collects what they need in out; the caller then merges or stores it
// with AddToPreset or SetIoMatrix. The preset counts only meters on this board, the matrix takes
// meters of any slot. Revision 1 slots are claimed on the way, so earlier meters come first.
void cWxPlayer::AssignMeters(const cPresetParser& model, bool thisBoardOnly, MeterAssignment& out)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    const int slot = BoardSlot();
    // The Dolby source belongs to the model, not to a meter, so only the first qualifying Dolby
    // meter is evaluated.
    bool dolbyTaken = false;
    // The crosspoint index of an SDI input, made secondary on revision 1.
    auto sdiIndex = [&](int connector, int cage, int input, const char* prefix) {
        if (xp == nullptr)
            return -1;
        int x = xp->GetIndex(0, connector, cage, input);
        if (x == -1 && HwRevision() == 1) {
            if (xp->SetSecondary(0, connector, cage, input) != 0)
                SITE_ERROR("%sConfigureSecondary Failed for ConnectorType:%d Cage %d InputNo %d", prefix, connector,
                           cage, input);
            x = xp->GetIndex(0, connector, cage, input);
        }
        // Callers index miFirstMeter with this value, so anything outside 0..kSdiInputs - 1 is
        // turned into -1 and the input is skipped.
        return (x >= 0 && x < kSdiInputs) ? x : -1;
    };
    auto takeSdi = [&](int x, int connector, int cage, int input, int meter) {
        out.sdiMask |= Bit(x);
        // The first SDI input that can be selected becomes the output. After a failure the flag
        // stays set and the next SDI meter gets its try.
        if (out.outputPending && xp != nullptr) {
            if (xp->Select(0, connector, cage, input) != 0) {
                SITE_ERROR_LIMITED("ConfigureOutput Failed for ConnectorType:%d Cage %d InputNo %d", connector, cage,
                                   input);
            } else {
                SITE_WARN_LIMITED("ConfigureOutput ConnectorType:%d Cage %d InputNo %d", connector, cage, input);
                out.outputPending = false;
            }
        }
        if (out.probe) {
            muIomxProbeSdiMask |= Bit(x);
            // Stored plus one because 0 means no meter yet: meter 0 is kept as 1. An entry already
            // set is not replaced.
            if (miFirstMeter[x] == 0)
                miFirstMeter[x] = meter + 1;
        }
    };
    for (int i = 0; i < MeterCount(model); ++i) {
        const int connector = model.GetConnectorType(i);
        if (connector == SIOCT_NONE || (thisBoardOnly && model.GetSlot(i, -1) != slot))
            continue;
        const int cage = model.GetCage(i, 0);
        const int input = model.GetInputNo(i, 0);
        const int channel = model.GetChannel(i, 0);
        switch (model.GetInputType(i)) {
        case SIT_SDI: {
            const int x = sdiIndex(connector, cage, input, out.failurePrefix);
            if (x != -1)
                takeSdi(x, connector, cage, input, i);
            break;
        }
        case SIT_AES:
            // Channels 1 and 2 give bit 0, 3 and 4 bit 1. Channel 0 and those above the limit add
            // nothing.
            if (channel >= 1 && channel <= kMaxAesChannel)
                out.aesMask |= Bit((channel - 1) / 2);
            break;
        case SIT_MADI:
            out.madiConnector = connector == SIOCT_OPTICAL ? 3 : 1;
            break;
        case SIT_DOLBY: {
            if (connector != SIOCT_DOLBY_DECODER || channel == 0 || !model.IsDolbySource() || dolbyTaken)
                break;
            dolbyTaken = true;
            const int type = model.GetDolbyInputType();
            const int dConnector = model.GetDolbyConnectorType();
            if (type == SIT_NONE || dConnector == SIOCT_NONE)
                break;
            if (type == SIT_SDI) {
                const int dCage = model.GetDolbyCage();
                const int dInput = model.GetDolbyInputNo();
                const int x = sdiIndex(dConnector, dCage, dInput, out.dolbyFailurePrefix);
                if (x != -1)
                    takeSdi(x, dConnector, dCage, dInput, i);
            } else if (type == SIT_AES && model.GetDolbyPair() > 0 && model.GetDolbyPair() <= kAesPairs) {
                // Dolby pairs count from 1, so pair 1 is bit 0 and pair 32 is bit 31.
                out.aesMask |= Bit(model.GetDolbyPair() - 1);
            }
            // Reached for any Dolby source with a type and a connector, even if no crosspoint was
            // found for it or its pair was out of range.
            out.zoomDecoder = true;
            break;
        }
        default:
            break;
        }
    }
}

void cWxPlayer::ProcessPresetSdiIndexes()
{
    // Only the preset's own results are reset. muUsedSdiMask has to survive until
    // ReleaseUnusedSlots has read it.
    miMadiConnector = 0;
    muPresetSdiMask = 0;
    muPresetAesMask = 0;
    // Slots the last pass left unused are freed before this pass claims any:
    // freed afterwards, the video's own slot would go to the next meter.
    const bool ioMatrixLost = ReleaseUnusedSlots(true);
    ConfigureVideoInput();

    MeterAssignment preset = MeterAssignment::ForPreset();
    // Without a video index the output follows the clock's crosspoint if there is one, and
    // otherwise waits for the first SDI meter.
    if (miSdiIndex == -1) {
        const int clockXp = ClockXpIndex();
        cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
        if (clockXp != -1 && xp != nullptr) {
            if (xp->SetSelectedIndex(clockXp) != 0)
                SITE_ERROR_LIMITED("ConfigureOutput Failed for InputIndex %u", unsigned(clockXp));
            else
                SITE_WARN_LIMITED("ConfigureOutput InputIndex %u", unsigned(clockXp));
        } else {
            preset.outputPending = true;
        }
    } else {
        muPresetSdiMask |= Bit(miSdiIndex);
    }

    AssignMeters(cHwmRequestState::Preset(), true, preset);
    preset.AddToPreset(*this);

    // The matrix lost a slot to the release, so it claims again, after the preset has had its
    // choice. The probe mask and first meters are left untouched by this repeat of AssignMeters.
    if (ioMatrixLost) {
        ConfigureIoMatrixVideoInput();
        if (cPresetParser* m = IoMatrixModel()) {
            MeterAssignment matrix = MeterAssignment::ForIoMatrix(false);
            AssignMeters(*m, false, matrix);
            matrix.SetIoMatrix(*this);
        }
    }
    FinishSdiMasks();
}

void cWxPlayer::ProcessIoMatrixSdiIndexes()
{
    muIomxSdiMask = 0;
    muIomxAesMask = 0;
    miIomxMadiConnector = 0;

    // Here the matrix is the pass's own model, so true means that the preset lost a slot.
    const bool presetLost = ReleaseUnusedSlots(false);

    if (cPresetParser* m = IoMatrixModel()) {
        ClearProbeOneBit();
        MeterAssignment matrix = MeterAssignment::ForIoMatrix(true);
        AssignMeters(*m, false, matrix);
        matrix.SetIoMatrix(*this);
        cStreamHandler* stream = cStreamHandler::GetInstance();
        if (stream != nullptr && m->GetVideoInputType() != SIT_NONE && m->GetVideoConnectorType() != SIOCT_NONE) {
            stream->msOutStreamBitRate = m->GetStreamBitRateStr();
            stream->msOutStreamResolution = m->GetStreamResolutionStr();
        }
    }

    // outputPending stays false, so AssignMeters switches no output here. The preset's video is
    // configured after the matrix's so that its Select call comes last. Bit() adds nothing if the
    // video ended without an index.
    if (presetLost) {
        MeterAssignment preset = MeterAssignment::ForPreset();
        AssignMeters(cHwmRequestState::Preset(), true, preset);
        preset.AddToPreset(*this);
        ConfigureIoMatrixVideoInput();
        ConfigureVideoInput();
        muPresetSdiMask |= Bit(miSdiIndex);
    }
    FinishSdiMasks();
}

// Ends both passes: settles the MADI connector, then merges the masks. A MADI clock decides the
// connector alone; otherwise the preset's MADI meter goes before the matrix's.
void cWxPlayer::FinishSdiMasks()
{
    cSysAudioClock* clock = cSysAudioClock::GetInstance();
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    const SysClockSource_s request = clock != nullptr ? clock->BuildRequest() : SysClockSource_s{};
    if (request.clockType == SCT_MADI) {
        if (matrix != nullptr)
            matrix->muFlag = request.connectorType == SIOCT_OPTICAL ? 1 : 0;
    } else {
        const int connector = miMadiConnector != 0 ? miMadiConnector : miIomxMadiConnector;
        if (connector != 0) {
            const bool optical = connector == 3;
            if (matrix != nullptr)
                matrix->muFlag = optical ? 1 : 0;
            if (cFpgaMadi* madi = cFpgaMadi::GetInstance())
                (void)madi->SelectOptical(optical); // a failed write is logged by the register layer
        }
    }
    // The clock's crosspoint counts as used although no meter may name it. This union is what the
    // next ReleaseUnusedSlots checks, so it must be built after both models' masks are final.
    muUsedSdiMask = muPresetSdiMask | muIomxSdiMask | Bit(ClockXpIndex());
    muAesMask = muPresetAesMask | muIomxAesMask;
}

void cWxPlayer::SelectSdiOutputs()
{
    cFpgaLcdControlReg* lcd = cFpgaLcdControlReg::GetInstance();
    if (lcd == nullptr)
        return;
    // On an analysis card the second output shows the matrix's input when it has one: preset index
    // 0 and matrix index 2 give SDI out 0 and MX 2. On other cards both follow the preset. Without
    // an index the registers keep their setting.
    if (IsAnalysisCard()) {
        if (miSdiIndex != -1) {
            (void)lcd->SetSDIOutSourceSelect(miSdiIndex);
            (void)lcd->SetMXOptSourceSelect(miIomxSdiIndex != -1 ? miIomxSdiIndex : miSdiIndex);
        } else if (miIomxSdiIndex != -1) {
            (void)lcd->SetMXOptSourceSelect(miIomxSdiIndex);
        }
    } else if (miSdiIndex != -1) {
        (void)lcd->SetSDIOutSourceSelect(miSdiIndex);
        (void)lcd->SetMXOptSourceSelect(miSdiIndex);
    }
}

bool cWxPlayer::IsClockOnSfpCage() const
{
    cSysAudioClock* clock = cSysAudioClock::GetInstance();
    if (clock == nullptr)
        return false;
    const SysClockSource_s request = clock->BuildRequest();
    return request.connectorType == SIOCT_SFP && IsSfpCage(request.cage);
}

namespace {

// Slot 0 for cage 2, slot 1 for cage 3.
void SelectSfpCage(int cage)
{
    if (cOptSfp* sfp = cOptSfp::GetInstance())
        (void)sfp->SelectSfpSlot(cage - 2); // another card type ignores it
}

// The first meter that is an SDI input on an SFP cage (2 or 3) with a channel.
int FirstSfpMeterCage(const cPresetParser& model, bool thisBoardOnly, int slot)
{
    // Returns 0 when no meter fits, which cannot be mistaken for a hit because only cages 2 and 3
    // qualify.
    for (int i = 0; i < MeterCount(model); ++i) {
        if (thisBoardOnly && model.GetSlot(i, -1) != slot)
            continue;
        if (model.GetInputType(i) == SIT_SDI && model.GetConnectorType(i) == SIOCT_SFP &&
            model.GetChannel(i, 0) != 0 && IsSfpCage(model.GetCage(i, 0)))
            return model.GetCage(i, 0);
    }
    return 0;
}

} // namespace

// The clock comes first, then the preset's video, then the first fitting meter. For the clock the
// cage is only recorded and no slot is selected here; a cage chosen for a meter is selected but
// leaves miClockSfpCage at 0.
void cWxPlayer::SelectSfpSlot()
{
    miClockSfpCage = 0;
    if (IsClockOnSfpCage()) {
        miClockSfpCage = cSysAudioClock::GetInstance()->BuildRequest().cage;
        return;
    }
    const cPresetParser& p = cHwmRequestState::Preset();
    if (p.GetVideoInputType() == SIT_SDI && p.GetVideoConnectorType() == SIOCT_SFP && IsSfpCage(p.GetVideoCage())) {
        SelectSfpCage(p.GetVideoCage());
        miClockSfpCage = p.GetVideoCage();
        return;
    }
    const int cage = FirstSfpMeterCage(p, true, BoardSlot());
    if (cage != 0)
        SelectSfpCage(cage);
}

void cWxPlayer::SelectSfpSlotIoMatrix()
{
    cPresetParser* m = IoMatrixModel();
    if (m == nullptr || IsClockOnSfpCage())
        return;
    // The slot argument is unused when meters of all boards count, hence the -1.
    const int cage = FirstSfpMeterCage(*m, false, -1);
    if (cage != 0)
        SelectSfpCage(cage);
}

void cWxPlayer::UpdateInputLock()
{
    UpdateSdiLock();
    UpdateAesLock();
    if (cFpgaMadi* madi = cFpgaMadi::GetInstance())
        (void)madi->UpdateLockStatus(); // kept in the object for the clock and the status
}

// Gives a player without a video index an input to show once one of the used inputs locks. The
// indexes set at the end make later calls stop early until a configuration pass resets them to -1.
void cWxPlayer::UpdateSdiLock()
{
    cFpgaSdi* sdi = cFpgaSdi::GetInstance();
    cSdiSignalHandler* handler = cSdiSignalHandler::GetInstance();
    if (muUsedSdiMask == 0 || sdi == nullptr || handler == nullptr)
        return;
    int firstLocked = -1;
    for (int i = 0; i < kSdiInputs && firstLocked == -1; ++i)
        if ((muUsedSdiMask & Bit(i)) != 0 && sdi->IsSdiLocked(uint32_t(i)) != 0)
            firstLocked = i;
    if (firstLocked == -1 || miSdiIndex != -1 || miVideoXpIndex != -1)
        return;
    const int clockXp = ClockXpIndex();
    // Any locked input triggers the choice, but the clock's crosspoint is preferred. With inputs 1
    // and 2 in use, 1 locked and the clock on 2, index 2 is taken.
    const int index = clockXp != -1 ? clockXp : firstLocked;
    if (index < kSdiInputs)
        handler->RequestInput(index);
    miSdiIndex = index;
    miVideoXpIndex = index;
    SelectSdiOutputs();
}

void cWxPlayer::UpdateAesLock()
{
    if (muAesMask == 0)
        return;
    cAesStatus* aes = cAesStatus::GetInstance();
    // The cast through uint32_t keeps a negative status from being sign-extended where long has 64
    // bits.
    if (aes != nullptr && aes->UpdateAesStatus() != 0)
        SITE_DEBUG("AES STATUS 0x%lx", static_cast<unsigned long>(static_cast<uint32_t>(aes->miAesStatus)));
}

} // namespace rackd
