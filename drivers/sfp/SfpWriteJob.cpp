/*
 * Runs the write job of one cage as a state machine that moves a little on each Step call. A
 * request picks the first state; from there a job asks for a page, waits until it is loaded,
 * parses it, and lets a page writer send the changed block and read the page back. IP and firmware
 * jobs report status to their requester, while flow jobs walk through the PTP, video, audio and
 * decoder pages and end by publishing the cage record. All jobs share one state variable, so a
 * flow request made during a job is parked and started when that job ends. The cage supplies the
 * page switch, the devices and the parsed records that the comparisons use.
 */
#include "SfpWriteJob.h"

#include "I2cDevice.h"
#include "NetworkUtils.h"
#include "Sfp.h"
#include "SfpLog.h"
#include "SfpPageLayout.h"
#include "SfpPageParser.h"
#include "SfpTexts.h"
#include "SfpWriteBlocks.h"

#include <cstdio>
#include <cstring>

using namespace sfpwrite;

namespace {

// IP settings and firmware loads are reported done only once the page read
// back shows them.
const SfpPageWriteKind_s kIpKind{true, true, true, "Unable to write IPConfigReg.\\n", nullptr};
const SfpPageWriteKind_s kProgramKind{true, true, true, "Unable to write Data.\\n",
                                      "Firmware Load bWriteRequired = "};
const SfpPageWriteKind_s kPtpKind{true, false, false, "Unable to write PtpConfigReg.\\n",
                                  "UpdatePageForRefClk bWriteRequired = "};
const SfpPageWriteKind_s kVideoKind{false, false, false, "Unable to write VidFlowConfigReg.\\n",
                                    "UpdatePageForVidFlow bWriteRequired = "};
const SfpPageWriteKind_s kAudioKind{false, false, false, "Unable to write AudFlowConfigReg.\\n",
                                    "UpdatePageForAudFlow bWriteRequired = "};
const SfpPageWriteKind_s kDecoderKind{false, false, false, "Unable to write DecOutputReg.\\n",
                                      "UpdatePageForNewDecoderConfig bWriteRequired = "};

// The request's texts, terminated.
IpSet_s Terminated(const IpSet_s& in)
{
    // The incoming texts may fill their fields without a terminator, while strcmp in SameIp and
    // the %s log lines need one, so the rest of the job works on this copy.
    IpSet_s out;
    SfpZero(out);
    SfpSetText(out.IpAddress, in.IpAddress);
    SfpSetText(out.Netmask, in.Netmask);
    SfpSetText(out.Gateway, in.Gateway);
    SfpSetText(out.Dns, in.Dns);
    out.IsDHCP = in.IsDHCP;
    return out;
}

// Address, netmask and gateway a module can be given (a DHCP request
// carries none).
bool ValidStaticIp(const IpSet_s& s)
{
    return IpAddrIsValid(s.IpAddress) && NetmaskIsValid(s.Netmask) &&
           IpAddrAndMaskAreValid(s.IpAddress, s.Netmask, false) &&
           GatewayIsValid(s.IpAddress, s.Netmask, s.Gateway, false);
}

bool SameIp(const IpSet_s& a, const IpSet_s& b)
{
    return a.IsDHCP == b.IsDHCP && std::strcmp(a.IpAddress, b.IpAddress) == 0 &&
           std::strcmp(a.Netmask, b.Netmask) == 0 && std::strcmp(a.Gateway, b.Gateway) == 0 &&
           std::strcmp(a.Dns, b.Dns) == 0;
}

} // namespace

// These records have no initialisers in the class and can be read before a request fills them: the
// first IP request is compared with mDesiredIp, and a flow job compares mPtp even if
// SetPtpSettings was never called. The cage is held by reference and has to outlive the job.
cSfpWriteJob::cSfpWriteJob(cSfp& cage) : mCage(cage)
{
    SfpZero(mDesiredIp);
    SfpZero(mScratchIp);
    SfpZero(mPtp);
    SfpZero(mVideo);
    SfpZero(mAudio);
    SfpZero(mDecoder);
    SfpZero(mPendingVideo);
    SfpZero(mPendingAudio);
}

