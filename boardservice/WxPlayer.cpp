/*
 * Steps two state machines that bring the unit's monitoring preset and the probe's input matrix
 * onto the logic. Each Process call first lets pending requests or a loss of system health move
 * the state, then runs state actions until one returns false, then logs the resulting state.
 * Requests arrive as flags in cHwmRequestState and cIoMatrix, and the step that serves a flag
 * clears it. The preset machine mutes the outputs before it changes routing and opens them again
 * only after the audio clock is locked. Both machines read the same clock lock, but only the
 * preset machine stores it, in mbClockLocked, for the meters, loudness and video blanking.
 */
#include "boardservice/WxPlayer.h"

#include "boardservice/DolbyDetect.h"
#include "boardservice/HwmJsonMessageCreater.h"
#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/Loudness.h"
#include "boardservice/LoudnessSet.h"
#include "boardservice/SdiSignalHandler.h"
#include "boardservice/SpeakersMute.h"
#include "boardservice/WxPlayerStates.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMeters.h"
#include "FpgaMisc.h"
#include "HdmiHandler.h"
#include "JsonParseSysStatus.h"
#include "MqCardStatus.h"
#include "MqNames.h"
#include "OptionCard.h"
#include "PlatClock.h"
#include "Singleton.h"
#include "StateSink.h"
#include "SysAudioClock.h"

#include <cstdio>

