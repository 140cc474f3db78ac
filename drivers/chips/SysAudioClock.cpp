/*
 * Runs the state machine that makes the audio master clock follow the requested source. Process is
 * to be called repeatedly: it first lets a new request or a lost system status pull the machine
 * back, then calls Step until a state has to wait. A request is turned into a source description,
 * kept in mServed, and carried through crosspoint set-up, source lock, clock selection with PLL
 * ratio, and PLL lock to monitoring. mbLocked holds the last lock result, and mdSdiRate the line
 * rate the PLL was last set for, whose change restarts the sequence.
 */
#include "SysAudioClock.h"

#include "AesStatus.h"
#include "ClockSourceRequest.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMadi.h"
#include "FpgaSdi.h"
#include "JsonParseSysStatus.h"
#include "OptSfp.h"
#include "Plat.h"
#include "PllCs2k.h"
#include "SdiTimingSource.h"
#include "Singleton.h"

Logger* cSysAudioClock::mpLogger = nullptr;
LogLevel_e cSysAudioClock::mLogLevel = MsgLevel_Warn;

namespace {

// CS2000 set-up: aux output off, ratio 0, EnDevCfg1, 12.20 ratios, loop
// bandwidth and reference divider for the 27 MHz crystal.
const I2cRegEntry kCs2kSetup[9] = {
    {0x02, 0x02, 0x03}, {0x03, 0x01, 0xFF}, {0x04, 0x03, 0x07}, {0x05, 0x01, 0x09}, {0x16, 0x08, 0xD8},
    {0x17, 0x08, 0xFF}, {0x18, 0x1F, 0xFF}, {0x19, 0x05, 0xFF}, {0x1E, 0x00, 0x70},
};
// Equal to the reference frequency in Hz, so that the fixed ratio comes out as master clock over
// reference.
constexpr uint64_t kCs2kRefDivisor = 27000000;
// One lock bit for each AES input, input 0 in bit 0.
constexpr uint32_t kAesLockBits = 0x0F;
constexpr uint32_t kToslinkLock = 1u << 17;
constexpr int kAesInputs = 4;
// The channel pairs of the widest input (MADI, 64 channels).
constexpr int kMostClockPairs = 32;

} // namespace

bool SysClockSource_s::operator==(const SysClockSource_s& o) const
{
    // TakeRequest and IsConfiguredForRequest rely on this comparison to tell a changed request
    // from a repeated one; a source field left out here would change without being noticed.
    return slot == o.slot && inputType == o.inputType && connectorType == o.connectorType && cage == o.cage &&
           inputNo == o.inputNo && pairIndex == o.pairIndex && clockType == o.clockType;
}

cSysAudioClock::cSysAudioClock()
{
    mpLogger = Logger::GetInstance();
    // The register objects fetched here may be null; the methods test them before use and report
    // an unlocked source, a failure or no index instead.
    mpXp = cFpgaCrossPointSwitch::GetInstance();
    mpAes = cAesStatus::GetInstance();
    mpMadi = cFpgaMadi::GetInstance();
    mpLcdControl = cFpgaLcdControlReg::GetInstance();
    mpSdi = cFpgaSdi::GetInstance();
    mpRequest = &cClockSourceRequest::Instance();
    // The PLL object keeps a pointer to the set-up table, which must therefore outlive it, and the
    // count must match the table's length.
    mpPll = std::make_unique<cPllCs2k>(0x4F, 1, "CS2KOvrel", kMasterClockHz, kCs2kSetup, 9, kCs2kRefDivisor);
    mPllLockTimer.SetTimeout(kPllLockTimeoutMs);
}

cSysAudioClock::~cSysAudioClock() = default;

cSysAudioClock* cSysAudioClock::GetInstance()
{
    return cSingleton<cSysAudioClock>::GetOrCreate([] { return new cSysAudioClock(); }, [](const char* what) {
        SITE_ERROR("Exception in cSysAudioClock::GetInstance%s.", what);
    });
}

cSysAudioClock* cSysAudioClock::Existing() { return cSingleton<cSysAudioClock>::Existing(); }

void cSysAudioClock::DeleteInstance() { cSingleton<cSysAudioClock>::Delete(); }

int cSysAudioClock::InitCs2k() { return mpPll != nullptr ? mpPll->Init() : 1; }