// The record carries mllRequestTs, so the stamp has to be set before a status is reported.
void cSfpWriteJob::Report(uint8_t status)
{
    if (mCage.mpWriteStatus != nullptr)
        mCage.mpWriteStatus(SfpWriteStatus_s{mllRequestTs, status}, mCage.mpWriteStatusUser);
}

void cSfpWriteJob::Go(int state)
{
    if (state == miState)
        return;
    const int old = miState;
    // Taken before the state changes, because IsStatusJob looks at miState. A job that moves from
    // its write state to SFP_WRITE_PUBLISH must still count as a status job here, or its requester
    // would not get the OK.
    const bool statusJob = IsStatusJob();
    miState = state;
    cSfp::PrintWriteStateChange(mCage, state, old);
    // A move back to idle is not reported here: End sends the final status itself, and a second
    // record would contradict it.
    if (statusJob && state != SFP_WRITE_WAITING_FOR_CMD)
        Report(state == SFP_WRITE_PUBLISH ? SFP_STATUS_OK : SFP_STATUS_IN_PROGRESS);
}

// Ends an IP or firmware job with its final status, without publishing.
void cSfpWriteJob::End(uint8_t status)
{
    Go(SFP_WRITE_WAITING_FOR_CMD);
    Report(status);
}

void cSfpWriteJob::RequestIpSettings(const IpSet_s& settings, int64_t requestTs)
{
    SFP_LOG_AS_CAGE;
    const SfpCageInfo_s& info = mCage.mInfo;
    const int64_t runningTs = mllRequestTs;
    // The new stamp is set before the checks so that a refusal is reported under the request it
    // answers.
    mllRequestTs = requestTs;
    const IpSet_s want = Terminated(settings);
    uint8_t status = SFP_STATUS_IN_PROGRESS;
    if (!info.present || !info.hw.swDefined) {
        status = SFP_STATUS_INVALID_SFP;
    } else if (miState != SFP_WRITE_WAITING_FOR_CMD) {
        SFP_ERROR_LIMITED("New command received when mWriteState = %s.\\n", WriteStateName(miState));
        status = SFP_STATUS_BUSY;
    } else if (!want.IsDHCP && !ValidStaticIp(want)) {
        SFP_ERROR_LIMITED("Invalid IP settings for %s: %s/%s via %s", mCage.Name(), want.IpAddress, want.Netmask,
                  want.Gateway);
        status = SFP_STATUS_INVALID_PARAMS;
    } else if (SameIp(want, mDesiredIp)) {
        // The same settings as last time are answered OK without starting a job. This is tested
        // last, so a missing module or a running job is still reported as such.
        status = SFP_STATUS_OK;
    }
    Report(status);
    if (status != SFP_STATUS_IN_PROGRESS) {
        if (status == SFP_STATUS_BUSY)
            mllRequestTs = runningTs; // the running job keeps reporting under its own stamp
        return;
    }
    // Kept until the page is read back: ApplyIp builds the block from it and IpReload checks the
    // module against it.
    mDesiredIp = want;
    Go(SFP_WRITE_IP_INFO);
}

void cSfpWriteJob::RequestFirmwareLoad(int elementIndex, bool makeDefault, int64_t requestTs)
{
    SFP_LOG_AS_CAGE;
    const SfpCageInfo_s& info = mCage.mInfo;
    const int64_t runningTs = mllRequestTs;
    mllRequestTs = requestTs;
    uint8_t status = SFP_STATUS_IN_PROGRESS;
    if (!info.present || !info.hw.swDefined) {
        status = SFP_STATUS_INVALID_SFP;
    } else if (miState != SFP_WRITE_WAITING_FOR_CMD) {
        SFP_ERROR_LIMITED("New command received when mWriteState = %s.\\n", WriteStateName(miState));
        status = SFP_STATUS_BUSY;
    } else if (elementIndex < 0 || elementIndex >= kSfpPersonalities) {
        status = SFP_STATUS_INVALID_PARAMS;
    }
    Report(status);
    if (status != SFP_STATUS_IN_PROGRESS) {
        if (status == SFP_STATUS_BUSY)
            mllRequestTs = runningTs;
        return;
    }
    muFirmwareIndex = uint8_t(elementIndex);
    mbMakeDefault = makeDefault;
    Go(SFP_WRITE_LOAD_FIRMWARE);
}

