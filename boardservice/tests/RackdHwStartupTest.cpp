// The real Rackd's hardware start-up on simulated boards that differ where
// the start-up branches: the logic's hardware revision (2 has no Si5340 to
// program), the option card's type on its identity lines (the audio-over-IP
// cards 0 and 4 hold start-up 5 s; type 4 also sets bit 14 of the LCD
// control register), a missing I2C bus (the device manager fails: the
// card and clock steps still run, the logic is not initialised, and the
// program runs all the same), and SDI clocks that come up only a second
// after the start-up first asks for them (the start-up programs the other configuration, then the one the
// board locks with, and goes on once they lock; HwStartupTest follows every
// round and the give-up on the fake clock).

#include "RackdProcessFixture.h"
#include "SdiClockProgramming.h"
#include "Plat.h"
#include "SimSi5340.h"
#include "testsupport/BoardProfile.h"

#include <gtest/gtest.h>

#include <optional>

using namespace testsupport;

namespace {

constexpr uint32_t kMapLcdControl = 48;
constexpr uint32_t kBit14 = 1u << 14;
constexpr int64_t kAoipSettleMs = 5000;

const char* const kRevisionWarning = "HW Revision 2 ignoring si5340 configuration";
const char* const kAoip = "Detected AOIP Option card, sleep for 5 seconds before proceeding.";
const char* const kDeviceManager = "Device Manager initialization falied ";
const char* const kLogicInitialised = "FPGA Version :: 0x";

struct StartupRow
{
    const char* name;
    int cardType;     // on the identity lines; -1 the healthy board's analysis card
    int hwRevision;   // -1 the healthy board's
    bool withoutBus5; // "/dev/i2c-5" and its chip left out: the device manager fails
    // Expected:
    bool revisionWarning;
    bool si5340Read;
    bool aoipSettle;
    bool bit14;
    bool logicInitialised;
};

class RackdHwStartupTest : public cRackdProcessTest, public ::testing::WithParamInterface<StartupRow>
{
protected:
    static std::string Board(const StartupRow& row)
    {
        const std::string text = Profile(row.cardType, row.hwRevision);
        if (!row.withoutBus5)
            return text;
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        rapidjson::Value& devices = doc["devices"];
        for (auto d = devices.Begin(); d != devices.End();) {
            if (std::strcmp((*d)["node"].GetString(), "/dev/i2c-5") == 0)
                d = devices.Erase(d);
            else
                ++d;
        }
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        doc.Accept(w);
        return sb.GetString();
    }

    uint32_t Si5340Reads()
    {
        cBoardImage::cLock lock(*mpBoard);
        const int slot = mpBoard->FindSlot("/sys/class/gpio/gpio878");
        return static_cast<const SimSi5340State_t*>(mpBoard->State(slot))->reads;
    }

    // The logger's time stamp (ms) of the first record containing text.
    std::optional<uint64_t> LoggedAt(const std::string& text) const
    {
        for (const SinkRecord& r : sink.Records()) {
            if (r.message.find(text) == std::string::npos)
                continue;
            if (const auto parts = SplitSinkMessage(r.message))
                return parts->timeMs;
        }
        return std::nullopt;
    }
};

TEST_P(RackdHwStartupTest, StartUpTakesTheBoardsBranchesAndTheProgramRuns)
{
    const StartupRow& row = GetParam();
    Options options;
    options.profile = Board(row);
    StartRackd(options); // returns once every peer is heard: the reactor runs
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(sink.WaitForText("Got IP for lo : 169.254.2.2 @ slot 0", Millis(0)));

    EXPECT_EQ(Logged(kRevisionWarning), row.revisionWarning ? 1u : 0u);
    EXPECT_EQ(Si5340Reads() > 0, row.si5340Read) << Si5340Reads() << " reads of the loss-of-lock line";
    EXPECT_EQ(Logged(kAoip), row.aoipSettle ? 1u : 0u);
    EXPECT_EQ((Reg(kMapLcdControl) & kBit14) != 0, row.bit14) << std::hex << Reg(kMapLcdControl);
    EXPECT_EQ(Logged(kLogicInitialised), row.logicInitialised ? 1u : 0u);
    // The start-up logs the device manager's failure and the program logs
    // the start-up's.
    EXPECT_EQ(Logged(kDeviceManager), row.withoutBus5 ? 2u : 0u);
    if (row.aoipSettle) {
        const auto settled = LoggedAt(kAoip);
        const auto logic = LoggedAt(kLogicInitialised);
        ASSERT_TRUE(settled && logic);
        EXPECT_GE(static_cast<int64_t>(*logic - *settled), kAoipSettleMs) << "the logic came up before the card settled";
    }
    // Still a running program: it answers the supervisor.
    ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                            [&] { return observer.Count(harness::TopicOn("HwmProbesConf", StatesIpc())) > 0; },
                            kTimeout, Millis(300)));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, RackdHwStartupTest,
    ::testing::Values(
        //          name             card rev  no bus5 warn   si5340 aoip   bit14  logic
        StartupRow{"HealthyBoard", -1, -1, false, false, true, false, false, true},
        StartupRow{"Revision2", -1, 2, false, true, false, false, false, true},
        StartupRow{"AoipCard0", 0, -1, false, false, true, true, false, true},
        StartupRow{"AoipJackCard4", 4, -1, false, false, true, true, true, true},
        StartupRow{"AnalogueCard2", 2, -1, false, false, true, false, false, true},
        StartupRow{"WithoutI2cBus5", -1, -1, true, false, true, false, false, false}),
    [](const ::testing::TestParamInfo<StartupRow>& info) { return std::string(info.param.name); });