SysClockSource_s cSysAudioClock::BuildRequest() const
{
    const cSystemClockSource& r = *mpRequest;
    SysClockSource_s d;
    d.slot = r.GetSysClockSlot();
    d.cage = r.GetSysClockCage();
    d.inputNo = r.GetSysClockInputNo();
    const SystemClockType_e type = r.GetSysClockType();
    const int connector = r.GetSysClockConnectorType();
    // A request for another slot keeps only slot, cage and input number; the remaining fields stay
    // at their defaults.
    if (d.slot != miSlot)
        return d;
    if (type == SCT_INTERNAL) {
        d.clockType = SCT_INTERNAL;
        return d;
    }
    if (type < SCT_MADI || type > SCT_TOSLINK || connector == SIOCT_NONE)
        return d;
    d.clockType = type;
    d.connectorType = connector;
    // A pair the request's peer sent may be any int: one that names no
    // channel pair of an input (MADI's 64 channels are the most) is none.
    const int pair = r.GetSysClockPair();
    // Converts the 1-based pair number into the 0-based index of its first channel: pair 1 gives
    // 0, pair 2 gives 2, pair 32 gives 62, while 0 and 33 give -1. Testing the range first also
    // keeps the arithmetic from overflowing on extreme values.
    d.pairIndex = pair < 1 || pair > kMostClockPairs ? -1 : (pair - 1) * 2;
    switch (type) {
    case SCT_MADI: d.inputType = SIT_MADI; break;
    case SCT_SDI: d.inputType = SIT_SDI; break;
    case SCT_AES: d.inputType = SIT_AES; break;
    case SCT_TOSLINK: d.inputType = SIT_TOSLINK; break;
    default: d.inputType = SIT_NONE; break;
    }
    return d;
}

bool cSysAudioClock::IsLockedToRequest() { return mbLocked && IsConfiguredForRequest(); }

bool cSysAudioClock::IsConfiguredForRequest()
{
    const SysClockSource_s d = BuildRequest();
    // Having the same source is not enough: a request without a valid channel pair counts only for
    // the internal clock, and the machine must have come as far as monitoring.
    return d == mServed && (mServed.pairIndex != -1 || mServed.clockType == SCT_INTERNAL) &&
           meState == SAC_MONITOR_CLOCK;
}

int cSysAudioClock::GetXpIndex()
{
    // Nothing served yet (or an internal clock): no crosspoint, which the
    // tables would log as an invalid input.
    if (!ServesInputHere())
        return -1;
    const SysClockSource_s& s = mServed;
    // Revision 1 boards have their own crosspoint table; revisions 0 and 2 share one, and any
    // other revision has no index.
    if (HwRevision() == 1)
        return mpXp->GetXpIndexRev1(s.slot, s.connectorType, s.cage, s.inputNo);
    if (HwRevision() == 0 || HwRevision() == 2)
        return mpXp->GetXpIndexRev0(s.slot, s.connectorType, s.cage, s.inputNo);
    return -1;
}

bool cSysAudioClock::ServesInputHere() const
{
    return mpXp != nullptr && mServed.connectorType != SIOCT_NONE && mServed.slot == miSlot;
}

int cSysAudioClock::ConfigurePrimary()
{
    if (!ServesInputHere())
        return -1;
    const SysClockSource_s& s = mServed;
    // Only revision 1 has the primary input switched. A failure is logged, and the index is
    // returned all the same.
    if (HwRevision() == 1 && mpXp->SetPrimary(s.slot, s.connectorType, s.cage, s.inputNo) != 0)
        SITE_ERROR("SysAudioClock Source: ConfigurePrimary Failed for ConnectorType:%d Cage %d InputNo %d",
                   s.connectorType, s.cage, s.inputNo);
    return mpXp->GetIndex(0, s.connectorType, s.cage, s.inputNo);
}

int cSysAudioClock::GetSdiXpIndex()
{
    if (!ServesInputHere())
        return -1;
    // The same lookup as in ConfigurePrimary but without switching anything, so PrintState and
    // GetSdiRate can call it at any time.
    const SysClockSource_s& s = mServed;
    return mpXp->GetIndex(0, s.connectorType, s.cage, s.inputNo);
}

// The CS2000 sees the SDI input's timing (line) rate, so the ratio must be
// taken from the line rate; the frame rate would be refused (<= 100 Hz).
double cSysAudioClock::GetSdiRate()
{
    if (mServed.clockType != SCT_SDI || mServed.inputType != SIT_SDI)
        return 0.0;
    const int index = GetSdiXpIndex();
    cSdiTimingSource* timing = cSdiTimingSource::Installed();
    if (index == -1 || timing == nullptr)
        return 0.0;
    double rate = 0.0;
    // The result of the call is not looked at: rate stays 0.0 unless a value is filled in, and
    // callers take 0.0 as no rate.
    timing->GetSdiLineRate(index, &rate);
    return rate;
}