// The request goes into the pending copies first, even when idle, because a running flow job still
// builds its blocks from mVideo and mAudio and must not see them change halfway.
void cSfpWriteJob::RequestFlowConfig(const SfpVideoFlowReq_t& video, const SfpAudioFlowReq_t audio[kSfpAudioFlows])
{
    SfpCopy(mPendingVideo, video);
    for (int n = 0; n < kSfpAudioFlows; ++n)
        SfpCopy(mPendingAudio[n], audio[n]);
    mbFlowPending = true;
    if (miState == SFP_WRITE_WAITING_FOR_CMD)
        StartFlowJob();
}

void cSfpWriteJob::StartFlowJob()
{
    SFP_LOG_AS_CAGE;
    // Cleared before the capability check, so a request for a cage that cannot carry flows is
    // dropped and not tried again on each step.
    mbFlowPending = false;
    if (!mCage.IsFlowCapable())
        return;
    SfpCopy(mVideo, mPendingVideo);
    SfpCopy(mAudio, mPendingAudio);
    // The plan is made from the records last parsed from the module; the null page makes
    // ApplyVideo and ApplyAudio compare without writing. The blocks themselves are compared again
    // later, once the page has been read afresh.
    mbPtpChange = PtpChanged(mPtp, mCage.mRefClk.mRecord);
    mbVideoChange = ApplyVideo(mVideo, mCage.mVideo.mRecord, nullptr);
    for (int n = 0; n < kSfpAudioFlows; ++n)
        mbAudioChange[n] = ApplyAudio(mAudio[n], mCage.mAudio.mRecords[n], nullptr);
    DesiredDecoder(mVideo, mAudio, &mDecoder);
    // This flag matters when neither video nor audio changes, since AfterFlowWrite goes on to the
    // decoder page after a successful flow write anyway.
    mbDecoderChange = !mbVideoChange && DecoderChanged(mDecoder, mCage.mDecoder.mRecord);
    int first = SFP_WRITE_WAITING_FOR_CMD;
    if (mbPtpChange)
        first = SFP_WRITE_PTP_SETTINGS;
    else if (mbVideoChange)
        first = SFP_WRITE_LOAD_FLOW;
    else if (NextAudioState(0) >= 0)
        first = NextAudioState(0);
    else if (mbDecoderChange)
        first = SFP_SWITCH_TO_DECOUTPUT_PAGE;
    SFP_INFO("[%s] bPtpChange = %d VidChange = %d Aud[] = [%d,%d,%d,%d] mWriteState = %s", mCage.Name(),
             mbPtpChange, mbVideoChange, mbAudioChange[0], mbAudioChange[1], mbAudioChange[2], mbAudioChange[3],
             WriteStateName(first));
    // With nothing to change, first is still the idle state. Both callers start from idle, so Go
    // returns at once and nothing is published.
    Go(first);
}

// Each audio flow owns three consecutive states: switch page, wait, write. Flow 2 therefore starts
// at SFP_SWITCH_TO_AUDFLOW0 + 6. The result is -1 when no flow from fromFlow on is marked.
int cSfpWriteJob::NextAudioState(int fromFlow) const
{
    for (int n = fromFlow; n < kSfpAudioFlows; ++n)
        if (mbAudioChange[n])
            return SFP_SWITCH_TO_AUDFLOW0 + 3 * n;
    return -1;
}

