// The TCA5555 port expander model against the PCA9555 register set.
#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimContext.h"
#include "SimTca5555.h"

#include <fcntl.h>

namespace {

class SimTca5555Test : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        UseBoard(R"({"board": "main", "devices": [{"node": "/dev/i2c-1", "model": "i2c-bus"},
                  {"node": "/dev/i2c-1", "address": "0x21", "model": "tca5555"}]})");
        fd = plat::Open("/dev/i2c-1", O_RDWR);
        ASSERT_GE(fd, 0);
        slot = Slot("/dev/i2c-1", 0x21);
    }
    void TearDown() override
    {
        plat::Close(fd);
        testsupport::cSimBoardTest::TearDown();
    }
    uint8_t Reg(uint8_t r) { return Fetch(fd, 0x21, {r}, 1)[0]; }
    int fd = -1;
    int slot = -1;
};

TEST_F(SimTca5555Test, PowerUpRegisters)
{
    // Inputs pulled up, outputs latched high, no inversion, every pin an input.
    const uint8_t expected[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF};
    for (uint8_t r = 0; r < 8; ++r)
        EXPECT_EQ(Reg(r), expected[r]) << int(r);
}

TEST_F(SimTca5555Test, DataBytesAlternateWithinTheRegisterPair)
{
    EXPECT_EQ(Send(fd, 0x21, {0x02, 0x12, 0x34, 0x56}), 0); // out0, out1, out0
    EXPECT_EQ(Reg(2), 0x56);
    EXPECT_EQ(Reg(3), 0x34);
    EXPECT_EQ(Send(fd, 0x21, {0x07, 0xAA, 0xBB}), 0); // cfg1 then cfg0
    EXPECT_EQ(Fetch(fd, 0x21, {0x06}, 3), (std::vector<uint8_t>{0xBB, 0xAA, 0xBB}));
    EXPECT_EQ(Fetch(fd, 0x21, {0x05}, 2), (std::vector<uint8_t>{0x00, 0x00}));
    // Only the command byte's three low bits count: 0x0C is register 4.
    EXPECT_EQ(Send(fd, 0x21, {0x0C, 0x0F}), 0);
    EXPECT_EQ(Reg(4), 0x0F);
}

TEST_F(SimTca5555Test, InputPortShowsPinLevelsUnderPolarityInversion)
{
    const struct {
        uint8_t config, output, polarity, outside, input;
    } cases[] = {
        {0xFF, 0x00, 0x00, 0xA5, 0xA5}, // all inputs: the outside levels
        {0x00, 0x3C, 0x00, 0xFF, 0x3C}, // all outputs: the driven levels
        {0x0F, 0x50, 0x00, 0x03, 0x53}, // high nibble outputs, low nibble inputs
        {0xFF, 0x00, 0xF0, 0xA5, 0x55}, // inversion of the high nibble
        {0x00, 0x81, 0x01, 0x00, 0x80}, // inversion applies to output pins too
    };
    for (const auto& c : cases) {
        ChipInput(slot, {"port", "1", std::to_string(c.outside)});
        EXPECT_EQ(Send(fd, 0x21, {0x03, c.output}), 0);
        EXPECT_EQ(Send(fd, 0x21, {0x05, c.polarity}), 0);
        EXPECT_EQ(Send(fd, 0x21, {0x07, c.config}), 0);
        EXPECT_EQ(Reg(1), c.input) << std::hex << int(c.config) << " " << int(c.output);
    }
    // Writes to an input port change nothing.
    EXPECT_EQ(Send(fd, 0x21, {0x01, 0x00}), 0);
    EXPECT_EQ(Reg(1), 0x80);
    // Models wired to a pin see the same level.
    cSimContext ctx(mpSim->Image(), mpSim, slot);
    EXPECT_EQ(cSimTca5555::PinLevel(ctx, 1, 0), 1);
    EXPECT_EQ(cSimTca5555::PinLevel(ctx, 1, 1), 0);
}

TEST_F(SimTca5555Test, OutsideLevelOfOnePinIsAnInput)
{
    ChipInput(slot, {"pin", "0", "6", "0"});
    EXPECT_EQ(Reg(0), 0xBF);
    ChipInput(slot, {"pin", "0", "6", "1"});
    EXPECT_EQ(Reg(0), 0xFF);
    std::string message;
    EXPECT_NE(mpSim->SetInput(slot, {"pin", "2", "0", "1"}, &message), 0);
}

} // namespace