bool cSysAudioClock::IsSourceLocked()
{
    // Asks the hardware afresh on each call. AoIP and the internal clock have no lock to test and
    // count as locked.
    switch (mServed.clockType) {
    case SCT_MADI:
        return mpMadi != nullptr && mpMadi->UpdateLockStatus();
    case SCT_SDI:
        // miXpIndex is set while the SDI index is processed; the sign test keeps -1 from turning
        // into a huge unsigned input number.
        return mpSdi != nullptr && miXpIndex >= 0 && mpSdi->IsSdiLocked(uint32_t(miXpIndex)) != 0;
    case SCT_AES: {
        // Locked only when the requested pair's input is.
        const int input = mServed.pairIndex / 2;
        // The sign must be tested on pairIndex itself: -1 / 2 is 0 in C++, so a missing pair would
        // pass for input 0. Index 4 means input 2 and mask 0x04; index 8 would be input 4, which
        // does not exist.
        if (mpAes == nullptr || mServed.pairIndex < 0 || input >= kAesInputs)
            return false;
        mpAes->UpdateAesStatus();
        return (uint32_t(mpAes->miAesStatus) & kAesLockBits & (1u << input)) != 0;
    }
    case SCT_TOSLINK:
        if (mpAes == nullptr)
            return false;
        mpAes->UpdateAesStatus();
        return (uint32_t(mpAes->miAesStatus) & kToslinkLock) != 0;
    case SCT_AOIP:
    case SCT_INTERNAL:
        return true;
    default:
        SITE_ERROR("Clock type in  is invalid.");
        return false;
    }
}

int cSysAudioClock::SelectClock(bool optical)
{
    if (mpLcdControl == nullptr)
        return 1;
    // AES selects the requested pair's input; the other types the crosspoint.
    const int sub = mServed.clockType == SCT_AES ? mServed.pairIndex / 2 : int(uint8_t(miXpIndex));
    // The source is selected before the ratio is set; if the selection fails, the PLL keeps its
    // old ratio.
    const int rc = mpLcdControl->WriteClockSelect(mServed.clockType, sub);
    if (rc != 0)
        return rc;
    return ConfigureCs2k(mServed.clockType, optical);
}

int cSysAudioClock::ConfigureCs2k(SystemClockType_e type, bool optical)
{
    // Cleared first, because for sources other than SDI GetSdiRate returns 0.0 as well, and the
    // monitoring state then sees no change.
    mdSdiRate = 0.0;
    if (mpPll == nullptr)
        return 1;
    if (type == SCT_SDI) {
        const double rate = GetSdiRate();
        // Without a rate the PLL is left as it is and success is returned. mdSdiRate stays 0.0, so
        // once the machine is monitoring, a rate that turns up counts as a change and the ratio is
        // set then.
        if (rate == 0.0) {
            SITE_ERROR("Invalid sdi clock source index");
            return 0;
        }
        const int rc = mpPll->SetLinesPerSecond(rate, kMasterClockHz);
        if (rc == 0)
            mdSdiRate = rate;
        return rc;
    }
    if (type == SCT_MADI && mpMadi != nullptr)
        (void)mpMadi->SelectOptical(optical); // logged by the register class
    return mpPll->SetSampleRate(kWordClockHz, kMasterClockHz);
}

const char* cSysAudioClock::StateName(SysAudioClockState_e state)
{
    // Must stay in the order of the state enum, which is used as the index. Values outside the
    // table get the first name.
    static const char* const kNames[] = {
        "SAC_UNKNOWN",       "SAC_INIT",
        "SAC_PRE_SYS_OK",    "SAC_WAIT_FOR_SYS_OK",
        "SAC_WAIT_FOR_LOCK_REQUEST", "SAC_PROCESS_LOCK_REQUEST",
        "SAC_PROCESS_SDI_CLOCK_SRC_INDEX", "SAC_WAIT_FOR_MCS_LOCK",
        "SAC_SET_CS2K",      "SAC_SET_WAIT_FOR_PLL_LOCK",
        "SAC_WAIT_FOR_LOCK", "SAC_MONITOR_CLOCK",
    };
    const int i = int(state);
    return i >= 0 && i <= int(SAC_MONITOR_CLOCK) ? kNames[i] : "SAC_UNKNOWN";
}

