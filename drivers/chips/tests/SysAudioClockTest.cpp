// The audio clock state machine on the simulated board, stepped every 100 ms
// of the fake clock: one table row per source type (what the logic's clock
// selector, the CS2000 ratio and the lock report end up as), then requests,
// system status, lost locks and the CS2000 lock time-out. SDI line rates
// come from a stand-in for the hardware manager's SDI signal handler.

#include "ChipFixture.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaSdi.h"
#include "PllCs2k.h"
#include "SdiTimingSource.h"
#include "SimClockCs2000.h"
#include <limits>

namespace {

constexpr uint32_t kWordClockRatio = 0x20000000;  // 24.576 MHz / 48 kHz
constexpr uint32_t kHd1080i25Ratio = 0x369D0369;  // 24.576 MHz / (1125 lines x 25 Hz)
constexpr uint32_t kHd720p5994Ratio = 0x222ADF18; // 24.576 MHz / (750 lines x 60/1.001 Hz)
// SDI status words: rate code bits 0-3, format bits 4-7, progressive bit 8,
// locked bit 9, fractional bit 12.
constexpr uint32_t kSdi1080i25 = 0x205;
constexpr uint32_t kSdi720p5994 = 0x131A;

// The SDI timing as the hardware manager reports it: input 0 carries
// 1080i25 (SMPTE ST 274: 1125 lines per frame), input 1 720p59.94 (ST 296:
// 750 lines); a rate only while the logic has the input locked.
class cSdiTimingStandIn : public cSdiTimingSource
{
public:
    int GetSdiLineRate(int input, double* out) override
    {
        static const double kLineRate[4] = {1125 * 25.0, 750 * 60000.0 / 1001.0, 0.0, 0.0};
        *out = 1.0;
        if (input < 0 || input > 3)
            return 1;
        cFpgaSdi* sdi = cFpgaSdi::Existing();
        if (sdi != nullptr && sdi->IsSdiLocked(uint32_t(input)) != 0)
            *out = kLineRate[input];
        return 0;
    }
    int GetVideoXpIndex() const override { return 0; }
};

struct Source_t {
    const char* name;
    SystemClockType_e type;
    SysIOConnectorType_e connector;
    int slot;
    int cage;
    int pair;
    std::vector<std::vector<std::string>> logicInputs; // the signals present
    bool locked;
    int clockCode;   // MAP 48 bits 22-26 once selected, -1: never selected
    uint32_t ratio;  // CS2000 run-time ratio once selected
};

class SysAudioClockTest : public cChipFixture
{
protected:
    void SetUp() override
    {
        cChipFixture::SetUp();
        HwRevision() = 0; // fixed SDI crosspoints: BNC cage 1 -> 0, cage 2 -> 1
        cJsonParseSysStatus::SetSysStatusTo(true);
        StartClock();
    }

    // The hardware manager's set-up of the clock: its slot, its SDI timing.
    void StartClock()
    {
        cSdiTimingSource::Install(&mSdiTiming);
        mpClock = cSysAudioClock::GetInstance();
        ASSERT_NE(mpClock, nullptr);
        mpClock->SetSlot(0);
        ASSERT_EQ(mpClock->InitCs2k(), 0);
    }

    void Request(SystemClockType_e type, SysIOConnectorType_e connector, int cage, int pair, int input = 1,
                 int slot = 0, int count = 7)
    {
        cClockSourceRequest& r = cClockSourceRequest::Instance();
        r.SetSysClockType(type);
        r.SetSysClockConnectorType(connector);
        r.SetSysClockSlot(slot);
        r.SetSysClockCage(cage);
        r.SetSysClockInputNo(input);
        r.SetSysClockPair(pair);
        r.SetCount(count);
        r.mbNewRequest = true;
    }
    // Steps every 100 ms; stops early once the machine monitors its source.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            mpClock->Process();
            mClock.Advance(100000000u);
            if (mpClock->GetState() == SAC_MONITOR_CLOCK && i > 0)
                return;
        }
    }
    int ClockCode() { return int((Reg(48) >> 22) & 0x1Fu); }
    uint32_t Ratio() { return cSimClockCs2000::AppliedRatio(State<SimClockCs2000State_t>(Cs()), 1); }
    int Cs() { return Slot("/dev/i2c-1", 0x4F); }

    cSdiTimingStandIn mSdiTiming;
    cSysAudioClock* mpClock = nullptr;
};

