// The SDI signal handler as the drivers' SDI timing source: line rates
// decoded from the logic's status words of the inputs, and the audio clock
// locking to an SDI input through it once the program has installed it.

#include "FpgaCrossPointSwitch.h"
#include "FpgaLcdControlReg.h"
#include "SimTca5555.h"
#include "boardservice/SdiStatus.h"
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
    HwRevision() = 0;                       // fixed SDI crosspoints: BNC cage 1 -> input 0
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

// The signal machine on the fake clock, 10 ms steps.
class SdiSignalMachineTest : public SdiSignalHandlerTest
{
protected:
    // SDI status words (bit 9 locked, 8 progressive, 10-11 and 13 receive
    // mode, 4-7 format, 0-3 rate code): SD 625i25 (PAL), HD 1080i25, 12G
    // 2160p59.94 (its ST 352 payload names the rate: byte 1 0xCE, rate
    // code 10 in bits 8-11).
    static constexpr uint32_t kSdPal = 0x695;
    static constexpr uint32_t kHd1080i25 = 0x205;
    static constexpr uint32_t k12g = 0x270A;
    static constexpr uint32_t k12gPayload5994 = 0xACE;

    void SetUp() override
    {
        SdiSignalHandlerTest::SetUp();
        if (HasFatalFailure())
            return;
        mExpander = Slot("/dev/i2c-1", 0x21);
        Mark();
    }
    // Runs the 10 ms step for ms milliseconds; counts the QPLL rate bit's
    // changes seen after each step.
    int Run(int ms)
    {
        int toggles = 0;
        bool bit = Qpll();
        for (int t = 0; t < ms; t += 10) {
            mpHandler->Process();
            mClock.Advance(10000000u);
            if (Qpll() != bit) {
                ++toggles;
                bit = !bit;
            }
        }
        return toggles;
    }
    bool Qpll() { return (Reg(cFpgaLcdControlReg::kMap) >> 29) & 1u; }
    // The HD-out line: pin 5 of the expander's port 1 output register.
    int HdOut() { return (State<SimTca5555State_t>(mExpander).regs[3] >> 5) & 1; }

    int mExpander = -1;
};

TEST_F(SdiSignalMachineTest, StableLockDrivesHdOutAndReportsTheFormat)
{
    EXPECT_EQ(HdOut(), 0) << "driven low at start";
    Signal(0, kSdPal, true);
    EXPECT_EQ(Run(1000), 0) << "an SD signal needs no QPLL toggle";
    EXPECT_EQ(HdOut(), 1) << "SD in: HD-out high";
    EXPECT_TRUE(mpHandler->IsLastReadOk());
    uint32_t width = 0, lines = 0, rate = 0;
    bool progressive = true;
    ASSERT_EQ(mpHandler->GetVideoFormat(&width, &lines, &rate, &progressive), 0);
    EXPECT_EQ(width, 720u); // ITU-R BT.656, 625-line
    EXPECT_EQ(lines, 576u);
    EXPECT_EQ(rate, 25000u);
    EXPECT_FALSE(progressive);
    EXPECT_EQ(mpHandler->GetLastWord(), kSdPal);

    Signal(0, kHd1080i25, true);
    Run(1000);
    EXPECT_EQ(HdOut(), 0) << "HD in: low again";
    ASSERT_EQ(mpHandler->GetVideoFormat(&width, &lines, &rate, &progressive), 0);
    EXPECT_EQ(width, 1920u);
    EXPECT_EQ(lines, 1080u);
    EXPECT_EQ(WritesTo(mExpander, 3), 2) << "SD in, SD out: the line written on changes only";
}

TEST_F(SdiSignalMachineTest, TwelveGFractionalPayloadTogglesTheQpllOnce)
{
    ASSERT_FALSE(mpHandler->IsQpllFractional()) << "the logic starts on the integer family";
    Input({"sdi-word", "0", "0", std::to_string(k12gPayload5994)});
    Signal(0, k12g, true);
    Mark();
    EXPECT_EQ(Run(3000), 1);
    EXPECT_TRUE(mpHandler->IsQpllFractional());
    EXPECT_TRUE(Qpll());
    // The receiver held in reset around the rate change.
    std::vector<uint32_t> resets;
    for (const RegAccess_t& w : Writes())
        if (w.map == 25)
            resets.push_back(w.value);
    EXPECT_EQ(resets, (std::vector<uint32_t>{0xF0F, 0}));
    EXPECT_EQ(mpHandler->GetState() == 3 || mpHandler->GetState() == 4, true) << mpHandler->GetState();
}

TEST_F(SdiSignalMachineTest, InputTheLogicHoldsLockedButThatDoesNotDecodeTogglesAboutEverySecond)
{
    Signal(0, kHd1080i25 & ~0x200u, true); // the logic's lock, no locked bit in the word
    const int toggles = Run(5000);
    EXPECT_GE(toggles, 4);
    EXPECT_LE(toggles, 6);
    // Without the logic's lock nothing is toggled.
    Signal(0, 0, false);
    EXPECT_EQ(Run(3000), 0);
}

TEST_F(SdiSignalMachineTest, RequestedInputIsSelectedInTheLogic)
{
    Signal(2, kHd1080i25, true);
    mpHandler->RequestInput(2);
    Run(500);
    EXPECT_EQ(mpHandler->GetVideoXpIndex(), 2);
    EXPECT_EQ(mpHandler->GetLastInput(), 2);
    uint32_t width = 0, lines = 0, rate = 0;
    bool progressive = true;
    EXPECT_EQ(mpHandler->GetVideoFormat(&width, &lines, &rate, &progressive), 0);
    mpHandler->RequestInput(1); // unlocked
    Run(500);
    EXPECT_NE(mpHandler->GetVideoFormat(&width, &lines, &rate, &progressive), 0);
}

TEST_F(SdiSignalMachineTest, OptionCardWordOfAllOnesIsAWordNotNone)
{
    rackd::cSdiSetStatus* set = rackd::cSdiSetStatus::GetInstance();
    ASSERT_NE(set, nullptr);
    rackd::cSdiStatus* status = set->GetStatus(3);
    ASSERT_NE(status, nullptr);
    status->mbUseOptStatus = true;
    EXPECT_EQ(set->GetStatus(3)->GetStatusWord(), 0u) << "none yet: unlocked";
    set->SetOptionCardStatus(0, 2, SIOCT_SFP, -1); // 0xFFFFFFFF as the card sent it
    EXPECT_EQ(set->GetStatus(3)->GetStatusWord(), 0xFFFFFFFFu);
    set->SetOptionCardStatus(0, 0, SIOCT_SFP, 5); // cage 0: no input has it
    EXPECT_EQ(set->GetStatus(3)->GetStatusWord(), 0xFFFFFFFFu);
}

} // namespace