void cSysAudioClock::PrintState()
{
    const int configured = mbLocked ? int(IsConfiguredForRequest()) : 0;
    const int sdiIndex = mServed.inputType == SIT_SDI ? GetSdiXpIndex() : -1;
    const cSdiTimingSource* timing = cSdiTimingSource::Installed();
    const int videoIndex = timing != nullptr ? timing->GetVideoXpIndex() : -1;
    // Requests from outside drive the machine, as often as a peer sends
    // them: each state's entry has a rate gate of its own (LogRate.h, the
    // state's name its kind), so a start's sequence shows whole and a flood
    // of requests once per state and interval.
    SITE_LOG_GATED(StateName(meState), MsgLevel_Warn, Warn,
                   "ClockState: %s -> %s Sys Okay %d,  L %d::%d clk %d, cpi %d vcpi %d", StateName(meLastLogged),
                   StateName(meState), int(cJsonParseSysStatus::GetSysStatus()), int(mbLocked), configured,
                   int(mServed.clockType), sdiIndex, videoIndex);
}

void cSysAudioClock::Reset()
{
    meState = SAC_INIT;
    // Makes the next state count as a change, so that it is logged. The served source and mbLocked
    // are left untouched.
    meLastLogged = SAC_UNKNOWN;
    miRequestIndex = -1;
    mGeneralTimer.Start();
}

void cSysAudioClock::LogStateChange()
{
    if (meState == meLastLogged)
        return;
    // PrintState looks up crosspoint indexes, so it is skipped when its line would not be logged.
    // The previous state is updated only afterwards, since the message names it.
    if (mLogLevel <= MsgLevel_Warn)
        PrintState();
    meLastLogged = meState;
}

void cSysAudioClock::SetState(SysAudioClockState_e state)
{
    meState = state;
    LogStateChange();
}

void cSysAudioClock::Process()
{
    // Relies on the enum order: the start-up states come before this range and are not
    // interrupted. A lost system status is tested last and so wins over a new request; the request
    // flag stays set until SAC_WAIT_FOR_LOCK_REQUEST clears it.
    if (meState >= SAC_WAIT_FOR_LOCK_REQUEST && meState <= SAC_MONITOR_CLOCK) {
        if (mpRequest->mbNewRequest)
            meState = SAC_WAIT_FOR_LOCK_REQUEST;
        if (!cJsonParseSysStatus::GetSysStatus())
            meState = SAC_PRE_SYS_OK;
    }
    LogStateChange();
    // Step returns true only when the next state can run at once. The longest run goes from
    // SAC_INIT to SAC_PROCESS_LOCK_REQUEST, where TakeRequest returns false and ends the loop.
    while (Step()) {
    }
    LogStateChange();
}

// A new request replaces the served source; one that differs from it in any
// field (the input number included) is taken.
bool cSysAudioClock::TakeRequest()
{
    const SysClockSource_s d = BuildRequest();
    // Repeating the request of a locked source goes straight to the lock check, so the running PLL
    // is not disturbed. If it is not locked, the full sequence is run again.
    if (d == mServed) {
        SetState(mbLocked ? SAC_WAIT_FOR_LOCK : SAC_PROCESS_SDI_CLOCK_SRC_INDEX);
        return false;
    }
    mServed = d;
    mbLocked = false;
    // Cages 2 and 3 are the option card's slots 0 and 1. A failed selection is only logged; the
    // source then simply has to show lock like any other.
    if (d.connectorType == SIOCT_SFP && (d.cage == 2 || d.cage == 3)) {
        cOptSfp* sfp = cOptSfp::GetInstance();
        if (sfp != nullptr && sfp->IsSfpCard() && sfp->SelectSfpSlot(d.cage == 2 ? 0 : 1) != 0)
            SITE_ERROR("Unable to select SFP cage %d on the option card.", d.cage);
    }
    SetState(SAC_PROCESS_SDI_CLOCK_SRC_INDEX);
    return false;
}

void cSysAudioClock::StartPllLockWait()
{
    mPllLockTimer.SetTimeout(kPllLockTimeoutMs);
    mPllLockTimer.Start();
}