TEST_F(SysAudioClockTest, EachSourceTypeLocksAsItsSignalAllows)
{
    const Source_t rows[] = {
        {"internal", SCT_INTERNAL, SIOCT_NONE, 0, 0, 0, {}, true, 0, kWordClockRatio},
        {"audio over IP", SCT_AOIP, SIOCT_RJ45, 0, 1, 1, {}, true, 2, kWordClockRatio},
        {"MADI optical", SCT_MADI, SIOCT_OPTICAL, 0, 1, 1, {{"lock-madi", "1"}}, true, 1, kWordClockRatio},
        {"MADI without signal", SCT_MADI, SIOCT_BNC, 0, 1, 1, {{"lock-madi", "0"}}, false, -1, 0},
        {"AES pair 3", SCT_AES, SIOCT_XLR, 0, 1, 3, {{"aes", "4"}}, true, 5, kWordClockRatio},
        {"AES pair 1, only input 3 locked", SCT_AES, SIOCT_XLR, 0, 1, 1, {{"aes", "4"}}, false, -1, 0},
        {"AES without a pair", SCT_AES, SIOCT_XLR, 0, 1, 0, {{"aes", "15"}}, false, -1, 0},
        {"TOSLINK", SCT_TOSLINK, SIOCT_OPTICAL, 0, 1, 1, {{"aes", "0x20000"}}, true, 11, kWordClockRatio},
        {"SDI 1080i25 on BNC 1", SCT_SDI, SIOCT_BNC, 0, 1, 1,
         {{"sdi-status", "0", std::to_string(kSdi1080i25)}, {"lock-sdi", "0", "1"}}, true, 7, kHd1080i25Ratio},
        {"SDI 720p59.94 on BNC 2", SCT_SDI, SIOCT_BNC, 0, 2, 1,
         {{"sdi-status", "1", std::to_string(kSdi720p5994)}, {"lock-sdi", "1", "1"}}, true, 8, kHd720p5994Ratio},
        {"SDI without signal", SCT_SDI, SIOCT_BNC, 0, 1, 1, {}, false, -1, 0},
        {"another slot", SCT_INTERNAL, SIOCT_NONE, 1, 0, 0, {}, false, -1, 0},
    };
    for (const Source_t& row : rows) {
        SCOPED_TRACE(row.name);
        UseBoard(Board(""));
        HwRevision() = 0;
        cJsonParseSysStatus::SetSysStatusTo(true);
        StartClock();
        SetReg(48, Reg(48) | (31u << 22)); // no source selected yet
        for (const auto& input : row.logicInputs)
            Input(input);
        Request(row.type, row.connector, row.cage, row.pair, 1, row.slot);
        Run(40);
        EXPECT_EQ(mpClock->IsLocked(), row.locked);
        EXPECT_EQ(mpClock->IsLockedToRequest(), row.locked);
        if (row.locked)
            EXPECT_EQ(mpClock->GetState(), SAC_MONITOR_CLOCK);
        else
            EXPECT_EQ(mpClock->GetState(), SAC_WAIT_FOR_MCS_LOCK);
        if (row.clockCode >= 0) {
            EXPECT_EQ(ClockCode(), row.clockCode);
            EXPECT_EQ(Ratio(), row.ratio);
        } else {
            EXPECT_EQ(ClockCode(), 31); // never selected
        }
    }
}

TEST_F(SysAudioClockTest, RequestWithoutCountIsIgnored)
{
    Request(SCT_INTERNAL, SIOCT_NONE, 0, 0, 1, 0, -1);
    Run(5);
    EXPECT_EQ(mpClock->GetState(), SAC_WAIT_FOR_LOCK_REQUEST);
    EXPECT_EQ(mpClock->GetServed().clockType, SCT_NONE);
    EXPECT_FALSE(mpClock->IsLocked());
}

TEST_F(SysAudioClockTest, RequestDifferingOnlyInItsInputNumberIsServed)
{
    Input({"aes", "1"});
    Request(SCT_AES, SIOCT_XLR, 1, 1, 1);
    Run(20);
    ASSERT_TRUE(mpClock->IsLockedToRequest());
    Request(SCT_AES, SIOCT_XLR, 1, 1, 2);
    Run(20);
    EXPECT_EQ(mpClock->GetServed().inputNo, 2);
    EXPECT_TRUE(mpClock->IsLockedToRequest());
}