class RackdSdiClockStartupTest : public cRackdProcessTest
{
protected:
    // Rackd's writes of the logic's control register, as programming.
    std::vector<SdiClockProgramming_t> Programming()
    {
        std::vector<std::pair<uint32_t, uint64_t>> writes;
        const int logic = mpBoard->FindSlot("/dev/zynq_fpga", -1);
        for (const SimLogEntry_t& e : mpBoard->LogSince(0)) {
            if (e.slot != logic || e.op != SimOp_Write || e.result != 0 || e.pid != rackd.Pid() ||
                e.address != kSdiClockControlMap)
                continue;
            uint32_t v = 0;
            std::memcpy(&v, e.data, sizeof v);
            writes.emplace_back(v, e.timeNs);
        }
        return SdiClockProgramming(writes);
    }

    // Waits for Rackd's first programming request, then lets the clocks
    // come up `afterMs` later. Timed from the request rather than from
    // power-up, so that a slow start (a loaded machine, an instrumented
    // build) still finds the clocks down.
    void ClocksUpAfterFirstRequest(uint64_t afterMs)
    {
        const bool requested = WaitUntil(
            [&] {
                for (const SdiClockProgramming_t& p : Programming())
                    if (p.request)
                        return true;
                return false;
            },
            kStartTimeout, Millis(20));
        if (!requested)
            return; // the test finds no request and says so
        cBoardImage::cLock lock(*mpBoard);
        auto* s = static_cast<SimFpgaMainState_t*>(mpBoard->State(mpBoard->FindSlot("/dev/zynq_fpga", -1)));
        s->clockReadyAtNs = plat::MonotonicNs() + afterMs * 1000000u;
    }
};

// The clocks are down when Rackd starts and come up a second after its
// first request; the board locks with configuration 0, the one selected at
// power-up. Rackd finds them down, programs configuration 1 (the opposite),
// whose round ends without a lock once they are up; programs 0 next, which locks; each request ends 350 ms
// after it was made, each round is logged, and start-up goes on to the
// logic and the reactor.
TEST_F(RackdSdiClockStartupTest, ClocksThatComeUpLateAreProgrammedInTurnThenStartUpGoesOn)
{
    Options options;
    options.profile = testsupport::WithDeviceConfig(
        cSimProfile::DefaultText("main"), "/dev/zynq_fpga", -1,
        R"({"version": "0x24031500", "hwRevision": 1, "sdiClockReady": false})");
    options.duringStartUp = [this] { ClocksUpAfterFirstRequest(1000); };
    StartRackd(options);
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<SdiClockProgramming_t> all = Programming();
    std::vector<SdiClockProgramming_t> requests;
    for (const SdiClockProgramming_t& p : all)
        if (p.request)
            requests.push_back(p);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].configuration, 1);
    EXPECT_EQ(requests[1].configuration, 0);
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        if (!all[i].request)
            continue;
        EXPECT_FALSE(all[i + 1].request) << "each request is ended before the next";
        EXPECT_GE(all[i + 1].timeNs - all[i].timeNs, uint64_t(350) * 1000000u) << "the request is held 350 ms";
    }
    EXPECT_EQ(Logged("FpgaSdiClocksNotReady = 0"), 2u) << "two rounds, both ending with the clocks up";
    EXPECT_EQ(Logged("FpgaSdiClocksNotReady = 1"), 0u);
    ASSERT_EQ(Logged(kLogicInitialised), 1u) << "start-up went on to the logic";
    // Still a running program: it answers the supervisor.
    ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                            [&] { return observer.Count(harness::TopicOn("HwmProbesConf", StatesIpc())) > 0; },
                            kTimeout, Millis(300)));
}

} // namespace