// Builds a block from a copy of the page with apply's changes.
template <class Apply>
cSfpPageWriter::BuildBlock CopyApply(uint8_t start, uint8_t len, Apply apply)
{
    // The changes go into a local copy, so the image the writer passes in stays as it was read.
    // Everything is captured by value, which lets the builder outlive this call, but an apply that
    // holds this still needs the job to exist. The block is filled even when the answer is that no
    // write is needed.
    return [=](const uint8_t* page, SfpRegBlock* block) {
        uint8_t copy[256];
        std::memcpy(copy, page, sizeof copy);
        const bool needed = apply(copy);
        MakeBlock(copy, start, len, block);
        return needed;
    };
}

// Called once per step while the write state lasts. A result of 0 leaves the job state alone, so
// the next step comes back here with the same writer.
int cSfpWriteJob::RunWriter(int writer, const SfpPageWriteKind_s& kind, const cSfpPageWriter::BuildBlock& build,
                            const cSfpPageWriter::Reload& reload, const char* what, uint8_t page)
{
    SFP_LOG_AS_CAGE;
    cSfpPageWriter& w = mWriters[writer];
    if (w.Step(mCage, mCage.mpDeviceB.get(), mCage.mPageSwitch, kind, build, reload) != 0) {
        SFP_ERROR("%s Write Failed for %s:%d.", what, mCage.Name(), page);
        return -1;
    }
    return w.Done() ? 1 : 0;
}

void cSfpWriteJob::Abort()
{
    // Reported before miState is reset, as the test depends on it. The state is then set directly
    // and not through Go, which would log the change as a normal transition.
    if (IsStatusJob())
        Report(SFP_STATUS_NOT_READY);
    miState = SFP_WRITE_WAITING_FOR_CMD;
    for (cSfpPageWriter& w : mWriters)
        w.Finish();
    SfpZero(mVideo);
    SfpZero(mAudio);
    // With the desired address forgotten, the same IP request made for the next module starts a
    // job instead of being answered OK as a repeat.
    SfpZero(mDesiredIp);
    mbPtpChange = mbVideoChange = mbDecoderChange = mbFlowPending = false;
    for (bool& f : mbAudioChange)
        f = false;
}

void cSfpWriteJob::Step()
{
    SFP_LOG_AS_CAGE;
    if (miState == SFP_WRITE_WAITING_FOR_CMD)
        return;
    const SfpCageInfo_s& info = mCage.mInfo;
    if (!info.present || !info.hw.swDefined) {
        Abort(); // the read cycle lost the module: nothing left to write to
        return;
    }
    // The fresh probe is compared with the presence the read cycle recorded. On a mismatch the
    // step ends here, before StepState can start or continue a page access based on outdated
    // information.
    const int present = mCage.mpDeviceA->Probe();
    mCage.SetModuleStateVitals();
    if (present != info.present) {
        SFP_ERROR("(%s) SFP State changed while WriteState = %d", mCage.Name(), miState);
        mCage.ClearFlowState();
        return;
    }
    mCage.ReviveDiagArea();
    StepState();
    // A parked flow request starts in the same step in which the previous job reached idle. Abort
    // clears the flag, so a request parked before the module was lost does not start here.
    if (miState == SFP_WRITE_WAITING_FOR_CMD && mbFlowPending)
        StartFlowJob();
}