namespace rackd {

Logger* cWxPlayer::mpLogger = nullptr;
LogLevel_e cWxPlayer::mLogLevel = MsgLevel_Warn;

namespace {

// Stored when the register was read but holds a value outside 0..2. A failed read stores nothing,
// so HwRevision() then keeps its earlier value.
constexpr int kHwRevisionUnknown = -1;

// Loudness sets 0 and 1 follow the player's clock lock.
void SetLoudnessLocked(bool locked)
{
    cLoudness* loudness = cLoudness::GetInstance();
    if (loudness == nullptr)
        return;
    for (uint32_t set = 0; set < 2; ++set)
        if (cLoudnessSet* s = loudness->GetSet(set))
            s->SetLocked(locked);
}

} // namespace

cWxPlayer::cWxPlayer()
{
    mpLogger = Logger::GetInstance();
    mGlblSrcTimer.SetTimeout(kGlblSrcRepeatMs);
}

cWxPlayer* cWxPlayer::GetInstance() { return cSingleton<cWxPlayer>::Get(); }
cWxPlayer* cWxPlayer::Existing() { return cSingleton<cWxPlayer>::Existing(); }
void cWxPlayer::DeleteInstance() { cSingleton<cWxPlayer>::Delete(); }

// An index outside 0..3 gives 0, which is also what a cleared entry holds, so a caller cannot tell
// the two apart.
int cWxPlayer::GetFirstMeter(int index) const
{
    return (index >= 0 && index < kSdiInputs) ? miFirstMeter[index] : 0;
}

void cWxPlayer::InitHwRevision()
{
    // Set before the register is read, so it records that this routine has run, not that a
    // revision was found.
    mbHwRevisionSet = true;
    if (cFpgaLcdControlReg* lcd = cFpgaLcdControlReg::GetInstance()) {
        int revision = 0;
        if (lcd->GetHwRevision(&revision) == 0) {
            SITE_WARN("HW Revision %u", unsigned(revision));
            // Revision 2 is stored as 2; a reading of 3 is logged as an error and stored as -1.
            if (revision >= 0 && revision <= 2) {
                HwRevision() = revision;
            } else {
                SITE_ERROR("Unknown HW Revision %u", unsigned(revision));
                HwRevision() = kHwRevisionUnknown;
            }
        }
    }
    if (cSysAudioClock* clock = cSysAudioClock::GetInstance())
        (void)clock->InitCs2k(); // a PLL that does not lock is logged by the PLL
    if (HwmJsonMessageCreater* unit = HwmJsonMessageCreater::GetInstance())
        unit->mMessage.slot = 0;
    if (HwmIOMXJsonMessageCreater* probe = HwmIOMXJsonMessageCreater::GetInstance())
        probe->mMessage.slot = 0;
    if (cSpeakersMute* mutes = cSpeakersMute::GetInstance()) {
        // The outputs stay muted from here until the preset machine applies a preset's mutes.
        mutes->InitAmps();
        mutes->MuteImmediate();
    }
    if (cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance())
        sdi->Init(0);
    if (cHdmiHandler* hdmi = cHdmiHandler::GetInstance())
        hdmi->Reset(0);
    if (cFpgaLcdControlReg* lcd = cFpgaLcdControlReg::GetInstance())
        (void)lcd->WriteBit4(true); // video blanked until a locked preset shows it
}

// --- shared pieces of both machines ---

bool cWxPlayer::IsSystemOk() { return cJsonParseSysStatus::GetSysStatus(); }

bool cWxPlayer::IsClockLockedToRequest()
{
    // Without a clock object the answer is false, so the preset machine cannot get past its first
    // lock wait.
    cSysAudioClock* clock = cSysAudioClock::GetInstance();
    return clock != nullptr && clock->IsLockedToRequest();
}

bool cWxPlayer::IsAnalysisCard() { return cOptionCard::AnalysisCardFitted(); }

// Keeps the three copies of the lock state equal, so change the lock through this method and not
// by writing mbClockLocked. Callers that need to see a change of lock must compare mbClockLocked
// before calling.
void cWxPlayer::SetClockLocked(bool locked)
{
    mbClockLocked = locked;
    if (cFpgaMeters* meters = cFpgaMeters::GetInstance())
        meters->mbValid = locked; // the meter records carry live levels only while locked
    SetLoudnessLocked(locked);
}

// Works on the stored mbClockLocked, so SetClockLocked has to run first. With the lock held, an
// SDI input and no hide flag the bit is written 0; if one of the three conditions fails it is
// written 1.
void cWxPlayer::UpdateVideoBlank()
{
    cFpgaLcdControlReg* lcd = cFpgaLcdControlReg::GetInstance();
    if (lcd == nullptr)
        return;
    const SysInputType_e type = cHwmRequestState::Preset().GetVideoInputType();
    const bool videoType = type == SIT_SDI || type == SIT_ASI || type == SIT_TS_OVER_IP;
    // The mute parser keeps the front panel's "ShowVideo" as a hide flag.
    const bool showVideo = !cHwmRequestState::GetInstance()->mUserMutes.mbHideVideo;
    (void)lcd->WriteBit4(!(mbClockLocked && videoType && showVideo));
}

void cWxPlayer::ApplyMeterMutes()
{
    // The user mutes are handed over first; in the other order Apply would work with the mutes of
    // the previous pass.
    UpdateMeterMutes();
    if (cSpeakersMute* mutes = cSpeakersMute::GetInstance())
        mutes->Apply(cHwmRequestState::Preset());
}

void cWxPlayer::MuteAllOutputs()
{
    if (cSpeakersMute* mutes = cSpeakersMute::GetInstance())
        mutes->MuteAll();
}

void cWxPlayer::ApplyDolbyAutoMutes()
{
    if (cDolbyDetect* dolby = cDolbyDetect::GetInstance())
        (void)dolby->WriteAutoMutes(false); // a failed write is logged by the register layer
}

// Forgets the watched preamble source only. The flags mbZoomActive and mbZoomDecoderInput are left
// to the callers, which set them to suit a recall or a new zoom.
void cWxPlayer::ResetZoomState()
{
    miPreambleRegister = 0;
    muVideoLines = 0;
    miZoomSourcePair = -1;
    miLastPreamble = -1;
}

void cWxPlayer::RefreshMeterTables() { RoutePresetMeters(false, 0, true); }

// Bit 0 of the mask stands for probe 1: mask 0x5 clears tables 1 and 3, and mask 0 clears all the
// probe tables. Table 0 belongs to the unit's preset and is left alone, which is why the loop
// starts at 1.
void cWxPlayer::ClearProbeChannelTables(uint32_t probeMask)
{
    cFpgaMeters* meters = cFpgaMeters::GetInstance();
    if (meters == nullptr)
        return;
    for (int probe = 1; probe < cFpgaMeters::kPrograms; ++probe)
        if (probeMask == 0 || (probeMask & (1u << (probe - 1))) != 0)
            for (uint32_t& channel : meters->muSlotEnabled[probe])
                channel = 0;
}

void cWxPlayer::WriteIoMatrixStreamInfo(bool start)
{
    cJsonParseStreamInfo& info = cHwmRequestState::GetInstance()->mStreamInfo;
    info.miClusterId = 1;
    info.miMeterSet = 1;
    info.mbStart = start;
    info.miUserID = 0;
    // Milliseconds of the wall clock, modulo 2^32 (the field is 32 bits wide).
    uint64_t ns = 0;
    (void)plat::Clock().RealtimeNs(&ns); // 0 when the clock cannot be read
    // The value wraps to 0 about every 49.7 days: 4294967296 ms is stored as 0, 4294967297 ms as
    // 1.
    info.muCmdTS = static_cast<uint32_t>(ns / 1000000u);
    cHwmRequestState::GetInstance()->mbStreamInfo = true;
}

// --- preset machine ---

void cWxPlayer::ProcessPreset()
{
    // Events are looked at once per step, not between the states that run in the loop below.
    PresetEventCheck();
    // The loop ends because each state that returns true has moved on to another one. The longest
    // run goes from WX_PS_INIT through the health check, the recall and the post-recall actions to
    // WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED, which returns false.
    while (StepPreset()) {
    }
    LogPresetState();
    if (cSpeakersMute* mutes = cSpeakersMute::GetInstance())
        (void)mutes->UpdateHeadphones(); // whether the outputs changed does not matter here
}

void cWxPlayer::PresetEventCheck()
{
    // The range test depends on the order of the WX_PS_* values. States outside it, such as the
    // waits for system health, ignore requests, whose flags stay set until the machine is back in
    // range.
    if (miPresetState < WX_PS_WAIT_FOR_PRESET_RECALL || miPresetState > WX_PS_MONITOR_CLOCK)
        return;
    cHwmRequestState* rq = cHwmRequestState::GetInstance();
    // A new preset wins over mute and speaker requests. Those are served only beyond
    // WX_PS_WAIT_FOR_LOCK; before that they stay flagged, and a new preset drops them because its
    // recall applies mutes and loudness anyway.
    if (rq->mbNewPreset)
        miPresetState = WX_PS_WAIT_FOR_PRESET_RECALL;
    else if ((rq->mbMuteRequest || rq->mbSpeakerAssign) && miPresetState > WX_PS_WAIT_FOR_LOCK)
        miPresetState = WX_PS_PROCESS_MUTE_CMD;
    // Tested last so that it overrides the choices above. The request flags are not touched, so a
    // preset that arrives during a fault is recalled once the system is healthy again.
    if (!IsSystemOk())
        miPresetState = WX_PS_PRE_SYS_OK;
}

bool cWxPlayer::StepPreset()
{
    switch (miPresetState) {
    case WX_PS_INIT:
        miPresetCount = -1;
        mPresetTimer.Start();
        miPresetState = WX_PS_PRE_SYS_OK;
        return true;
    case WX_PS_PRE_SYS_OK:
    case WX_PS_WAIT_FOR_SYS_OK:
        // Recovery leads back to the recall state, so a preset already held is applied again in
        // full even when no new one has arrived.
        if (IsSystemOk()) {
            miPresetState = WX_PS_WAIT_FOR_PRESET_RECALL;
            return true;
        }
        miPresetState = WX_PS_WAIT_FOR_SYS_OK;
        return false;
    case WX_PS_WAIT_FOR_PRESET_RECALL:
        return StepPresetRecall();
    case WX_PS_POST_PRESET_RECALL:
        StepPostPresetRecall();
        miPresetState = WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED;
        return true;
    case WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED:
        // The lock is stored before the status is published, and the test below uses the value
        // just stored.
        SetClockLocked(IsClockLockedToRequest());
        PublishSignalAndDolbyStatus(UpdatePresetDolby());
        if (mbClockLocked)
            miPresetState = WX_PS_PROCESS_SDI_INDEXES;
        return false;
    case WX_PS_PROCESS_SDI_INDEXES:
        // The step has already routed everything; its result only decides whether the mutes can be
        // opened next or the lock has to be awaited.
        miPresetState = StepPresetSdiIndexes() ? WX_PS_SET_MUTE_UNMUTE : WX_PS_WAIT_FOR_LOCK;
        return false;
    case WX_PS_WAIT_FOR_LOCK:
        if (StepPresetWaitForLock())
            miPresetState = WX_PS_SET_MUTE_UNMUTE;
        return false;
    case WX_PS_PROCESS_MUTE_CMD:
        StepPresetMuteCmd();
        miPresetState = WX_PS_SET_MUTE_UNMUTE;
        return true;
    case WX_PS_SET_MUTE_UNMUTE:
        StepPresetSetMuteUnmute();
        miPresetState = WX_PS_MONITOR_CLOCK;
        return false;
    case WX_PS_MONITOR_CLOCK:
        StepPresetMonitorClock();
        return false;
    default:
        miPresetState = WX_PS_PRE_SYS_OK;
        return false;
    }
}

// Zoom, the unit's meter channels and the loudness set are reset only for a preset flagged as new.
// A repeated recall after a health fault skips that block and keeps an active zoom.
bool cWxPlayer::StepPresetRecall()
{
    cHwmRequestState* rq = cHwmRequestState::GetInstance();
    if (rq->mbNewPreset) {
        rq->mbNewPreset = false;
        rq->mbMuteRequest = false;
        rq->mbSpeakerAssign = false;
        if (cFpgaMeters* meters = cFpgaMeters::GetInstance())
            for (uint32_t& channel : meters->muSlotEnabled[0])
                channel = 0;
        mbZoomActive = false;
        mbZoomDecoderInput = false;
        ResetZoomState();
        SetLoudnessWaitForConf(0);
    }
    // A count of -1 means there is no preset to apply; the machine then stays in this state and
    // looks again at the next step.
    const int count = rq->mPreset.GetCount();
    if (count == -1)
        return false;
    miPresetCount = count;
    miPresetState = WX_PS_POST_PRESET_RECALL;
    return true;
}

void cWxPlayer::StepPostPresetRecall()
{
    // Lock state, mutes and blanking come before the input selection, so the switch-over is
    // neither heard nor seen. UpdateVideoBlank blanks here because the lock has just been set to
    // false.
    SetClockLocked(false);
    if (cDolbyDetect* dolby = cDolbyDetect::GetInstance())
        (void)dolby->ClearAutoMutes();
    MuteAllOutputs();
    UpdateVideoBlank();
    // With the old mask gone, a preset that has flagged Dolby pairs counts as changed at the next
    // UpdatePresetDolby and its status is published as such.
    muPaStatus = 0;
    ConfigureVideoInput();
    cFpgaLcdControlReg* lcd = cFpgaLcdControlReg::GetInstance();
    // An index of -1 means no SDI video input on this board; the selection in the logic is then
    // left as it was.
    if (lcd != nullptr && miVideoXpIndex != -1)
        (void)lcd->VidInputSelect(miVideoXpIndex);
    ApplySdiAudioMux();
    SelectSdiOutputs();
    SelectSfpSlot();
}

bool cWxPlayer::StepPresetSdiIndexes()
{
    ProcessPresetSdiIndexes();
    cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance();
    // The index is tested after ProcessPresetSdiIndexes has worked out the inputs; -1 means the
    // preset uses none.
    if (sdi != nullptr && miSdiIndex >= 0 && miSdiIndex < kSdiInputs)
        sdi->RequestInput(miSdiIndex);
    if (cHdmiHandler* hdmi = cHdmiHandler::GetInstance())
        hdmi->ClearStatus();
    // Full routing, with the DMA disabled first using value 1. The mutes and the loudness
    // programme follow because they build on the meters routed here.
    RoutePresetMeters(true, 1, true);
    ApplyMeterMutes();
    SetLoudnessProcessProgram(0);
    ApplySpeakerDelay();
    ApplyChannelDelays();
    // Read again after the routing, since the lock may have gone since the previous step.
    // ApplyMeterMutes may have opened outputs by then, so without a lock they are muted once more.
    const bool locked = IsClockLockedToRequest();
    if (locked) {
        UpdateVideoBlank();
        PublishSignalAndDolbyStatus(UpdatePresetDolby());
        if (mbZoomDecoderInput)
            SelectZoomDecoderInput();
    } else {
        MuteAllOutputs();
    }
    PublishDispMtrs2FpgaMtrs();
    return locked;
}

// Repeats the mute at each step without a lock. It does not open the outputs itself: a true result
// leads to WX_PS_SET_MUTE_UNMUTE, which does.
bool cWxPlayer::StepPresetWaitForLock()
{
    const bool locked = IsClockLockedToRequest();
    SetClockLocked(locked);
    if (!locked)
        MuteAllOutputs();
    PublishSignalAndDolbyStatus(UpdatePresetDolby());
    if (locked && mbZoomDecoderInput)
        SelectZoomDecoderInput();
    return locked;
}

void cWxPlayer::StepPresetMuteCmd()
{
    cHwmRequestState* rq = cHwmRequestState::GetInstance();
    // Taken before the flags are cleared, so one table refresh serves both kinds of request.
    // During a zoom the tables hold the zoom's channels and must not be overwritten with the
    // preset's.
    const bool request = rq->mbMuteRequest || rq->mbSpeakerAssign;
    rq->mbMuteRequest = false;
    if (request && !IsZooming())
        RefreshMeterTables(); // once for both requests
    if (rq->mbSpeakerAssign) {
        // The set keeps its cluster: only the programme is processed again.
        SetLoudnessProcessProgramKeepCluster(0);
        rq->mbSpeakerAssign = false;
    }
}

void cWxPlayer::StepPresetSetMuteUnmute()
{
    ApplyMeterMutes();
    if (!IsZooming())
        ApplyDolbyAutoMutes();
    // Holds back the zoom steps of WX_PS_MONITOR_CLOCK: 1000 ms is about ten steps of 100 ms.
    mPresetTimer.StartWithTimeout(uint32_t(miRestartDelayMs));
}

void cWxPlayer::StepPresetMonitorClock()
{
    // Called once and kept, because the call stores the new masks; a second call in the same step
    // would report no change.
    const bool changed = UpdatePresetDolby();
    if (changed && !mbZoomActive) {
        ApplyMeterMutes();
        ApplyDolbyAutoMutes();
    }
    const bool locked = IsClockLockedToRequest();
    if (locked) {
        // mbClockLocked still holds the previous step's state here, so the mutes are applied or
        // closed only when the lock changes. SetClockLocked has to stay after this test.
        if (!mbClockLocked)
            ApplyMeterMutes();
        SetClockLocked(true);
    } else {
        if (mbClockLocked)
            MuteAllOutputs();
        SetClockLocked(false);
    }
    PublishSignalAndDolbyStatus(changed);
    cHwmRequestState* rq = cHwmRequestState::GetInstance();
    // Zoom requests are taken only in this state. The outputs are muted and the old zoom state is
    // reset before the new pair is selected, and mbZoomActive is raised last. A pair zoom replaces
    // a zoom on the decoder input.
    if (rq->mbZoomPairRequest) {
        const int pair = rq->mDolbyZoom.miPair;
        rq->mbZoomPairRequest = false;
        mbZoomActive = false;
        MuteAllOutputs();
        if (cDolbyDetect* dolby = cDolbyDetect::GetInstance())
            (void)dolby->ClearAutoMutes();
        ResetZoomState();
        SelectZoomPair(pair);
        mbZoomDecoderInput = false;
        mbDecoderReadPcm = false;
        mbZoomActive = true;
    }
    if (rq->mbSwitchVideo) {
        rq->mbSwitchVideo = false;
        UpdateVideoBlank();
    }
    // A Dolby change also goes through the lock wait, even with a steady clock. The next step
    // finds the lock, and the one after it applies the mutes again, so the outputs stay muted for
    // about 200 ms.
    if (changed || !locked) {
        MuteAllOutputs();
        if (IsZooming()) {
            ProcessDolbyZoom(true);
            mPresetTimer.StartWithTimeout(uint32_t(miRestartDelayMs));
        }
        miPresetState = WX_PS_WAIT_FOR_LOCK;
    } else if (IsZooming() && mPresetTimer.IsExpired()) {
        // Reached only with the lock held, unchanged Dolby masks and the restart delay over.
        ProcessDolbyZoom(false);
    }
}

// Compares the state at the end of the step with the last one logged, so states passed through
// within one step do not appear. A run from the health check to the clock wait gives a single
// line.
void cWxPlayer::LogPresetState()
{
    if (miPresetState == miPresetStateLogged)
        return;
    cSysAudioClock* clock = cSysAudioClock::GetInstance();
    cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance();
    SITE_DEBUG("WXPLAY::Preset %s -> %s Preset counts %d Sys Okay %d, Dolby decoder %d, IsNewMsg %d Is Lock "
               "%d/%d cpi %d, vcpi %d osfp %d...",
               PresetStateName(miPresetStateLogged), PresetStateName(miPresetState), miPresetCount,
               int(IsSystemOk()), int(cJsonParseSysStatus::IsDolbyDecoderDetected()), 0, int(mbClockLocked),
               sdi != nullptr ? int(sdi->IsLastReadOk()) : 0, clock != nullptr ? clock->GetCrossPointIndex() : -1,
               sdi != nullptr ? sdi->GetRequestedInput() : -1, miClockSfpCage);
    miPresetStateLogged = miPresetState;
}

// --- input-matrix machine ---

void cWxPlayer::ProcessIoMatrix()
{
    IoMatrixEventCheck();
    while (StepIoMatrix()) {
    }
    LogIoMatrixState();
}

// Same precedence as in the preset machine: a new matrix restarts the recall, and a health fault
// overrides it. The new-matrix flag is cleared later, in StepIoMatrixNew.
void cWxPlayer::IoMatrixEventCheck()
{
    if (miIoMatrixState < MX_PS_WAIT_FOR_NEW_IO_MATRIX || miIoMatrixState > MX_PS_MONITOR_CLOCK)
        return;
    cIoMatrix* matrix = cIoMatrix::GetInstance();
    if (matrix != nullptr && matrix->mbNewIoMatrix)
        miIoMatrixState = MX_PS_WAIT_FOR_NEW_IO_MATRIX;
    if (!IsSystemOk())
        miIoMatrixState = MX_PS_PRE_SYS_OK;
}

bool cWxPlayer::StepIoMatrix()
{
    switch (miIoMatrixState) {
    case MX_PS_INIT:
    case MX_PS_PRE_SYS_OK:
    case MX_PS_WAIT_FOR_SYS_OK:
        if (IsSystemOk()) {
            miIoMatrixState = MX_PS_WAIT_FOR_NEW_IO_MATRIX;
            return true;
        }
        miIoMatrixState = MX_PS_WAIT_FOR_SYS_OK;
        return false;
    case MX_PS_WAIT_FOR_NEW_IO_MATRIX:
        return StepIoMatrixNew();
    case MX_PS_POST_IO_MATRIX_RECALL:
        StepIoMatrixPostRecall();
        miIoMatrixState = MX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED;
        return true;
    case MX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED:
        PublishIoMatrixDolbyDetection(UpdateIoMatrixDolby(), false);
        // Reads the lock directly and does not call SetClockLocked; the stored lock state belongs
        // to the preset machine.
        if (IsClockLockedToRequest())
            miIoMatrixState = MX_PS_PROCESS_SDI_INDEXES;
        return false;
    case MX_PS_PROCESS_SDI_INDEXES:
        miIoMatrixState = StepIoMatrixSdiIndexes() ? MX_PS_MONITOR_CLOCK : MX_PS_WAIT_FOR_LOCK;
        return false;
    case MX_PS_WAIT_FOR_LOCK: {
        const bool locked = IsClockLockedToRequest();
        // Forces one full publication at the moment the lock is found; the monitoring state then
        // calls the same method without force.
        if (locked)
            PublishProbeSdiStatuses(true);
        PublishIoMatrixDolbyDetection(UpdateIoMatrixDolby(), false);
        if (locked)
            miIoMatrixState = MX_PS_MONITOR_CLOCK;
        return false;
    }
    case MX_PS_MONITOR_CLOCK: {
        PublishProbeSdiStatuses(false);
        const bool changed = UpdateIoMatrixDolby();
        PublishIoMatrixDolbyDetection(changed, false);
        // The timer is looked at only in steps without a change, and a change does not restart it.
        // A change 1 s after a republication is published at once, and the periodic one still
        // follows at 5 s.
        if (!changed && mIoMatrixTimer.IsExpired()) {
            mIoMatrixTimer.StartWithTimeout(kIoMatrixRepublishMs);
            PublishIoMatrixDolbyDetection(true, true);
        }
        if (!IsClockLockedToRequest())
            miIoMatrixState = MX_PS_WAIT_FOR_LOCK;
        return false;
    }
    default:
        miIoMatrixState = MX_PS_PRE_SYS_OK;
        return false;
    }
}

bool cWxPlayer::StepIoMatrixNew()
{
    // Cleared so that flagged pairs of the new matrix count as a change.
    muIomxPaStatus = 0;
    cIoMatrix* matrix = cIoMatrix::GetInstance();
    if (matrix == nullptr)
        return false;
    matrix->mbNewIoMatrix = false;
    // A count of -1 means no matrix is present; the new-matrix flag has been consumed all the same
    // and the state stays as it is.
    if (matrix->miIoMatrixCount == -1)
        return false;
    miIomxCount = matrix->miIoMatrixCount;
    (void)UpdateIoMatrixDolby(); // published below whether it changed or not
    PublishIoMatrixDolbyDetection(true, false);
    mIoMatrixTimer.StartWithTimeout(kIoMatrixRepublishMs);
    miIoMatrixState = MX_PS_POST_IO_MATRIX_RECALL;
    return true;
}

void cWxPlayer::StepIoMatrixPostRecall()
{
    cIoMatrix* matrix = cIoMatrix::GetInstance();
    // Without a matrix object the mask is 0, which clears the tables of all probes.
    ClearProbeChannelTables(matrix != nullptr ? matrix->miProbeMask : 0);
    if (IsAnalysisCard()) {
        // The record is written as stopped before the card's inputs are reconfigured.
        // StepIoMatrixSdiIndexes writes it as started when it finds the clock locked.
        WriteIoMatrixStreamInfo(false);
        muIomxProbeSdiMask = 0;
        for (int32_t& meter : miFirstMeter)
            meter = 0;
        ConfigureIoMatrixVideoInput();
    }
    SelectSdiOutputs();
}

bool cWxPlayer::StepIoMatrixSdiIndexes()
{
    ProcessIoMatrixSdiIndexes();
    // With the last argument false the DMA is not disabled first. This pass routes the unit's
    // meters as well, which is why the preset's mutes are applied again after it.
    RoutePresetMeters(true, 0, false);
    ApplyMeterMutes();
    SelectSfpSlotIoMatrix();
    const bool locked = IsClockLockedToRequest();
    if (locked) {
        if (IsAnalysisCard())
            WriteIoMatrixStreamInfo(true);
        cHwmRequestState::GetInstance()->mbStreamInfo = true;
    }
    PublishIoMatrixDolbyDetection(UpdateIoMatrixDolby(), false);
    PublishDispMtrs2FpgaMtrs();
    return locked;
}

// Like LogPresetState, one line per step at most. The lock value shown is the preset machine's, as
// this machine keeps none.
void cWxPlayer::LogIoMatrixState()
{
    if (miIoMatrixState == miIoMatrixStateLogged)
        return;
    cSysAudioClock* clock = cSysAudioClock::GetInstance();
    cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance();
    cIoMatrix* matrix = cIoMatrix::GetInstance();
    SITE_DEBUG("WXPLAY::IOMX(0x%x)  %s -> %s IOMX counts %d Sys Okay %d, Dolby decoder %d, IsNewMsg %d Is Lock "
               "%d/%d cpi %d, vcpi %d...",
               matrix != nullptr ? unsigned(matrix->miProbeMask) : 0u, IoMatrixStateName(miIoMatrixStateLogged),
               IoMatrixStateName(miIoMatrixState), miIomxCount, int(IsSystemOk()),
               int(cJsonParseSysStatus::IsDolbyDecoderDetected()), 0, int(mbClockLocked),
               sdi != nullptr ? int(sdi->IsLastReadOk()) : 0, clock != nullptr ? clock->GetCrossPointIndex() : -1,
               sdi != nullptr ? sdi->GetRequestedInput() : -1);
    miIoMatrixStateLogged = miIoMatrixState;
}

// --- other steps ---

void cWxPlayer::PublishGlblSrcStatus()
{
    cFpgaMisc* misc = cFpgaMisc::GetInstance();
    int value = 0;
    // A failed read leaves the timer and the last status alone, so the next good read is judged
    // against the last published one.
    if (misc == nullptr || misc->ReadGlblSrcStatus(&value) != 0)
        return; // a failed read is logged by the register layer
    const uint32_t status = static_cast<uint32_t>(value);
    const bool due = mGlblSrcTimer.IsExpired();
    // The whole register is compared although only bits 8 to 11 are sent: a change from 0x0A00 to
    // 0x0A01 publishes 10 again at once.
    if (!due && status == muGlblSrcStatus)
        return;
    mGlblSrcTimer.StartWithTimeout(kGlblSrcRepeatMs);
    muGlblSrcStatus = status;
    char text[48];
    // The masked value is at most 15, so with the key "Status" the text takes 15 characters and
    // fits the buffer.
    std::snprintf(text, sizeof text, "{\"%s\" : %u}", mqcardstatus::kStatus, (status >> 8) & 0xFu);
    (void)cStateSink::Current().Publish(mqnames::kTopicGlblSrcStatus, text); // no socket yet: dropped
}

void cWxPlayer::ProcessSdiSignal()
{
    if (cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance())
        sdi->Process();
}

} // namespace rackd
