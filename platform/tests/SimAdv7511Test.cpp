// The ADV7511 model through the kernel's I2C request, as the transmitter's
// programming guide describes it: read-only status and id registers, the
// power-down bit, interrupt flags cleared by writing 1, the EDID read after
// power-up with HPD high into the EDID map at 0x3F, hot plug and the
// monitor-sense delay on the plat clock; and simboard's monitor command from
// another process.

#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimAdv7511.h"
#include "SimProfile.h"
#include "testsupport/Process.h"

#include <fcntl.h>
#include <fstream>

namespace {

const char* const kAdv7511Board = R"({"board": "main", "devices": [
  {"node": "/dev/i2c-2", "model": "i2c-bus"},
  {"node": "/dev/i2c-2", "address": "0x39", "model": "adv7511",
   "config": {"monitor": false, "edid": "00ffffffffffff00 0102030405"}},
  {"node": "/dev/i2c-2", "address": "0x3f", "model": "adv7511-edid"}]})";

constexpr uint16_t kMain = 0x39;
constexpr uint16_t kEdid = 0x3F;

class SimAdv7511Test : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        UseBoard(kAdv7511Board);
        bus = plat::Open("/dev/i2c-2", O_RDWR);
        ASSERT_GE(bus, 0);
        chip = Slot("/dev/i2c-2", kMain);
    }
    void TearDown() override
    {
        plat::Close(bus);
        testsupport::cSimBoardTest::TearDown();
    }
    uint8_t Read(uint8_t reg) { return Fetch(bus, kMain, {reg}, 1)[0]; }
    int Write(uint8_t reg, uint8_t value) { return Send(bus, kMain, {reg, value}); }

    int bus = -1;
    int chip = -1;
};

TEST_F(SimAdv7511Test, IdentityAndStatusRegistersAreReadOnly)
{
    EXPECT_EQ(Read(0x00), 0x14);
    EXPECT_EQ(Fetch(bus, kMain, {0xF5}, 2), (std::vector<uint8_t>{0x75, 0x11}));
    EXPECT_EQ(Read(0x41) & 0x40, 0x40); // powered down from power-on
    EXPECT_EQ(Read(0x43), 0x7E);        // EDID map at 0x3F
    for (uint8_t reg : {0x00, 0x42, 0xF5, 0xF6}) {
        const uint8_t before = Read(reg);
        EXPECT_EQ(Write(reg, uint8_t(~before)), 0); // acknowledged ...
        EXPECT_EQ(Read(reg), before) << int(reg);   // ... not taken
    }
    // Ordinary registers keep what is written, with auto-increment.
    ASSERT_EQ(Send(bus, kMain, {0x30, 0x1B, 0x82, 0x80}), 0);
    EXPECT_EQ(Fetch(bus, kMain, {0x30}, 3), (std::vector<uint8_t>{0x1B, 0x82, 0x80}));
}

TEST_F(SimAdv7511Test, EdidIsReadAfterPowerUpWithHotPlugAndFlagsClearOnWritingOne)
{
    EXPECT_EQ(Read(0x42) & 0x60, 0x00);
    ChipInput(chip, {"plug", "3000"});
    EXPECT_EQ(Read(0x42) & 0x60, 0x40);      // HPD, no sense yet
    EXPECT_EQ(Read(0x96), 0x80);             // HPD interrupt only: powered down, no EDID
    EXPECT_EQ(State<SimAdv7511State_t>(chip).edidReads, 0u);
    ASSERT_EQ(Write(0x41, 0x10), 0);         // power up
    EXPECT_EQ(Read(0x96), 0x84);             // EDID ready
    EXPECT_EQ(Fetch(bus, kEdid, {0x00}, 16),
              (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                    0xFF, 0xFF, 0xFF}));
    // Writing 0 changes nothing; writing 1 clears that flag alone.
    ASSERT_EQ(Write(0x96, 0x00), 0);
    EXPECT_EQ(Read(0x96), 0x84);
    ASSERT_EQ(Write(0x96, 0x04), 0);
    EXPECT_EQ(Read(0x96), 0x80);
    // Monitor sense rises 3 s after the hot plug.
    mClock.Advance(2999000000ull);
    EXPECT_EQ(Read(0x42) & 0x20, 0x00);
    mClock.Advance(1000000ull);
    EXPECT_EQ(Read(0x42) & 0x20, 0x20);
    EXPECT_EQ(Read(0x96) & 0x40, 0x40);
    ASSERT_EQ(Write(0x96, 0xFF), 0);
    ChipInput(chip, {"unplug"});
    EXPECT_EQ(Read(0x42) & 0x60, 0x00);
    EXPECT_EQ(Read(0x96), 0xC0);
    // A new EDID on a plugged, powered monitor is read at once.
    ASSERT_EQ(Write(0x96, 0xFF), 0);
    ChipInput(chip, {"plug"});
    ChipInput(chip, {"edid-hex", "00ffffffffffff00aa"});
    EXPECT_EQ(Fetch(bus, kEdid, {0x08}, 2), (std::vector<uint8_t>{0xAA, 0xFF}));
    EXPECT_EQ(State<SimAdv7511State_t>(chip).edidReads, 3u);
}

