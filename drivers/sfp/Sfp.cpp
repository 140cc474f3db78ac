/*
 * Runs one SFP cage as a state machine that SfpUpdate advances a step per call: detect the module,
 * read vendor data and vitals, select and parse its pages, publish, wait and poll again. The
 * parsers take the page image held by the page switch, and the general results gather in mInfo,
 * which Publish compares with the last published copy. Writing is a separate job with its own
 * states; while it is busy, reading is held at the vitals state. A presence or status change
 * aborts that job and sends reading back to the settle state.
 */
#include "Sfp.h"

#include "I2cDevice.h"
#include "SfpApprovalTables.h"
#include "SfpLog.h"
#include "SfpPageParser.h"
#include "SfpTexts.h"
#include "SfpWriteJob.h"
#include "Utilities.h"

#include <cstdio>
#include <exception>
#include <strings.h>

// Shared by the cSfp objects; the pointer is null until the first constructor has run.
Logger* cSfp::mpLogger = nullptr;
LogLevel_e cSfp::mLogLevel = MsgLevel_Info;

namespace {

// The pages a pass reads: the state that selects the page (the next state
// waits for it, the one after parses it).
struct PageRead_t {
    // The wait and parse states must be numbered one and two above this one, because the code
    // moves on by adding 1.
    int switchState;
    uint8_t page;
    uint32_t timeoutMs;
};

// The last row selects the same page number as the video flow row, so the state and not the page
// decides which parser runs.
const PageRead_t kPageReads[] = {
    {SFP_SWITCH_PAGE_CONTROLLER, SFP_PAGE_CONTROLLER, 30000},
    {SFP_SWITCH_PAGE_PROGRAM, SFP_PAGE_PROGRAM, 10000},
    {SFP_SWITCH_PAGE_REFCL, SFP_PAGE_REFCLK, 10000},
    {SFP_SWITCH_PAGE_VIDFLOW, SFP_PAGE_VIDFLOW, 10000},
    {SFP_SWITCH_PAGE_AUDFLOW0, SFP_PAGE_AUDFLOW0, 10000},
    {SFP_SWITCH_PAGE_AUDFLOW1, SFP_PAGE_AUDFLOW0 + 1, 10000},
    {SFP_SWITCH_PAGE_AUDFLOW2, SFP_PAGE_AUDFLOW0 + 2, 10000},
    {SFP_SWITCH_PAGE_AUDFLOW3, SFP_PAGE_AUDFLOW0 + 3, 10000},
    {SFP_SWITCH_PAGE_DECOUTPUT, SFP_PAGE_DECOUTPUT, 10000},
    {SFP_SWITCH_PAGE_2022DEC, SFP_PAGE_VIDFLOW, 10000},
};

void DeviceName(char* out, size_t size, const char* cage, char which)
{
    std::snprintf(out, size, "SFP %s DISCOVERY %c", cage, which);
}

} // namespace

cSfp::cSfp(const SfpCageConfig& config, PublishCallback publish, void* user)
    : mConfig(config), mpPublish(publish), mpPublishUser(user)
{
    mpLogger = Logger::GetInstance();
    // The name is later printed with %s, so it is cut to fit if the caller filled the whole array.
    mConfig.name[sizeof mConfig.name - 1] = '\0';
    SfpZero(mVitals);
    mVitals.temperature.Init(500, 0, -100);
    mVitals.supply.Init(50000, 3300, -50000);
    // The job must exist from construction on, because WriteState and the request methods use it
    // without a null check.
    mpWriteJob = std::make_unique<cSfpWriteJob>(*this);
    ClearInfo();
    (void)I2cDevicesInit(mConfig.i2cBus, mConfig.name);
    // ClearInfo has put the cage name into mInfo, so comparing with this zeroed copy makes the
    // first publish of a named cage count as a change.
    SfpZero(mLastPublished);
}

cSfp::~cSfp()
{
    SFP_INFO("Instance of SFP class deleted.");
}

