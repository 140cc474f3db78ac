/*
 * Runs the read cycle and the write jobs of four cages and passes their results on as messages.
 * Update samples the detect inputs, then for each enabled cage derives the detect value, selects
 * the bus channel and runs one step; SfpmProcessWrites does the same selection for cages with a
 * job in progress. Cages share crosspoints, so the channel has to be selected right before a cage
 * is called. Results come back through OnPublish and OnWriteStatus, whose user pointer tells the
 * cage; OnPublish keeps a copy in mInfo for TakeSfpInfo.
 */
#include "SfpManager.h"

#include "FpgaMisc.h"
#include "I2cBusXps.h"
#include "MqNames.h"
#include "OptionCard.h"
#include "Sfp.h"
#include "SfpApprovalTables.h"
#include "SfpStatusJson.h"
#include "Singleton.h"
#include "StateSink.h"

Logger* cSfpManager::mpLogger = nullptr;
LogLevel_e cSfpManager::mLogLevel = MsgLevel_Warn;

namespace {

// Crosspoint and channels of each cage: channel A while the detect filter
// reads 1, channel B while it reads 0.
struct CageWiring_t {
    bool onOptionCard;
    int crosspoint;
    uint8_t channelA;
    uint8_t channelB;
};

// Cages on the same crosspoint have separate channel pairs: cages 1 and 4 share crosspoint 0 with
// 0/1 and 2/3. Cages 2 and 3 are enabled only when the option card is an SFP card.
const CageWiring_t kWiring[kSfpCages] = {
    {false, 0, 0, 1},
    {true, 1, 0, 1},
    {true, 1, 2, 3},
    {false, 0, 2, 3},
};

constexpr uint16_t kDetectRestart = 0xAA55;
constexpr int kWriteCages = 3; // cage 4 (MADI) takes no write jobs

// The detect inputs are not wired to the logic: cages 1 to 3 read 0, cage 4
// reads 1.
uint32_t DetectSample(int cage) { return cage < 3 ? 0 : 1; }

} // namespace

cSfpManager* cSfpManager::GetInstance()
{
    return cSingleton<cSfpManager>::GetOrCreate(
        []() -> cSfpManager* {
            // The constructor reports failure through mbCreationFailed, so the new manager is held
            // in a unique_ptr and deleted here when the flag is set.
            std::unique_ptr<cSfpManager> manager(new cSfpManager());
            if (!manager->mbCreationFailed)
                return manager.release();
            SITE_ERROR("Error while creating cSfpManager Instance.");
            return nullptr;
        },
        [](const char* what) { SITE_ERROR("Exception in cSfpManager::GetInstance%s.", what); });
}

cSfpManager* cSfpManager::Existing() { return cSingleton<cSfpManager>::Existing(); }

void cSfpManager::DeleteInstance() { cSingleton<cSfpManager>::Delete(); }

cSfpManager::cSfpManager()
{
    mpLogger = Logger::GetInstance();
    for (int i = 0; i < kSfpCages; ++i) {
        SfpZero(mInfo[i]);
        mContext[i] = Context_t{i, this};
    }
    mpFpgaMisc = cFpgaMisc::GetInstance();
    if (mpFpgaMisc == nullptr)
        mbCreationFailed = true;
    SetUpCages();
}

cSfpManager::~cSfpManager()
{
    // The cages go before the crosspoints; left to member destruction, they would go only after
    // this body, with the crosspoints already deleted.
    for (std::unique_ptr<cSfp>& cage : mpCages)
        cage.reset();
    DeleteI2cBusXps();
}

void cSfpManager::SetUpCages()
{
    cOptionCard* card = cOptionCard::GetInstance();
    const bool sfpCard = card != nullptr && card->GetCardType() == cOptionCard::kSfpCard;
    (void)CreateI2cBusXps(sfpCard);
    for (int i = 0; i < kSfpCages; ++i) {
        const CageWiring_t& w = kWiring[i];
        mbEnabled[i] = !w.onOptionCard || sfpCard;
        miXpIndex[i] = w.crosspoint;
        muChannelA[i] = w.channelA;
        muChannelB[i] = w.channelB;
        // Cages without their card get an object too, so the request methods can dereference
        // mpCages after checking the index alone. The cage keeps the address of mContext[i], a
        // member of the manager that outlives it.
        mpCages[i] = std::make_unique<cSfp>(kSfpCageTable[i], &cSfpManager::OnPublish, &mContext[i]);
        mpCages[i]->SetWriteStatusCallback(&cSfpManager::OnWriteStatus, &mContext[i]);
        if (mbEnabled[i]) {
            mpXp[i] = GetI2cBusXp(w.crosspoint);
            if (mpXp[i] == nullptr)
                mbCreationFailed = true;
        }
        mDetect[i].muHistory = kDetectRestart;
        miDetect[i] = 2;
    }
}

const cSfp* cSfpManager::Cage(int cageIndex) const
{
    return cageIndex >= 0 && cageIndex < kSfpCages ? mpCages[cageIndex].get() : nullptr;
}

// Derives the detect value from the filter and selects the cage's channel;
// non-zero when the selection failed (the cage is skipped this time).
int cSfpManager::SelectChannel(int cage)
{
    const int32_t state = mDetect[cage].miState;
    if (state == 2) {
        miDetect[cage] = 2;
        return 0; // runs on whatever channel was selected last
    }
    // The filter state is inverted: state 0 gives detect value 1 and channel B, state 1 gives 0
    // and channel A. Cage 3 in state 0 is thus selected on crosspoint 1, channel 3.
    miDetect[cage] = state == 0 ? 1 : 0;
    if (mpXp[cage] == nullptr)
        return 0;
    return SelectI2cBusXpChannel(miXpIndex[cage], state == 1 ? muChannelA[cage] : muChannelB[cage]);
}

