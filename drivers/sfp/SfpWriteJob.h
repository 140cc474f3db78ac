#pragma once
// The write job of one cage: at most one job at a time, stepped every
// 100 ms by the manager, writing the module's pages with cSfpPageWriter.
//   IP settings (controller page) and firmware (program page) jobs report
//   their progress as write-status records: 1 while running, then 0 or 6;
//   refusals answer 3 (no software-defined module), 7 (busy), 8 (invalid
//   parameters) or 0 (nothing to do).
//   Flow jobs write the PTP, video, audio and decoder-output pages that
//   differ from the request and publish the record at the end; a flow
//   request that arrives while another job runs waits for it (the latest
//   one wins).
// A module that leaves during a job ends it with status 4 (Sfp Not Ready).

#include "EmsetSfpIpSettings.h"
#include "SfpCageInfo.h"
#include "SfpFlowRecords.h"
#include "SfpPageWriter.h"
#include "SfpRequests.h"
#include "SfpStates.h"

class cSfp;

class cSfpWriteJob
{
public:
    enum Writer_e { kProgramWriter = 0, kVideoWriter, kAudioWriter, kDecoderWriter, kWriters };

    explicit cSfpWriteJob(cSfp& cage);

    void RequestIpSettings(const IpSet_s& settings, int64_t requestTs);
    void RequestFirmwareLoad(int elementIndex, bool makeDefault, int64_t requestTs);
    void SetPtpSettings(const SfpRefClockReq_t& ptp) { mPtp = ptp; }
    void RequestFlowConfig(const SfpVideoFlowReq_t& video, const SfpAudioFlowReq_t audio[kSfpAudioFlows]);
    void Step();
    // The module left: the job ends (its requester gets status 4), the
    // desired settings and any waiting flow request are forgotten.
    void Abort();

    int State() const { return miState; }
    int PageWriteState(int writer) const { return mWriters[writer].State(); }
    bool FlowPending() const { return mbFlowPending; }

private:
    void Go(int state);
    void End(uint8_t status);
    void Report(uint8_t status);
    void StartFlowJob();
    void StepState();
    void StepIpPageSwitch();
    void StepIpWrite();
    void StepProgramPageSwitch();
    void StepProgramWrite();
    void StepPtpWrite();
    void StepLoadFlow();
    void StepVideoWrite();
    void StepAudio(int state);
    void StepDecoderWrite();
    void SwitchTo(uint8_t page, int next);
    // One step of a page writer: 0 running, 1 done, -1 failed (logged as
    // "<what> Write Failed for <cage>:<page>.").
    [[nodiscard]] int RunWriter(int writer, const SfpPageWriteKind_s& kind, const cSfpPageWriter::BuildBlock& build,
                  const cSfpPageWriter::Reload& reload, const char* what, uint8_t page);
    // On page state 5 runs onLoaded and, when it returns true, goes to next;
    // on 6 logs and ends (IP and firmware jobs with status 6) or publishes
    // (flow jobs).
    template <class F> void WaitForPage(uint8_t page, int next, F onLoaded);
    // Waits for a flow page: once loaded, parse reads it and the writer
    // starts.
    template <class Parse> void WaitThenWrite(uint8_t page, int next, int writer, Parse parse);
    // After a write step of an IP or firmware job: a failure ends it with
    // status 6, completion publishes.
    void AfterStatusWrite(int rc);
    // After a write step of a flow job: a failure publishes, completion goes
    // on with the next changed audio flow from fromFlow on, else the decoder
    // output page.
    void AfterFlowWrite(int rc, int fromFlow);
    int NextAudioState(int fromFlow) const;
    bool IpReload(const uint8_t* page);
    bool ProgramReload(const uint8_t* page);
    bool IsStatusJob() const { return miState >= SFP_WRITE_IP_INFO && miState <= SFP_WRITE_PROGRAM_PAGE; }

    cSfp& mCage;
    int miState = SFP_WRITE_WAITING_FOR_CMD;
    cSfpPageWriter mWriters[kWriters];
    int64_t mllRequestTs = 0;
    IpSet_s mDesiredIp;
    IpStatusBinary_s mScratchIp;
    uint8_t muActiveIndex = 0;
    uint8_t muDefaultIndex = 0;
    uint8_t muFirmwareIndex = 0;
    bool mbMakeDefault = false;
    SfpRefClockReq_t mPtp;
    SfpVideoFlowReq_t mVideo;
    SfpAudioFlowReq_t mAudio[kSfpAudioFlows];
    SfpDecoderConfigRec_s mDecoder;
    bool mbPtpChange = false;
    bool mbVideoChange = false;
    bool mbAudioChange[kSfpAudioFlows] = {};
    bool mbDecoderChange = false;
    bool mbFlowPending = false;
    SfpVideoFlowReq_t mPendingVideo;
    SfpAudioFlowReq_t mPendingAudio[kSfpAudioFlows];
};