void cSfp::SetWriteStatusCallback(WriteStatusCallback callback, void* user)
{
    // A null callback is ignored, so one that has been set cannot be removed this way.
    if (callback == nullptr)
        return;
    mpWriteStatus = callback;
    mpWriteStatusUser = user;
}

int cSfp::I2cDevicesInit(int bus, const char* cageName)
{
    // An exception becomes result 1, which the constructor ignores; without device A, Step then
    // treats the cage as empty.
    try {
        if (!mpDeviceA) {
            SFP_INFO("Initializing SFP I2C Busses.");
            char name[48];
            DeviceName(name, sizeof name, cageName, 'A');
            mpDeviceA = std::make_unique<cI2cDevice>(kSfpAddrA, bus, name);
            DeviceName(name, sizeof name, cageName, 'B');
            mpDeviceB = std::make_unique<cI2cDevice>(kSfpAddrB, bus, name);
            // Device B stays owned by mpDeviceB; the page switch gets a plain pointer and needs
            // that object to stay alive.
            mPageSwitch.SetDevice(mpDeviceB.get(), mConfig.name);
        }
        return 0;
    } catch (const std::exception& e) {
        SITE_PLOG(MsgLevel_Critical, Critical, "SFP_ERROR : ", "SFP I2cDevicesInit Exception %s", e.what());
        return 1;
    }
}

void cSfp::ClearInfo()
{
    SfpZero(mInfo);
    // Zeroing also wiped the cage name, which messages and the published record need, so it is
    // restored from the configuration.
    SfpSetText(mInfo.name, mConfig.name);
    for (SfpApprPers_s& p : mInfo.personalities)
        SfpEmptyPersonality(&p);
}

void cSfp::ClearFlowState()
{
    // The job stops before the flow data is cleared, so a pending write does not go on with the
    // old module's state.
    mpWriteJob->Abort();
    mVideo.Clear();
    mAudio.Clear();
    mRefClk.Clear();
    mDecoder.Clear();
    m2022.Clear();
}

void cSfp::SfpUpdate(int32_t* detect, int* changed, int fullRead)
{
    try {
        PresenceCheck(detect, changed);
        ReviveDiagArea();
        // A busy write job drops any page sequence under way. Reading starts again from the vitals
        // once the job waits for a command.
        if (WriteState() != SFP_WRITE_WAITING_FOR_CMD) {
            Go(SFP_GET_VITALS);
            return;
        }
        // A *detect of 2 means the module status has not settled. The state is held until the
        // caller passes another value, and presence is determined on the call after that.
        if (miState == SFP_WAITING_FOR_MSA_STATUS_SETTLE) {
            if (*detect != 2)
                Go(SFP_DETERMINE_IF_PRESENT);
            return;
        }
        Step(fullRead);
    } catch (const std::exception& e) {
        // Any exception in a step restarts detection instead of leaving the machine in a
        // half-finished state.
        Go(SFP_WAITING_FOR_MSA_STATUS_SETTLE);
        SFP_ERROR("SFP Exception %s", e.what());
    }
}

void cSfp::PresenceCheck(int32_t* detect, int* changed)
{
    // The state test makes this run once per status change, not on every call while *detect stays
    // 2.
    if (*detect == 2 && miState != SFP_WAITING_FOR_MSA_STATUS_SETTLE) {
        Go(SFP_WAITING_FOR_MSA_STATUS_SETTLE);
        mpWriteJob->Abort(); // the record below no longer names a module to write to
        ClearInfo();
        SFP_INFO("SFP msa status change.");
        return;
    }
    // This depends on the numeric order of the states: up to SFP_DETERMINE_IF_PRESENT there is no
    // presence result yet to compare with.
    if (miState <= SFP_DETERMINE_IF_PRESENT || !mpDeviceA)
        return;
    const int present = mpDeviceA->Probe();
    // Step stores presence as 0 or 1, so the match needs Probe to return exactly those values.
    if (present == mInfo.present)
        return;
    SFP_INFO("SFP presence change.");
    Go(SFP_WAITING_FOR_MSA_STATUS_SETTLE);
    *detect = 2;
    *changed = 1;
    // The next pass then publishes right after the program page, so a new module is shown before
    // its flow pages are read.
    mbPublished = false;
    ClearFlowState();
}