void cSfpManager::SfpmUpdateModuleStatus(int cage)
{
    if (SelectChannel(cage) != 0)
        return;
    int changed = 0;
    mpCages[cage]->SfpUpdate(&miDetect[cage], &changed, 1);
    if (changed) {
        miDetect[cage] = 2;
        // The history restarts as well because SelectChannel works out miDetect from the filter on
        // each call; setting miDetect to 2 alone would not last.
        mDetect[cage].muHistory = kDetectRestart;
    }
}

void cSfpManager::Update()
{
    try {
        for (int i = 0; i < kSfpCages; ++i)
            mDetect[i].AddSample(DetectSample(i));
    } catch (const std::exception& e) {
        SITE_ERROR("Exception in cSfpManager::Update %s.", e.what());
    }
    try {
        for (int i = 0; i < kSfpCages; ++i)
            if (mbEnabled[i])
                SfpmUpdateModuleStatus(i);
    } catch (const std::exception& e) {
        SITE_ERROR("Exception in cSfpManager::SfpmUpdateModuleStatus %s.", e.what());
    }
}

void cSfpManager::SfpmProcessWrites()
{
    try {
        for (int i = 0; i < kWriteCages; ++i) {
            // WriteState is tested before SelectChannel, so an idle cage causes no channel switch.
            if (!mbEnabled[i] || mpCages[i]->WriteState() == 0 || SelectChannel(i) != 0)
                continue;
            mpCages[i]->WriteStateMachine();
        }
    } catch (const std::exception& e) {
        SITE_ERROR("Exception in cSfpManager::SfpmUpdateModuleStatus %s.", e.what());
    }
}

const SfpCageInfo_s* cSfpManager::TakeSfpInfo()
{
    // The caller gets the live array of kSfpCages records, not a copy; a later OnPublish changes
    // it.
    mbNewData = false;
    return mInfo;
}

bool cSfpManager::CageIndexOk(int cageIndex) const
{
    // Index 3 is valid for Cage() but refused here, since requests are for cages 1 to 3.
    if (cageIndex >= 0 && cageIndex < kWriteCages)
        return true;
    SITE_ERROR("Sfp CageNo = %d Out of Range ", cageIndex);
    return false;
}

void cSfpManager::LoadFirmware(int cageIndex, int elementIndex, bool makeDefault, int64_t requestTs)
{
    if (CageIndexOk(cageIndex))
        mpCages[cageIndex]->RequestFirmwareLoad(elementIndex, makeDefault, requestTs);
}

void cSfpManager::SetIpSettings(int cageIndex, const IpSet_s& settings, int64_t requestTs)
{
    if (CageIndexOk(cageIndex))
        mpCages[cageIndex]->RequestIpSettings(settings, requestTs);
}

void cSfpManager::SetFlowsAndRefClock(int cageIndex, const SfpVideoFlowReq_t& video,
                                      const SfpAudioFlowReq_t audio[kSfpAudioFlows], const SfpRefClockReq_t& ptp)
{
    // A request that fails these checks is dropped without a write status; only a bad index is
    // logged here.
    if (!mbFlowsEnabled || !CageIndexOk(cageIndex))
        return;
    cSfp& cage = *mpCages[cageIndex];
    if (!cage.IsFlowCapable())
        return;
    cage.SetPtpSettings(ptp);
    cage.RequestFlowConfig(video, audio);
}

std::string cSfpManager::GetWriteStatusMessageStr(int cageIndex, const SfpWriteStatus_s& status) const
{
    return SfpWriteStatusJson(cageIndex, status);
}

// A document the sink cannot send is not kept: the cage publishes its whole
// record again on its next change, a write job its next status.
void cSfpManager::PublishFlowStatus()
{
    const std::string text = GetFlowStatusMessageStr(*this);
    if (!text.empty())
        (void)cStateSink::Current().Publish(mqnames::kTopicHwmSfpFlowStatus, text.c_str());
}

void cSfpManager::PublishWriteStatus(int cageIndex, const SfpWriteStatus_s& status)
{
    const std::string text = GetWriteStatusMessageStr(cageIndex, status);
    if (!text.empty())
        (void)cStateSink::Current().Publish(mqnames::kTopicHwmSfpWriteReqStatus, text.c_str());
}

void cSfpManager::OnPublish(const SfpCageInfo_s& info, int changed, void* user)
{
    const Context_t* ctx = static_cast<const Context_t*>(user);
    cSfpManager* self = ctx->manager;
    // Caught here so that a failed publication does not unwind into the cage's read cycle. A
    // vitals-only change (changed 0) is stored and published but does not raise mbNewData.
    try {
        if (ctx->index >= 0 && ctx->index < kSfpCages) {
            SfpCopy(self->mInfo[ctx->index], info);
            // A change stays new until the version information takes it,
            // whatever the other cages publish meanwhile.
            self->mbNewData = self->mbNewData || changed != 0;
        }
        self->PublishFlowStatus();
    } catch (const std::exception& e) {
        SITE_ERROR("Exception in cSfpManager::Update %s.", e.what());
    }
}

void cSfpManager::OnWriteStatus(const SfpWriteStatus_s& status, void* user)
{
    const Context_t* ctx = static_cast<const Context_t*>(user);
    ctx->manager->PublishWriteStatus(ctx->index, status);
}