void cSfpWriteJob::StepState()
{
    switch (miState) {
    case SFP_WRITE_IP_INFO:
        SfpZero(mScratchIp);
        SwitchTo(SFP_PAGE_CONTROLLER, SFP_WRITE_WAIT_CONTROLLER_PAGE_SWITCH);
        break;
    case SFP_WRITE_WAIT_CONTROLLER_PAGE_SWITCH: StepIpPageSwitch(); break;
    case SFP_WRITE_DECIDE_TO_WRITE_IP: StepIpWrite(); break;
    case SFP_WRITE_LOAD_FIRMWARE: SwitchTo(SFP_PAGE_PROGRAM, SFP_WRITE_WAIT_PROGRAM_PAGE_SWITCH); break;
    case SFP_WRITE_WAIT_PROGRAM_PAGE_SWITCH: StepProgramPageSwitch(); break;
    case SFP_WRITE_PROGRAM_PAGE: StepProgramWrite(); break;
    case SFP_WRITE_PTP_SETTINGS: SwitchTo(SFP_PAGE_REFCLK, SFP_WRITE_WAIT_REFCLK_PAGE_SWITCH); break;
    case SFP_WRITE_WAIT_REFCLK_PAGE_SWITCH:
        // The PTP page uses the same writer as the IP and program pages. That works because one
        // job runs at a time and the writer is begun anew for each page.
        WaitThenWrite(SFP_PAGE_REFCLK, SFP_WRITE_REFCLK_PAGE, kProgramWriter,
                      [this](const uint8_t* page) { (void)mCage.mRefClk.ParseRefClkFlowPage(page); });
        break;
    case SFP_WRITE_REFCLK_PAGE: StepPtpWrite(); break;
    case SFP_WRITE_LOAD_FLOW: StepLoadFlow(); break;
    case SFP_WRITE_WAIT_VIDFLOW_PAGE_SWITCH:
        WaitThenWrite(SFP_PAGE_VIDFLOW, SFP_WRITE_VIDFLOW, kVideoWriter,
                      [this](const uint8_t* page) { (void)mCage.mVideo.ParseVidFlowPage(page); });
        break;
    case SFP_WRITE_VIDFLOW: StepVideoWrite(); break;
    case SFP_SWITCH_TO_DECOUTPUT_PAGE: SwitchTo(SFP_PAGE_DECOUTPUT, SFP_WAIT_FOR_DECOUTPUT_PAGE); break;
    case SFP_WAIT_FOR_DECOUTPUT_PAGE:
        WaitThenWrite(SFP_PAGE_DECOUTPUT, SFP_WRITE_DECOUTPUT, kDecoderWriter,
                      [this](const uint8_t* page) { (void)mCage.mDecoder.ParseDecoderConfigPage(page); });
        break;
    case SFP_WRITE_DECOUTPUT: StepDecoderWrite(); break;
    case SFP_WRITE_PUBLISH:
        // The record is published before the job goes idle, so a parked flow request cannot start
        // ahead of it.
        if (mCage.mpPublish != nullptr)
            mCage.mpPublish(mCage.mInfo, 0, mCage.mpPublishUser);
        Go(SFP_WRITE_WAITING_FOR_CMD);
        break;
    default:
        if (miState >= SFP_SWITCH_TO_AUDFLOW0 && miState <= SFP_WRITE_AUDFLOW3)
            StepAudio(miState);
        else
            Abort();
        break;
    }
}

// The page change is just started here; next must be a state that calls WaitForPage, since that is
// where the switch is driven on and its outcome read.
void cSfpWriteJob::SwitchTo(uint8_t page, int next)
{
    mCage.StartPageChange(page == SFP_PAGE_CONTROLLER ? 30000 : 10000, page);
    Go(next);
}

// An rc of 0 means the writer is still busy and the state stays. On success the move to
// SFP_WRITE_PUBLISH also sends the OK, through Go.
void cSfpWriteJob::AfterStatusWrite(int rc)
{
    if (rc < 0)
        End(SFP_STATUS_PAGE_ERROR);
    else if (rc > 0)
        Go(SFP_WRITE_PUBLISH);
}

void cSfpWriteJob::AfterFlowWrite(int rc, int fromFlow)
{
    // A failure skips the remaining flows and the decoder page. Audio flags still set at that
    // point do no harm, because StartFlowJob works them all out again for the next job.
    if (rc < 0) {
        Go(SFP_WRITE_PUBLISH);
    } else if (rc > 0) {
        const int next = NextAudioState(fromFlow);
        Go(next >= 0 ? next : SFP_SWITCH_TO_DECOUTPUT_PAGE);
    }
}