// A run of failed transfers (a module busy with its flash, a diagnostic area
// that stops answering) declares device B dead, and only a probe brings it
// back: while a module answers at 0x50, a dead 0x51 is probed before use, so
// the cage (and the next module plugged into it) is not cut off for good.
void cSfp::ReviveDiagArea()
{
    if (mInfo.present && mpDeviceB && !mpDeviceB->IsAlive())
        (void)mpDeviceB->Probe();
}

void cSfp::Step(int fullRead)
{
    switch (miState) {
    case SFP_DETERMINE_IF_PRESENT:
        mInfo.present = mpDeviceA && mpDeviceA->Probe() ? 1 : 0;
        Go(mInfo.present ? SFP_GET_HARDWARE : SFP_SET_NOT_PRESENT);
        return;
    case SFP_SET_NOT_PRESENT:
        mInfo.present = 0;
        SfpSetText(mInfo.hw.descrShort, "Empty");
        SfpSetText(mInfo.hw.descrLong, "Empty");
        ClearFlowState();
        Go(SFP_PUBLISH);
        return;
    case SFP_GET_HARDWARE: GetHardware(); return;
    case SFP_GET_VITALS: GetVitals(); return;
    case SFP_PUBLISH: Publish(); return;
    case SFP_POST_PUBLISH_WAIT:
        if (mPostPublishTimer.IsExpired())
            Go(SFP_POLL);
        return;
    // A module with neither diagnostics nor a software-defined personality has nothing to poll and
    // goes to rest after its publish.
    case SFP_POLL: Go(mInfo.hw.diagOk || mInfo.hw.swDefined ? SFP_GET_VITALS : SFP_FINISH); return;
    // Nothing happens here; PresenceCheck, which runs before each step, is what leads out of this
    // state.
    case SFP_FINISH: return;
    default: break;
    }
    // Handles the select and wait states of the pages, which leaves the parse states for the code
    // below.
    if (StepPageSwitch())
        return;
    // Parsed here and not in ParsePage because the next state depends on fullRead, on an earlier
    // publish and on the active personality.
    if (miState == SFP_PARSE_PROGRAM_PAGE) {
        (void)ParseProgramPage(&mInfo, mPageSwitch.Image(), mConfig);
        if (!fullRead || !mbPublished)
            Go(SFP_PUBLISH);
        else
            Go(Is2110() ? SFP_SWITCH_PAGE_REFCL : Is2022() ? SFP_SWITCH_PAGE_2022DEC : SFP_PUBLISH);
        return;
    }
    ParsePage();
}

bool cSfp::StepPageSwitch()
{
    for (const PageRead_t& r : kPageReads) {
        if (miState == r.switchState) {
            // Clears the image so that no bytes of the program page are left in it for the 2022
            // parser.
            if (r.switchState == SFP_SWITCH_PAGE_2022DEC)
                std::memset(mPageSwitch.Image(), 0, 256);
            StartPageChange(r.timeoutMs, r.page);
            Go(r.switchState + 1);
            return true;
        }
        if (miState == r.switchState + 1) {
            // A controller page that cannot be read still lets the program
            // page be read; any other goes on to publish what there is.
            WaitForPage(r.switchState == SFP_SWITCH_PAGE_CONTROLLER ? SFP_SWITCH_PAGE_PROGRAM : SFP_PUBLISH);
            return true;
        }
    }
    return false;
}

void cSfp::WaitForPage(int onError)
{
    UpdatePageSwitch();
    // On success the next number is the parse state. While the change is still running neither
    // branch applies, and the next call looks again.
    if (PageState() == SFP_PC_SUCCESS)
        Go(miState + 1);
    else if (PageState() == SFP_PC_ERROR)
        Go(onError);
}

