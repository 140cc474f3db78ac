// The SDI signal handler as the drivers' SDI timing source: line rates
// decoded from the logic's status words of the inputs, and the audio clock
// locking to an SDI input through it once the program has installed it.

#include "FpgaCrossPointSwitch.h"
#include "FpgaSdi.h"
#include "ServiceFixture.h"
#include "SimClockCs2000.h"

#include <string>

namespace {

using rackd::cSdiSignalHandler;

// SDI status words: rate code bits 0-3, format bits 4-7, progressive bit 8,
// locked bit 9, fractional bit 12.
constexpr uint32_t kSdi1080i25 = 0x205;
constexpr uint32_t kSdi720p5994 = 0x131A;
constexpr uint32_t kHd1080i25Ratio = 0x369D0369; // 24.576 MHz / (1125 lines x 25 Hz), 12.20

class SdiSignalHandlerTest : public cServiceFixture
{
protected:
    void SetUp() override
    {
        cServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(cFpgaSdi::GetInstance(), nullptr); // the logic's SDI registers, as at start-up
        mpHandler = cSdiSignalHandler::GetInstance();
        ASSERT_NE(mpHandler, nullptr);
        mpHandler->Init(0); // the hardware manager's reactor set-up
    }
    void Signal(int input, uint32_t word, bool locked)
    {
        Input({"sdi-status", std::to_string(input), std::to_string(word)});
        Input({"lock-sdi", std::to_string(input), locked ? "1" : "0"});
    }

    cSdiSignalHandler* mpHandler = nullptr;
};

struct LineRate_t {
    const char* name;
    int input;
    uint32_t word;
    bool locked;
    int result;
    double rate;
};

TEST_F(SdiSignalHandlerTest, LineRateOfAnInputFollowsItsStatusWord)
{
    const LineRate_t rows[] = {
        // SMPTE ST 274: 1125 lines per frame; ST 296: 750.
        {"1080i25 on input 0", 0, kSdi1080i25, true, 0, 1125 * 25.0},
        {"720p59.94 on input 1", 1, kSdi720p5994, true, 0, 750 * 60000.0 / 1001.0},
        {"unlocked input 2", 2, kSdi1080i25, false, 0, 1.0},
        {"no input 4", 4, 0, false, 1, 1.0},
    };
    for (const LineRate_t& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.input <= 3)
            Signal(row.input, row.word, row.locked);
        double rate = -1.0;
        EXPECT_EQ(mpHandler->GetSdiLineRate(row.input, &rate), row.result);
        EXPECT_NEAR(rate, row.rate, row.rate * 1e-9);
    }
}

TEST_F(SdiSignalHandlerTest, AudioClockLocksToAnSdiInputThroughTheInstalledHandler)
{
    cSdiTimingSource::Install(mpHandler); // the program's start-up
    HwRevision = 0;                       // fixed SDI crosspoints: BNC cage 1 -> input 0
    cJsonParseSysStatus::SetSysStatusTo(true);
    Signal(0, kSdi1080i25, true);
    cSysAudioClock* clock = cSysAudioClock::GetInstance();
    ASSERT_NE(clock, nullptr);
    clock->SetSlot(0);
    ASSERT_EQ(clock->InitCs2k(), 0);
    cClockSourceRequest& r = cClockSourceRequest::Instance();
    r.SetSysClockType(SCT_SDI);
    r.SetSysClockConnectorType(SIOCT_BNC);
    r.SetSysClockSlot(0);
    r.SetSysClockCage(1);
    r.SetSysClockInputNo(1);
    r.SetSysClockPair(1);
    r.SetCount(7);
    r.mbNewRequest = true;
    for (int i = 0; i < 40 && clock->GetState() != SAC_MONITOR_CLOCK; ++i) {
        clock->Process();
        mClock.Advance(100000000u);
    }
    EXPECT_TRUE(clock->IsLockedToRequest());
    EXPECT_DOUBLE_EQ(clock->GetSdiRateInUse(), 28125.0);
    const int cs = Slot("/dev/i2c-1", 0x4F);
    EXPECT_EQ(cSimClockCs2000::AppliedRatio(State<SimClockCs2000State_t>(cs), 1), kHd1080i25Ratio);

    cSdiSignalHandler::DeleteInstance();
    EXPECT_EQ(cSdiTimingSource::Installed(), nullptr);
}

} // namespace
