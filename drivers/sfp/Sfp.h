#pragma once
// One SFP cage: its two I2C devices (the module's serial-ID area 0x50 and
// diagnostic area 0x51), the identity and approval of the module plugged in,
// its vitals, and the reading of its register pages one after the other
// into the cage information record, handed to the owner through the publish
// callback. The same object carries the write requests and the write job
// (cSfpWriteJob); while a job runs the read cycle stands still.
//
// The SFP manager selects the cage's bus-switch channel before every call;
// everything runs on the hardware manager's reactor thread.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "Sfp2022Flow.h"
#include "SfpAudioFlow.h"
#include "SfpCageInfo.h"
#include "SfpDecoderConfig.h"
#include "SfpPageSwitch.h"
#include "SfpRefClkConfig.h"
#include "SfpRequests.h"
#include "SfpStates.h"
#include "SfpVideoFlow.h"
#include "Timer.h"

#include <memory>

class cI2cDevice;
class cSfpWriteJob;
struct IpSet_s;

// Lets helper code log as the cage (cSfp's logger and class level).
#define SFP_LOG_AS_CAGE                           \
    Logger* const mpLogger = cSfp::mpLogger;      \
    const LogLevel_e mLogLevel = cSfp::mLogLevel; \
    (void)mpLogger;                               \
    (void)mLogLevel

class cSfp
{
public:
    // changed: a significant change since the last publication (a
    // vitals-only change passes 0).
    using PublishCallback = void (*)(const SfpCageInfo_s& info, int changed, void* user);
    using WriteStatusCallback = void (*)(const SfpWriteStatus_s& status, void* user);

    static constexpr uint32_t kPostPublishMs = 5000;

    cSfp(const SfpCageConfig& config, PublishCallback publish, void* user);
    ~cSfp();
    cSfp(const cSfp&) = delete;
    cSfp& operator=(const cSfp&) = delete;

    void SetWriteStatusCallback(WriteStatusCallback callback, void* user);
    // Creates the two devices on bus once; 0, or 1 after an exception.
    [[nodiscard]] int I2cDevicesInit(int bus, const char* cageName);

    // One step of the read cycle. detect: the manager's debounced
    // module-detect value (0, 1, 2 = undetermined); set to 2, with changed
    // set to 1, when the module was inserted or removed.
    void SfpUpdate(int32_t* detect, int* changed, int fullRead);

    void StartPageChange(uint32_t timeoutMs, uint8_t page) { mPageSwitch.Start(timeoutMs, page); }
    void UpdatePageSwitch() { mPageSwitch.Update(); }
    [[nodiscard]] int ReadPage() { return mPageSwitch.ReadPage(); }
    [[nodiscard]] int ReadHalfPage() { return mPageSwitch.ReadHalfPage(); }
    void ClearInfo();
    // Forgets the flows and the desired settings of the module that left;
    // a job in progress ends (its requester gets "Sfp Not Ready").
    void ClearFlowState();
    void SetModuleStateVitals() { miState = SFP_GET_VITALS; }

    // Requests (see cSfpWriteJob); answers go to the write-status callback.
    void RequestIpSettings(const IpSet_s& settings, int64_t requestTs);
    void RequestFirmwareLoad(int elementIndex, bool makeDefault, int64_t requestTs);
    void SetPtpSettings(const SfpRefClockReq_t& ptp);
    void RequestFlowConfig(const SfpVideoFlowReq_t& video, const SfpAudioFlowReq_t audio[kSfpAudioFlows]);
    // One step of the write job (every 100 ms while WriteState() != 0).
    void WriteStateMachine();
    int WriteState() const;

    // Present, software-defined, running an approved personality of that
    // kind (the active index is checked first).
    bool Is2110() const;
    bool Is2022() const;
    // A 2110 personality of version 2 or later: takes flow requests.
    bool IsFlowCapable() const;

    // Approval check of the module identity in info against cage's table.
    static void CheckApprovals(SfpCageInfo_s* info, const SfpCageConfig& cage);
    // State texts; outside the tables they log (Critical) and give null.
    static const char* GetStateText(int state);
    static const char* GetPageStateText(int state);
    static const char* GetWriteStateText(int state);
    static void PrintWriteStateChange(const cSfp& cage, int newState, int oldState);
    static void PrintPageWriteStateChange(const cSfp& cage, int newState, int oldState);

    int State() const { return miState; }
    int PageState() const { return mPageSwitch.State(); }
    const char* Name() const { return mConfig.name; }
    const SfpCageConfig& Config() const { return mConfig; }
    const SfpCageInfo_s& Info() const { return mInfo; }
    bool Published() const { return mbPublished; }
    const cSfpPageSwitch& PageSwitch() const { return mPageSwitch; }
    const cSfpVideoFlow& Video() const { return mVideo; }
    const cSfpAudioFlow& Audio() const { return mAudio; }
    const cSfpDecoderConfig& Decoder() const { return mDecoder; }
    const cSfpRefClkConfig& RefClk() const { return mRefClk; }
    const cSfp2022Flow& Flow2022() const { return m2022; }

    SITE_LOG_MEMBERS

private:
    friend class cSfpWriteJob;

    void PresenceCheck(int32_t* detect, int* changed);
    void ReviveDiagArea();
    void Step(int fullRead);
    bool StepPageSwitch();
    void WaitForPage(int onError);
    void ParsePage();
    void GetHardware();
    void GetVitals();
    [[nodiscard]] int GetVendorInfo();
    void Publish();
    int DetectChanges(bool* vitalsChanged);
    bool IsPersonalityOfKind(bool (*kind)(uint32_t)) const;
    void Go(int state) { miState = state; }

    SfpCageConfig mConfig;
    SfpHwVitals_s mVitals; // monitors updated by every vitals read
    int miState = SFP_WAITING_FOR_MSA_STATUS_SETTLE;
    bool mbPublished = false;
    SfpCageInfo_s mInfo;
    SfpCageInfo_s mLastPublished;
    cTimer mPostPublishTimer;
    cSfpPageSwitch mPageSwitch;
    std::unique_ptr<cI2cDevice> mpDeviceA;
    std::unique_ptr<cI2cDevice> mpDeviceB;
    PublishCallback mpPublish;
    void* mpPublishUser;
    WriteStatusCallback mpWriteStatus = nullptr;
    void* mpWriteStatusUser = nullptr;
    cSfpVideoFlow mVideo;
    cSfpAudioFlow mAudio;
    cSfpDecoderConfig mDecoder;
    cSfpRefClkConfig mRefClk;
    cSfp2022Flow m2022;
    std::unique_ptr<cSfpWriteJob> mpWriteJob;
};