void cSfp::ParsePage()
{
    const uint8_t* page = mPageSwitch.Image();
    switch (miState) {
    case SFP_PARSE_CONTROLLER_PAGE:
        (void)ParseControllerPage(&mInfo, page, mConfig);
        Go(SFP_SWITCH_PAGE_PROGRAM);
        return;
    case SFP_PARSE_REFCLK_PAGE:
        (void)mRefClk.ParseRefClkFlowPage(page);
        Go(SFP_SWITCH_PAGE_VIDFLOW);
        return;
    case SFP_PARSE_VIDFLOW_PAGE:
        (void)mVideo.ParseVidFlowPage(page);
        Go(SFP_SWITCH_PAGE_AUDFLOW0);
        return;
    // Each audio page takes three states, so the distance from the first parse state divided by 3
    // is the flow index: the third page is 6 further on and gives 2.
    case SFP_PARSE_AUDFLOW0_PAGE:
    case SFP_PARSE_AUDFLOW1_PAGE:
    case SFP_PARSE_AUDFLOW2_PAGE:
    case SFP_PARSE_AUDFLOW3_PAGE:
        (void)mAudio.ParseAudFlowPage(page, (miState - SFP_PARSE_AUDFLOW0_PAGE) / 3);
        // Relies on the select state of the following page being numbered directly after this
        // parse state.
        Go(miState + 1);
        return;
    case SFP_PARSE_DECOUTPUT_PAGE:
        (void)mDecoder.ParseDecoderConfigPage(page);
        Go(SFP_PUBLISH);
        return;
    case SFP_PARSE_2022DEC_PAGE:
        (void)m2022.ParsePage(page);
        Go(SFP_PUBLISH);
        return;
    // Reached by a state that no branch handles; it is logged and detection starts over.
    default:
        SFP_ERROR("Unknown state in SfpUpdate: %d.", miState);
        Go(SFP_WAITING_FOR_MSA_STATUS_SETTLE);
        return;
    }
}

int cSfp::GetVendorInfo()
{
    SfpRegBlock blocks[3] = {{20, 16, {}}, {40, 16, {}}, {56, 4, {}}};
    const char* texts[3] = {};
    int failed = 0;
    for (int i = 0; i < 3; ++i) {
        SfpRegBlock& b = blocks[i];
        // The zeros also end the text: one byte more than was read is passed on, such as 17 for a
        // 16-byte field.
        std::memset(b.data, 0, sizeof b.data);
        if (!mpDeviceA || mpDeviceA->ReadRegs(b.reg, b.data, b.len) != 0) {
            // The remaining blocks are still read, but a single failure keeps all three texts from
            // being stored.
            failed = 1;
            continue;
        }
        texts[i] = DataToString(b.data, uint8_t(b.len + 1));
    }
    if (failed) {
        SFP_ERROR("Unable to obtain SFP vendor information.");
        return 1;
    }
    SfpSetText(mInfo.hw.vendorName, texts[0]);
    SfpSetText(mInfo.hw.vendorPn, texts[1]);
    SfpSetText(mInfo.hw.vendorRev, texts[2]);
    return 0;
}

void cSfp::GetHardware()
{
    (void)GetVendorInfo();
    CheckApprovals(&mInfo, mConfig);
    // The diagOk flag comes with the matching approval row, so this choice must follow
    // CheckApprovals.
    Go(mInfo.hw.diagOk ? SFP_GET_VITALS : SFP_PUBLISH);
}

void cSfp::GetVitals()
{
    // A failed read keeps the previous vitals and does not stop the pass.
    if (ReadHalfPage() == 0)
        ParseVitals(&mInfo, &mVitals, mPageSwitch.Image());
    Go(mInfo.hw.swDefined ? SFP_SWITCH_PAGE_CONTROLLER : SFP_PUBLISH);
}

