#pragma once
// The unit's four SFP cages: cages 1 and 4 on the main board and, with the
// SFP option card, cages 2 and 3 on the card. Keeps one debounced
// module-detect value per cage, selects each cage's bus-switch channel
// before talking to it, runs every active cage's read cycle once a second
// (Update) and the write jobs of cages 1 to 3 every 100 ms
// (SfpmProcessWrites), keeps a copy of every cage's record and publishes
// "HwmSfpFlowStatus" and "HwmSfpWriteReqStatus" to the state sink
// (StateSink.h).
//
// Process-wide singleton, created by the hardware manager before its timers
// run; reactor thread only. Requests take a cage index (cage number - 1);
// only cages 1 to 3 take requests.
// Results: 0 on success, 1 on failure.

#include "Debounce.h"
#include "LogSite.h"
#include "SfpCageInfo.h"
#include "SfpRequests.h"

#include <memory>
#include <string>

class cFpgaMisc;
class cI2cBusSwitchPCA9564A;
class cSfp;
struct IpSet_s;
template <class T> class cSingleton;

class cSfpManager
{
public:
    // Null when the logic access or a crosspoint of an enabled cage is
    // missing (the next call tries again).
    static cSfpManager* GetInstance();
    static cSfpManager* Existing();
    static void DeleteInstance();
    ~cSfpManager();
    cSfpManager(const cSfpManager&) = delete;
    cSfpManager& operator=(const cSfpManager&) = delete;

    void Update();
    void SfpmProcessWrites();
    // Clears the new-data flag; the four cage records.
    const SfpCageInfo_s* TakeSfpInfo();
    bool HasNewData() const { return mbNewData; }

    void LoadFirmware(int cageIndex, int elementIndex, bool makeDefault, int64_t requestTs);
    void SetIpSettings(int cageIndex, const IpSet_s& settings, int64_t requestTs);
    // Ignored until flows are enabled, and by cages whose module cannot
    // take flows.
    void SetFlowsAndRefClock(int cageIndex, const SfpVideoFlowReq_t& video,
                             const SfpAudioFlowReq_t audio[kSfpAudioFlows], const SfpRefClockReq_t& ptp);
    void SetFlowsEnabled(bool enabled) { mbFlowsEnabled = enabled; }
    bool FlowsEnabled() const { return mbFlowsEnabled; }

    // The status documents (compact JSON; empty only when building failed).
    std::string GetWriteStatusMessageStr(int cageIndex, const SfpWriteStatus_s& status) const;
    const cSfp* Cage(int cageIndex) const;
    const SfpCageInfo_s& CageInfo(int cageIndex) const { return mInfo[cageIndex]; }
    bool Enabled(int cageIndex) const { return mbEnabled[cageIndex]; }
    int32_t DetectValue(int cageIndex) const { return miDetect[cageIndex]; }

    SITE_LOG_MEMBERS

private:
    struct Context_t {
        int index;
        cSfpManager* manager;
    };

    friend class cSingleton<cSfpManager>;
    cSfpManager();
    void SetUpCages();
    [[nodiscard]] int SelectChannel(int cage);
    void SfpmUpdateModuleStatus(int cage);
    bool CageIndexOk(int cageIndex) const;
    void PublishFlowStatus();
    void PublishWriteStatus(int cageIndex, const SfpWriteStatus_s& status);
    static void OnPublish(const SfpCageInfo_s& info, int changed, void* user);
    static void OnWriteStatus(const SfpWriteStatus_s& status, void* user);

    std::unique_ptr<cSfp> mpCages[kSfpCages];
    cDebounce mDetect[kSfpCages];
    int32_t miDetect[kSfpCages] = {2, 2, 2, 2};
    bool mbEnabled[kSfpCages] = {};
    SfpCageInfo_s mInfo[kSfpCages];
    int miXpIndex[kSfpCages] = {};
    cI2cBusSwitchPCA9564A* mpXp[kSfpCages] = {};
    uint8_t muChannelA[kSfpCages] = {};
    uint8_t muChannelB[kSfpCages] = {};
    cFpgaMisc* mpFpgaMisc = nullptr;
    bool mbCreationFailed = false;
    bool mbNewData = false;
    bool mbFlowsEnabled = false;
    Context_t mContext[kSfpCages];
};