// Called on each step of a wait state. While the switch is neither successful nor failed, nothing
// changes and the next step asks again.
template <class F> void cSfpWriteJob::WaitForPage(uint8_t page, int next, F onLoaded)
{
    SFP_LOG_AS_CAGE;
    mCage.UpdatePageSwitch();
    if (mCage.PageState() == SFP_PC_SUCCESS) {
        // A false result means onLoaded has already chosen the next state, for example by ending
        // the job; moving on to next would undo that.
        if (onLoaded(mCage.mPageSwitch.Image()))
            Go(next);
    } else if (mCage.PageState() == SFP_PC_ERROR) {
        SFP_ERROR("PageSwitch Failed for %s:%d.", mCage.Name(), page);
        if (IsStatusJob())
            End(SFP_STATUS_PAGE_ERROR);
        else
            Go(SFP_WRITE_PUBLISH);
    }
}

template <class Parse> void cSfpWriteJob::WaitThenWrite(uint8_t page, int next, int writer, Parse parse)
{
    WaitForPage(page, next, [this, writer, parse](const uint8_t* image) {
        // Parsing comes before the writer begins, so that the record Apply compares with describes
        // the page just loaded and not an older read.
        parse(image);
        mWriters[writer].Begin();
        return true;
    });
}

void cSfpWriteJob::StepIpPageSwitch()
{
    WaitForPage(SFP_PAGE_CONTROLLER, SFP_WRITE_DECIDE_TO_WRITE_IP, [this](const uint8_t* page) {
        // mScratchIp is the state ApplyIp compares with. If it cannot be parsed there is no basis
        // for a block, so the job ends with a page error before the writer is begun.
        if (ParseIpStatus(&mScratchIp, page) != 0) {
            End(SFP_STATUS_PAGE_ERROR);
            return false;
        }
        mWriters[kProgramWriter].Begin();
        return true;
    });
}

// The block is built from the wanted settings and the status parsed at the page switch; IpReload
// then judges the page read back.
void cSfpWriteJob::StepIpWrite()
{
    const int rc = RunWriter(
        kProgramWriter, kIpKind,
        CopyApply(kIpBlockStart, kIpBlockLen, [this](uint8_t* page) { return ApplyIp(mDesiredIp, mScratchIp, page); }),
        [this](const uint8_t* page) { return IpReload(page); }, "IP", SFP_PAGE_CONTROLLER);
    AfterStatusWrite(rc);
}

// Turns the addresses the module now reports into text and compares them with the request. For
// DHCP just the mode has to match, and it is taken from dhcpSuccess, so a module without a
// successful lease does not pass.
bool cSfpWriteJob::IpReload(const uint8_t* page)
{
    SFP_LOG_AS_CAGE;
    (void)ParseControllerPage(&mCage.mInfo, page, mCage.mConfig);
    const IpStatusBinary_s& now = mCage.mInfo.ipStatus;
    IpSet_s got;
    SfpZero(got);
    CreateIpStringFromBytes(got.IpAddress, now.ip);
    CreateIpStringFromBytes(got.Netmask, now.netmask);
    CreateIpStringFromBytes(got.Gateway, now.gateway);
    got.IsDHCP = now.dhcpSuccess != 0;
    bool same = got.IsDHCP == mDesiredIp.IsDHCP;
    if (!mDesiredIp.IsDHCP) // a DHCP lease is whatever the server gave
        same = same && SameIp(got, mDesiredIp);
    if (!same) {
        SFP_ERROR("IPAddress = %s Desired = %s", got.IpAddress, mDesiredIp.IpAddress);
        SFP_ERROR("Netmask = %s Desired = %s", got.Netmask, mDesiredIp.Netmask);
        SFP_ERROR("Gatway = %s Desired = %s", got.Gateway, mDesiredIp.Gateway);
        SFP_ERROR("DNS = %s Desired = %s", got.Dns, mDesiredIp.Dns);
        SFP_ERROR("DHCP = %d Desired = %d", got.IsDHCP, mDesiredIp.IsDHCP);
    }
    // The reported settings replace the wanted ones, so later requests are measured against what
    // the module really has. After a mismatch, repeating the same request starts a new job and is
    // not answered as already done.
    mDesiredIp = got;
    return same;
}