void cSfp::Publish()
{
    bool vitalsChanged = false;
    const int changed = DetectChanges(&vitalsChanged);
    // The callback runs on every publish, also when nothing changed; the changed argument tells
    // the two apart.
    if (mpPublish != nullptr)
        mpPublish(mInfo, changed, mpPublishUser);
    if (mInfo.present) {
        mPostPublishTimer.StartWithTimeout(kPostPublishMs);
        Go(SFP_POST_PUBLISH_WAIT);
    } else {
        Go(SFP_FINISH);
    }
    // From now on a full read may go past the program page to the flow pages.
    mbPublished = true;
}

int cSfp::DetectChanges(bool* vitalsChanged)
{
    // A reference on purpose: copying the running readings into the stored record leaves just the
    // other vitals fields able to differ.
    SfpHwVitals_s& last = mLastPublished.vitals;
    const SfpHwVitals_s& now = mInfo.vitals;
    // The running readings and their flags never count as changes.
    last.warningFlags = now.warningFlags;
    last.alarmFlags = now.alarmFlags;
    last.temperature.miCurrent = now.temperature.miCurrent;
    last.supply.miCurrent = now.supply.miCurrent;

    int changed = 0;
    // Logs each difference, not just the first, and sets the common result.
    auto note = [&](bool differs, const char* text) {
        if (!differs)
            return;
        changed = 1;
        SFP_CHANGE("%s", text);
    };
    note(mInfo.present != mLastPublished.present, "Presence change.");
    note(mInfo.hw.hwApproved != mLastPublished.hw.hwApproved, "H/W approval change.");
    note(mInfo.activePersonality != mLastPublished.activePersonality, "Active personality index change.");
    note(std::memcmp(mInfo.name, mLastPublished.name, sizeof mInfo.name) != 0, "Cage name change.");
    note(!SfpSame(mInfo.hw, mLastPublished.hw), "SfpApprHw_s change.");
    note(!SfpSame(mInfo.ipStatus, mLastPublished.ipStatus), "IpStatusBinary_s change.");
    note(!SfpSame(mInfo.fpgaSw, mLastPublished.fpgaSw), "SfpApprFpgaSw_s change.");
    note(!SfpSame(mInfo.personalities, mLastPublished.personalities), "SfpApprPers_s change.");
    *vitalsChanged = !SfpSame(now, last);
    if (*vitalsChanged)
        SFP_CHANGE("SfpHwVitals_s change.");
    // A difference in the vitals alone is stored as well, so it is logged once, yet the method
    // still returns 0 for it.
    if (changed || *vitalsChanged)
        SfpCopy(mLastPublished, mInfo);
    return changed;
}

bool cSfp::IsPersonalityOfKind(bool (*kind)(uint32_t)) const
{
    // The range test must come before the array access below.
    if (!mInfo.present || !mInfo.hw.swDefined || mInfo.activePersonality >= kSfpPersonalities)
        return false;
    const SfpApprPers_s& p = mInfo.personalities[mInfo.activePersonality];
    return p.approved && kind(p.id);
}

bool cSfp::Is2110() const { return IsPersonalityOfKind(SfpIs2110Personality); }
bool cSfp::Is2022() const { return IsPersonalityOfKind(SfpIs2022Personality); }

bool cSfp::IsFlowCapable() const
{
    // Is2110 goes first because it checks the index that is then used on the array.
    return Is2110() && mInfo.personalities[mInfo.activePersonality].versionMajor >= 2;
}

int cSfp::WriteState() const { return mpWriteJob->State(); }

void cSfp::RequestIpSettings(const IpSet_s& settings, int64_t requestTs)
{
    mpWriteJob->RequestIpSettings(settings, requestTs);
}

void cSfp::RequestFirmwareLoad(int elementIndex, bool makeDefault, int64_t requestTs)
{
    mpWriteJob->RequestFirmwareLoad(elementIndex, makeDefault, requestTs);
}