// A request's pair comes from a peer's document and may be any int: one
// that names no channel pair (below 1, beyond MADI's 32) serves no pair,
// as a pair of 0 does, and nothing overflows.
TEST_F(SysAudioClockTest, APairThatNamesNoChannelPairServesNone)
{
    Input({"aes", "15"});
    for (int pair : {-1, 33, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(pair);
        Request(SCT_AES, SIOCT_XLR, 1, pair);
        Run(20);
        EXPECT_EQ(mpClock->GetServed().pairIndex, -1);
        EXPECT_FALSE(mpClock->IsLockedToRequest());
    }
    Request(SCT_AES, SIOCT_XLR, 1, 32);
    Run(20);
    EXPECT_EQ(mpClock->GetServed().pairIndex, 62) << "MADI's last pair is a pair";
}

TEST_F(SysAudioClockTest, WhileTheSystemIsNotOkTheMachineWaitsAndKeepsItsLockFlag)
{
    Request(SCT_INTERNAL, SIOCT_NONE, 0, 0);
    Run(20);
    ASSERT_TRUE(mpClock->IsLockedToRequest());
    cJsonParseSysStatus::SetSysStatusTo(false);
    mpClock->Process();
    EXPECT_EQ(mpClock->GetState(), SAC_WAIT_FOR_SYS_OK);
    mpClock->Process();
    EXPECT_EQ(mpClock->GetState(), SAC_WAIT_FOR_SYS_OK);
    EXPECT_TRUE(mpClock->IsLocked());
    EXPECT_FALSE(mpClock->IsLockedToRequest());
    cJsonParseSysStatus::SetSysStatusTo(true);
    Request(SCT_INTERNAL, SIOCT_NONE, 0, 0);
    Run(20);
    EXPECT_TRUE(mpClock->IsLockedToRequest());
}

TEST_F(SysAudioClockTest, MachineStartsOnlyOnceTheSystemIsOk)
{
    cJsonParseSysStatus::SetSysStatusTo(false);
    Request(SCT_INTERNAL, SIOCT_NONE, 0, 0);
    mpClock->Process();
    EXPECT_EQ(mpClock->GetState(), SAC_WAIT_FOR_SYS_OK);
    cJsonParseSysStatus::SetSysStatusTo(true);
    Run(20);
    EXPECT_TRUE(mpClock->IsLockedToRequest());
}

TEST_F(SysAudioClockTest, LostSdiSignalSendsTheMachineBackToWaitForIt)
{
    Input({"sdi-status", "0", std::to_string(kSdi1080i25)});
    Input({"lock-sdi", "0", "1"});
    Request(SCT_SDI, SIOCT_BNC, 1, 1);
    Run(30);
    ASSERT_TRUE(mpClock->IsLockedToRequest());
    EXPECT_DOUBLE_EQ(mpClock->GetSdiRateInUse(), 28125.0);
    Input({"lock-sdi", "0", "0"});
    Run(3);
    EXPECT_EQ(mpClock->GetState(), SAC_WAIT_FOR_MCS_LOCK);
    EXPECT_FALSE(mpClock->IsLocked());
    Input({"lock-sdi", "0", "1"});
    Run(30);
    EXPECT_TRUE(mpClock->IsLockedToRequest());
}

TEST_F(SysAudioClockTest, Cs2000ThatDoesNotLockIsRestartedAfterOneSecond)
{
    ChipInput(Cs(), {"clkin", "0"});
    Request(SCT_INTERNAL, SIOCT_NONE, 0, 0);
    for (int i = 0; i < 6 && mpClock->GetState() != SAC_SET_WAIT_FOR_PLL_LOCK; ++i) {
        mpClock->Process();
        mClock.Advance(100000000u);
    }
    ASSERT_EQ(mpClock->GetState(), SAC_SET_WAIT_FOR_PLL_LOCK);
    Mark();
    for (int i = 0; i < 12 && mpClock->GetState() == SAC_SET_WAIT_FOR_PLL_LOCK; ++i) {
        mpClock->Process();
        mClock.Advance(100000000u);
    }
    EXPECT_EQ(mpClock->GetState(), SAC_WAIT_FOR_MCS_LOCK);
    EXPECT_GE(WritesTo(Cs(), 0x03), 2); // disabled and enabled again
    ChipInput(Cs(), {"clkin", "48000"});
    Run(20);
    EXPECT_TRUE(mpClock->IsLockedToRequest());
}

} // namespace