void cSfpWriteJob::StepProgramPageSwitch()
{
    WaitForPage(SFP_PAGE_PROGRAM, SFP_WRITE_PROGRAM_PAGE, [this](const uint8_t* page) {
        muActiveIndex = page[sfppage::kCurPersIndex];
        muDefaultIndex = page[sfppage::kCurDefaultPersIndex];
        // The same condition under which BuildProgramBlock has nothing to write. Catching it here
        // ends the job with OK and without a publish. With element 1 active and default 0, a
        // request for 1 stops here unless makeDefault is set.
        if (muActiveIndex == muFirmwareIndex && (!mbMakeDefault || muDefaultIndex == muActiveIndex)) {
            End(SFP_STATUS_OK);
            return false;
        }
        mWriters[kProgramWriter].Begin();
        return true;
    });
}

// The block is made from the indexes stored at the page switch and not from a page image, so it
// needs no CopyApply.
void cSfpWriteJob::StepProgramWrite()
{
    const int rc = RunWriter(
        kProgramWriter, kProgramKind,
        [this](const uint8_t*, SfpRegBlock* block) {
            return BuildProgramBlock(muFirmwareIndex, muActiveIndex, muDefaultIndex, mbMakeDefault, block);
        },
        [this](const uint8_t* page) { return ProgramReload(page); }, "Program Page", SFP_PAGE_PROGRAM);
    AfterStatusWrite(rc);
}

// The module runs (and, when asked, defaults to) the requested element.
bool cSfpWriteJob::ProgramReload(const uint8_t* page)
{
    SFP_LOG_AS_CAGE;
    (void)ParseProgramPage(&mCage.mInfo, page, mCage.mConfig);
    // Both indexes are read straight from the page. The default is checked just when it was asked
    // for, since otherwise it may rightly name another element.
    const bool ok = page[sfppage::kCurPersIndex] == muFirmwareIndex &&
                    (!mbMakeDefault || page[sfppage::kCurDefaultPersIndex] == muFirmwareIndex);
    if (!ok)
        SFP_ERROR("%s runs element %d (default %d) after loading %d", mCage.Name(), page[sfppage::kCurPersIndex],
                  page[sfppage::kCurDefaultPersIndex], muFirmwareIndex);
    return ok;
}

void cSfpWriteJob::StepPtpWrite()
{
    SFP_LOG_AS_CAGE;
    cSfpPageWriter& w = mWriters[kProgramWriter];
    // The record was parsed afresh when the page was loaded and may already match, although the
    // plan saw a difference. The writer is then finished before it sends anything, and the Done
    // test below takes the step as completed.
    if (w.State() == SFP_WRITE_FLASH_UNLOCK && !PtpChanged(mPtp, mCage.mRefClk.mRecord)) {
        SFP_INFO("UpdatePageForRefClk not required");
        w.Finish();
    }
    const int rc = w.Done() ? 1
                            : RunWriter(
                                  kProgramWriter, kPtpKind,
                                  CopyApply(kPtpBlockStart, kPtpBlockLen,
                                            [this](uint8_t* page) {
                                                // ApplyPtp does not tell whether it changed
                                                // something, so the page before and after is
                                                // compared to find out.
                                                uint8_t before[256];
                                                std::memcpy(before, page, sizeof before);
                                                ApplyPtp(mPtp, page);
                                                return std::memcmp(before, page, sizeof before) != 0;
                                            }),
                                  [this](const uint8_t* page) {
                                      (void)mCage.mRefClk.ParseRefClkFlowPage(page);
                                      return true;
                                  },
                                  "Program Page", SFP_PAGE_REFCLK);
    // A failed PTP write ends the job with a publish and leaves the flow pages unwritten; success
    // goes on to the planned flow changes.
    if (rc < 0)
        Go(SFP_WRITE_PUBLISH);
    else if (rc > 0)
        Go(SFP_WRITE_LOAD_FLOW);
}

