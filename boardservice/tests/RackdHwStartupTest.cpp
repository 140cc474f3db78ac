// The real Rackd's hardware start-up on simulated boards that differ where
// the start-up branches: the logic's hardware revision (2 has no Si5340 to
// program), the option card's type on its identity lines (the audio-over-IP
// cards 0 and 4 hold start-up 5 s; type 4 also sets bit 14 of the LCD
// control register) and a missing I2C bus (the device manager fails: the
// card and clock steps still run, the logic is not initialised, and the
// program runs all the same).

#include "RackdProcessFixture.h"
#include "SimSi5340.h"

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

} // namespace