bool cSysAudioClock::Step()
{
    // Read once for each step, so that a state's decision and its return value agree.
    const bool sysOk = cJsonParseSysStatus::GetSysStatus();
    switch (meState) {
    case SAC_INIT:
        Reset();
        SetState(SAC_PRE_SYS_OK);
        return true;
    case SAC_PRE_SYS_OK:
        SetState(sysOk ? SAC_WAIT_FOR_LOCK_REQUEST : SAC_WAIT_FOR_SYS_OK);
        return sysOk;
    case SAC_WAIT_FOR_SYS_OK:
        if (!sysOk)
            return false;
        SetState(SAC_WAIT_FOR_LOCK_REQUEST);
        return true;
    case SAC_WAIT_FOR_LOCK_REQUEST:
        mpRequest->mbNewRequest = false;
        // With nothing requested the machine stays here and looks again at the next Process call.
        if (mpRequest->GetSysClockType() == SCT_NONE || mpRequest->GetCount() == -1) {
            mbLocked = false;
            return false;
        }
        miRequestIndex = mpRequest->GetCount();
        SetState(SAC_PROCESS_LOCK_REQUEST);
        return true;
    case SAC_PROCESS_LOCK_REQUEST:
        return TakeRequest();
    case SAC_PROCESS_SDI_CLOCK_SRC_INDEX:
        if (mServed.clockType == SCT_SDI) {
            const int index = mServed.inputType == SIT_SDI ? ConfigurePrimary() : -1;
            // No usable SDI input: going back to the request state makes the following Process
            // call try the same request again.
            if (index == -1) {
                SetState(SAC_WAIT_FOR_LOCK_REQUEST);
                return false;
            }
            miXpIndex = index;
        } else {
            // Other sources need no SDI index; -1 also marks an earlier one as no longer valid.
            miXpIndex = -1;
            if (mServed.clockType == SCT_MADI && mpMadi != nullptr)
                (void)mpMadi->SelectOptical(mServed.connectorType == SIOCT_OPTICAL);
        }
        SetState(SAC_WAIT_FOR_MCS_LOCK);
        return false;
    case SAC_WAIT_FOR_MCS_LOCK:
        // Cleared on entry and on every pass, so no lock is reported until the clock selection and
        // the PLL wait are done.
        mbLocked = false;
        if (IsSourceLocked())
            SetState(SAC_SET_CS2K);
        return false;
    case SAC_SET_CS2K:
        if (SelectClock(mServed.connectorType == SIOCT_OPTICAL) == 0) {
            StartPllLockWait();
            // If the selection fails while the source is still locked, the state is kept and the
            // selection is tried again at the next call; if the source has gone, its lock is
            // awaited first.
            SetState(SAC_SET_WAIT_FOR_PLL_LOCK);
        } else if (!IsSourceLocked()) {
            SITE_ERROR("AudioClockSource unlocked while setting CS2K.");
            SetState(SAC_WAIT_FOR_MCS_LOCK);
        }
        return false;
    case SAC_SET_WAIT_FOR_PLL_LOCK:
        if (mpPll != nullptr && mpPll->IsLocked()) {
            mPllLockTimer.Stop();
            SetState(SAC_WAIT_FOR_LOCK);
        } else if (mPllLockTimer.IsExpired()) {
            // The PLL is switched off and on again with a 10 ms pause, and the sequence restarts
            // from the source lock, which also selects the clock and sets the ratio anew.
            mPllLockTimer.Stop();
            if (mpPll != nullptr) {
                // Logged by the PLL; the lock wait starts over either way.
                (void)mpPll->Disable();
                plat::SleepMs(10);
                (void)mpPll->Enable();
            }
            SITE_ERROR("CS2000 PLL took too long to lock.");
            SetState(SAC_WAIT_FOR_MCS_LOCK);
        }
        return false;
    case SAC_WAIT_FOR_LOCK:
        // The source may have dropped out during the PLL wait, so it is tested once more before it
        // is reported as locked.
        mbLocked = IsSourceLocked();
        if (mbLocked)
            SetState(SAC_MONITOR_CLOCK);
        return false;
    case SAC_MONITOR_CLOCK:
        // Losing the source only clears mbLocked; the state is kept, and the lock is reported
        // again once it returns.
        mbLocked = IsSourceLocked();
        // The PLL ratio fits only the line rate it was set for. A different rate, or none at all,
        // leads back through the lock wait to SAC_SET_CS2K, where the ratio is worked out again.
        if (GetSdiRate() != mdSdiRate)
            SetState(SAC_WAIT_FOR_MCS_LOCK);
        return false;
    default:
        SetState(SAC_PRE_SYS_OK);
        return false;
    }
}
