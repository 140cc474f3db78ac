// The hardware manager's start-up wait for the SDI clocks (the Si5340's
// outputs the logic takes), in-process on simulated boards whose clocks are
// not ready at power-up, on the fake clock. Read from the board's log: the
// configurations programmed in turn (MAP 48: bit 16 the program request,
// bit 17 the configuration), 350 ms from a request to its end, then at most
// ten polls 350 ms apart; "FpgaSdiClocksNotReady = %d" once per round with
// the not-ready flag of its last poll; a reprogramming refused while the
// clocks are not ready; and the give-up after 5000 rounds, before the logic
// is touched.

#include "SdiClockProgramming.h"
#include "ServiceFixture.h"
#include "boardservice/WxPlayer.h"
#include "boardservice/rackd/HwStartup.h"
#include "DeviceManager.h"
#include "Logger.h"
#include "MqSignals.h"
#include "SimProfile.h"
#include "SimSi5340.h"
#include "StopDeadline.h"
#include "testsupport/BoardProfile.h"
#include "testsupport/CaptureStd.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kProgramRequest = 1u << 16;
constexpr uint32_t kConfigSelect = 1u << 17;
constexpr uint64_t kMs = 1000000ull;
constexpr uint64_t kWaitNs = 350 * kMs;        // from a request to its end, and between polls
constexpr uint64_t kRoundNs = 11 * kWaitNs;    // the end's wait and ten polls
constexpr int kRounds = 5000;
const char* const kRefused = "Trying to reprogram PLL when GetSdiClockReadyStatus() is already low";
const char* const kLogicInitialised = "FPGA Version :: 0x";

class HwStartupTest : public cServiceFixture
{
protected:
    // The default board with its logic's SDI clocks as clocks says (a JSON
    // member of the logic's config).
    void UseClocks(const std::string& clocks)
    {
        UseBoard(testsupport::WithDeviceConfig(cSimProfile::DefaultText("main"), "/dev/zynq_fpga", -1,
                                               R"({"version": "0x24031500", "hwRevision": 1, )" + clocks + "}"));
        Mark();
    }

    // HwInit's result; *printed gets what it printed (the console carries
    // the log at the program's level, Debug, while it runs). The start-up
    // opens the buses itself, as the program's first user of them.
    static int Run(std::string* printed)
    {
        DeviceManagerDeInit();
        Logger* logger = Logger::GetInstance();
        const MsgLevel_e level = logger->GetLogLevel();
        logger->SetLogLevel(MsgLevel_Debug);
        logger->AttachConsole();
        int rc = -1;
        const testsupport::CapturedOutput out = testsupport::CaptureStdStreams([&] { rc = rackd::HwInit(logger); });
        logger->DetachConsole();
        logger->SetLogLevel(level);
        *printed = out.out + out.err;
        return rc;
    }

    // The not-ready flags of the round lines, in order.
    static std::vector<int> RoundLines(const std::string& printed)
    {
        std::vector<int> flags;
        std::istringstream in(printed);
        const std::string marker = "FpgaSdiClocksNotReady = ";
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(marker);
            if (at != std::string::npos)
                flags.push_back(line[at + marker.size()] - '0');
        }
        return flags;
    }
    static size_t Count(const std::string& printed, const std::string& text)
    {
        size_t n = 0;
        for (size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1))
            ++n;
        return n;
    }

    // The start-up's writes of the programming bits, in order.
    std::vector<SdiClockProgramming_t> Programming()
    {
        std::vector<std::pair<uint32_t, uint64_t>> writes;
        for (const RegAccess_t& w : Writes())
            if (w.map == kSdiClockControlMap)
                writes.emplace_back(w.value, w.timeNs);
        return SdiClockProgramming(writes);
    }
    uint32_t LineReads()
    {
        return State<SimSi5340State_t>(Slot("/sys/class/gpio/gpio878")).reads;
    }
};