TEST_F(SimAdv7511Test, BadConfigsAndInputsAreRefused)
{
    std::string message;
    EXPECT_NE(mpSim->SetInput(chip, {"plug", "-1"}, &message), 0);
    EXPECT_NE(mpSim->SetInput(chip, {"edid-hex", "0g"}, &message), 0);
    EXPECT_NE(mpSim->SetInput(chip, {"edid-hex", std::string(514, '0')}, &message), 0);
    EXPECT_NE(mpSim->SetInput(chip, {"dance"}, &message), 0);
    for (const char* config : {R"({"monitor": 1})", R"({"edid": "abc"})", R"({"senseMs": -5})"}) {
        cSimProfile profile;
        std::string error;
        const std::string json = std::string(R"({"board": "main", "devices": [{"node": "/dev/i2c-2", "address": "0x39",
            "model": "adv7511", "config": )") + config + "}]}";
        ASSERT_TRUE(profile.Parse(json, &error)) << error;
        EXPECT_EQ(cBoardImage::Create(mRunRoot.Under("/bad.board"), profile, true, &error), nullptr) << config;
    }
}

// simboard (another process) plugs a monitor and loads an EDID file into the
// board this test's process has open.
TEST_F(SimAdv7511Test, SimboardPlugsUnplugsAndLoadsAnEdidFile)
{
    plat::InstallBackend(nullptr);
    const std::string sim = SIMBOARD_EXE;
    testsupport::OutputOf({sim, "create", "--replace"});
    std::string error;
    ASSERT_TRUE(mBoard.Attach(cBoardImage::DefaultPath("main"), &error)) << error;
    InstallBoard();
    const int slot = Slot("/dev/i2c-2", kMain);
    ASSERT_GE(slot, 0) << "the default board has the transmitter";
    SimAdv7511State_t& s = State<SimAdv7511State_t>(slot);
    EXPECT_EQ(s.plugged, 1);
    EXPECT_EQ(s.edidLen, 256u);
    const std::string file = mRunRoot.Under("/monitor.bin");
    {
        std::ofstream out(file, std::ios::binary);
        const char bytes[] = {0x00, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0x00, 0x42};
        out.write(bytes, sizeof bytes);
    }
    testsupport::OutputOf({sim, "monitor", "unplug"});
    EXPECT_EQ(s.plugged, 0);
    testsupport::OutputOf({sim, "monitor", "edid", file});
    EXPECT_EQ(s.edidLen, 9u);
    EXPECT_EQ(s.edid[8], 0x42);
    testsupport::OutputOf({sim, "monitor", "plug", "500"});
    EXPECT_EQ(s.plugged, 1);
    EXPECT_EQ(s.senseMs, 500u);
    EXPECT_NE(testsupport::OutputOf({sim, "monitor", "edid", mRunRoot.Under("/none.bin")}).find("cannot read"),
              std::string::npos);
    EXPECT_NE(testsupport::OutputOf({sim, "show"}).find("ADV7511: monitor plugged"), std::string::npos);
}

} // namespace