void cSfp::SetPtpSettings(const SfpRefClockReq_t& ptp)
{
    // Without a flow-capable module the settings are dropped silently. IP settings and firmware
    // loads are passed on without this test.
    if (IsFlowCapable())
        mpWriteJob->SetPtpSettings(ptp);
}

void cSfp::RequestFlowConfig(const SfpVideoFlowReq_t& video, const SfpAudioFlowReq_t audio[kSfpAudioFlows])
{
    if (IsFlowCapable())
        mpWriteJob->RequestFlowConfig(video, audio);
}

// SfpUpdate looks at the job's state but does not step it, so a write needs its own calls here to
// advance.
void cSfp::WriteStateMachine() { mpWriteJob->Step(); }

void cSfp::CheckApprovals(SfpCageInfo_s* info, const SfpCageConfig& cage)
{
    SfpApprHw_s& hw = info->hw;
    for (int i = 0; i < cage.approvalsCount; ++i) {
        const SfpApprHw_s& row = cage.approvals[i];
        // Vendor name and part number must both match, ignoring case, and the first matching row
        // wins.
        if (strcasecmp(hw.vendorName, row.vendorName) != 0 || strcasecmp(hw.vendorPn, row.vendorPn) != 0)
            continue;
        // Copying the row replaces the whole hardware record, so the revision read from the module
        // is saved first and put back afterwards.
        char rev[sizeof hw.vendorRev];
        std::memcpy(rev, hw.vendorRev, sizeof rev);
        SfpCopy(hw, row);
        std::memcpy(hw.vendorRev, rev, sizeof rev);
        return;
    }
    hw.hwApproved = 0;
    SfpSetText(hw.descrShort, "Unknown");
    SfpSetText(hw.descrLong, "Unknown");
    SFP_ERROR("Sfp Cage %s has an unknown module installed.", info->name);
    SFP_ERROR("Vendor Name: %s", hw.vendorName);
    SFP_ERROR("Vendor P/N : %s", hw.vendorPn);
}

namespace {

const char* TextOrLog(const char* text, const char* what, int state)
{
    if (text != nullptr)
        return text;
    // The log macro finds mpLogger and mLogLevel by name, and outside the class these locals
    // supply them. Fetching the logger here also works before any cSfp exists.
    Logger* const mpLogger = Logger::GetInstance();
    const LogLevel_e mLogLevel = cSfp::mLogLevel;
    SFP_ERROR("Unknown state in %s: %d", what, state);
    return nullptr;
}

} // namespace

const char* cSfp::GetStateText(int state) { return TextOrLog(SfpStateName(state), "GetStateText", state); }

const char* cSfp::GetPageStateText(int state)
{
    return TextOrLog(SfpPageStateName(state), "GetPageStateText", state);
}

const char* cSfp::GetWriteStateText(int state)
{
    return TextOrLog(SfpWriteStateName(state), "GetWriteStateText", state);
}

void cSfp::PrintWriteStateChange(const cSfp& cage, int newState, int oldState)
{
    const char* to = SfpWriteStateName(newState);
    const char* from = SfpWriteStateName(oldState);
    // A null name must not reach the %s below, so an unknown state is logged by number, new state
    // first.
    if (to == nullptr || from == nullptr) {
        SFP_ERROR("Unknown state in PrintWriteStateChange: %d::%d", newState, oldState);
        return;
    }
    SFP_INFO("%s write state change: %s -> %s", cage.Name(), from, to);
}

void cSfp::PrintPageWriteStateChange(const cSfp& cage, int newState, int oldState)
{
    const char* to = SfpPageWriteStateName(newState);
    const char* from = SfpPageWriteStateName(oldState);
    if (to == nullptr || from == nullptr) {
        SFP_ERROR("Unknown state in PrintPageWriteStateChange: %d::%d", newState, oldState);
        return;
    }
    SFP_INFO("%s Page write state change: %s -> %s", cage.Name(), from, to);
}