// The clocks come up 5 s after power-up; the board locks with configuration
// 0, selected at power-up. Round 1 programs configuration 1 (the opposite of
// the one found) and sees no clocks in its ten polls; round 2 asks for 0
// while they are still down and is refused, and the clocks come up during
// its polls, locked to configuration 1 the board does not take; round 3
// programs 1 again; round 4 programs 0 and locks at its first poll. Start-up
// then goes on to the logic.
TEST_F(HwStartupTest, ClocksNotReadyAtPowerUpAreProgrammedInTurnUntilTheyLock)
{
    UseClocks(R"("sdiClockReadyAfterMs": 5000)");
    const uint64_t start = mClock.Now();
    std::string printed;
    EXPECT_EQ(Run(&printed), 0) << printed;

    EXPECT_EQ(RoundLines(printed), (std::vector<int>{1, 0, 0, 0})) << printed;
    EXPECT_EQ(Count(printed, kRefused), 1u) << "round 2 asked while the clocks were down";
    const std::vector<SdiClockProgramming_t> p = Programming();
    ASSERT_GE(p.size(), 7u);
    // Round 1: request at power-up, its end 350 ms later.
    EXPECT_TRUE(p[0].request);
    EXPECT_EQ(p[0].configuration, 1);
    EXPECT_EQ(p[0].timeNs - start, 0u);
    EXPECT_FALSE(p[1].request);
    EXPECT_EQ(p[1].timeNs - p[0].timeNs, kWaitNs);
    // Round 2: refused, so only its end, ten polls after round 1's end.
    EXPECT_FALSE(p[2].request);
    EXPECT_EQ(p[2].timeNs - start, kRoundNs + kWaitNs);
    // Rounds 3 and 4: configuration 1, then 0.
    EXPECT_TRUE(p[3].request);
    EXPECT_EQ(p[3].configuration, 1);
    EXPECT_EQ(p[3].timeNs - start, 2 * kRoundNs);
    EXPECT_FALSE(p[4].request);
    EXPECT_EQ(p[4].timeNs - p[3].timeNs, kWaitNs);
    EXPECT_TRUE(p[5].request);
    EXPECT_EQ(p[5].configuration, 0);
    EXPECT_EQ(p[5].timeNs - start, 3 * kRoundNs);
    EXPECT_FALSE(p[6].request);
    EXPECT_EQ(p[6].timeNs - p[5].timeNs, kWaitNs);
    for (size_t i = 7; i < p.size(); ++i)
        EXPECT_FALSE(p[i].request) << "no programming after the lock (write " << i << ")";
    // The loss-of-lock line is read only while the clocks are ready: the
    // polls of round 2 from 5 s on (at 5.25 s to 7.7 s: 8 of them), of
    // round 3 (10) and the one of round 4, and the final check.
    EXPECT_EQ(LineReads(), 8u + 10u + 1u + 1u);
    EXPECT_EQ(Count(printed, kLogicInitialised), 1u) << "start-up went on to the logic";
    EXPECT_NE(rackd::cWxPlayer::Existing(), nullptr);
}

// A stop while the clocks are awaited ends the wait within its step, and
// clocks the stop kept from coming up are no failure: the program ends.
TEST_F(HwStartupTest, AStopEndsTheWaitForTheClocksWithinItsStep)
{
    UseClocks(R"("sdiClockReady": false)");
    const uint64_t start = mClock.Now();
    mClock.At(start + 1000 * kMs, [] { MqRequestStop(); }); // in the first round's second poll
    std::string printed;
    const int rc = Run(&printed);
    MqClearStopRequest();
    EXPECT_EQ(rc, 0) << printed;
    EXPECT_LE(mClock.Now() - start, (1000 + kStopLookMs) * kMs) << "the start waited on after the stop";
    EXPECT_EQ(RoundLines(printed).size(), 1u) << "the round the stop came in is the last\n" << printed;
}

// Clocks that never come up: 5000 rounds of 3.85 s, each logged as not
// ready; only the first request is written (the rest are refused); then
// start-up gives up before the logic and the player.
TEST_F(HwStartupTest, ClocksThatNeverComeUpAreGivenUpAfterFiveThousandRounds)
{
    UseClocks(R"("sdiClockReady": false)");
    const uint64_t start = mClock.Now();
    std::string printed;
    EXPECT_EQ(Run(&printed), 1);

    const std::vector<int> rounds = RoundLines(printed);
    EXPECT_EQ(rounds, std::vector<int>(kRounds, 1));
    EXPECT_EQ(Count(printed, kRefused), size_t(kRounds - 1));
    EXPECT_EQ(mClock.Now() - start, uint64_t(kRounds) * kRoundNs) << "every round waited its 3.85 s";
    EXPECT_EQ(Reg(kSdiClockControlMap) & (kProgramRequest | kConfigSelect), kConfigSelect)
        << "configuration 1 of the only written request, its request ended";
    EXPECT_EQ(LineReads(), 0u) << "the line is not read while the clocks are down";
    EXPECT_EQ(Count(printed, kLogicInitialised), 0u) << "the logic is not touched";
    EXPECT_EQ(rackd::cWxPlayer::Existing(), nullptr);
}

} // namespace