// Picks what follows the PTP page, and is also the entry point when the plan starts with video.
// The video flag is cleared as its page switch starts, so the change is taken up once per plan.
void cSfpWriteJob::StepLoadFlow()
{
    if (mbVideoChange) {
        mbVideoChange = false;
        SwitchTo(SFP_PAGE_VIDFLOW, SFP_WRITE_WAIT_VIDFLOW_PAGE_SWITCH);
    } else if (NextAudioState(0) >= 0) {
        Go(NextAudioState(0));
    } else {
        // A decoder change is written after a PTP change too.
        Go(mbDecoderChange ? SFP_SWITCH_TO_DECOUTPUT_PAGE : SFP_WRITE_PUBLISH);
    }
}

// The record is parsed again from the page read back, so the publish and the next plan start from
// what the module holds. The search for audio work then begins at flow 0.
void cSfpWriteJob::StepVideoWrite()
{
    const int rc = RunWriter(
        kVideoWriter, kVideoKind,
        CopyApply(kFlowBlockStart, kFlowBlockLen,
                  [this](uint8_t* page) { return ApplyVideo(mVideo, mCage.mVideo.mRecord, page); }),
        [this](const uint8_t* page) {
            (void)mCage.mVideo.ParseVidFlowPage(page);
            return true;
        },
        "VidFlow", SFP_PAGE_VIDFLOW);
    AfterFlowWrite(rc, 0);
}

void cSfpWriteJob::StepAudio(int state)
{
    SFP_LOG_AS_CAGE;
    // The offset from the first audio state gives both flow and step: 7 is flow 2 (7 / 3), step 1
    // (7 % 3), which waits for that flow's page.
    const int n = (state - SFP_SWITCH_TO_AUDFLOW0) / 3;
    const uint8_t page = uint8_t(SFP_PAGE_AUDFLOW0 + n);
    switch ((state - SFP_SWITCH_TO_AUDFLOW0) % 3) {
    case 0:
        if (mbAudioChange[n]) {
            // Cleared before the switch, so that NextAudioState does not offer this flow again
            // after its write.
            mbAudioChange[n] = false;
            SwitchTo(page, state + 1);
        } else {
            Go(n + 1 < kSfpAudioFlows ? state + 3 : SFP_WRITE_PUBLISH);
        }
        return;
    case 1:
        WaitThenWrite(page, state + 1, kAudioWriter,
                      [this, n](const uint8_t* image) { (void)mCage.mAudio.ParseAudFlowPage(image, n); });
        return;
    default: break;
    }
    char what[24];
    std::snprintf(what, sizeof what, "AudFlow-%d", n);
    const int rc = RunWriter(
        kAudioWriter, kAudioKind,
        CopyApply(kFlowBlockStart, kFlowBlockLen,
                  [this, n](uint8_t* image) { return ApplyAudio(mAudio[n], mCage.mAudio.mRecords[n], image); }),
        [this, n](const uint8_t* image) {
            (void)mCage.mAudio.ParseAudFlowPage(image, n);
            return true;
        },
        what, page);
    // The search goes on behind this flow. After the last one nothing is found, and the job moves
    // to the decoder page.
    AfterFlowWrite(rc, n + 1);
}

// ApplyDecoder compares with the page itself, so this state can be entered after a flow write
// without knowing whether the decoder differs. It is the last page of a flow job, so success and
// failure both lead to the publish.
void cSfpWriteJob::StepDecoderWrite()
{
    const int rc = RunWriter(
        kDecoderWriter, kDecoderKind,
        CopyApply(kDecoderBlockStart, kDecoderBlockLen, [this](uint8_t* page) { return ApplyDecoder(mDecoder, page); }),
        [this](const uint8_t* page) {
            (void)mCage.mDecoder.ParseDecoderConfigPage(page);
            return true;
        },
        "Decoder Output", SFP_PAGE_DECOUTPUT);
    if (rc != 0)
        Go(SFP_WRITE_PUBLISH);
}
