// The I2C bus node as i2c-dev serves it, and the PCA9546A bus switch routing
// addresses to its downstream channels.
#include "testsupport/SimBoardTest.h"

#include "Plat.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

namespace {

// Bus 1 with a switch at 0x77; register files at 0x50 behind channels 0 and
// 2, a register file on the bus itself at 0x20, one absent chip at 0x21.
const char* const kProfile = R"({"board": "main", "devices": [
  {"node": "/dev/i2c-1", "model": "i2c-bus", "config": {"kernelBound": ["0x68"]}},
  {"node": "/dev/i2c-1", "address": "0x77", "model": "pca9546a"},
  {"node": "/dev/i2c-1", "address": "0x20", "model": "i2c-regfile", "config": {"registers": {"0": "0x11"}}},
  {"node": "/dev/i2c-1", "address": "0x21", "model": "i2c-regfile", "absent": true},
  {"node": "/dev/i2c-1/0x77/0", "address": "0x50", "model": "i2c-regfile", "config": {"registers": {"0": "0xF0"}}},
  {"node": "/dev/i2c-1/0x77/2", "address": "0x50", "model": "i2c-regfile", "config": {"registers": {"0": "0x3C"}}}
]})";

class SimI2cBusTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        UseBoard(kProfile);
        fd = plat::Open("/dev/i2c-1", O_RDWR);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override
    {
        plat::Close(fd);
        testsupport::cSimBoardTest::TearDown();
    }
    int fd = -1;
};

TEST_F(SimI2cBusTest, SlaveAddressRequestChecksTheAddressOnly)
{
    const struct {
        unsigned long request;
        unsigned long address;
        int err;
    } cases[] = {
        {I2C_SLAVE, 0x00, 0},         {I2C_SLAVE, 0x55, 0}, // nobody there: not checked here
        {I2C_SLAVE, 0x7F, 0},         {I2C_SLAVE, 0x80, EINVAL},
        {I2C_SLAVE, 0x68, EBUSY},     {I2C_SLAVE_FORCE, 0x68, 0}, // a kernel driver owns 0x68
        {I2C_SLAVE_FORCE, 0x3FF, EINVAL},
    };
    for (const auto& c : cases) {
        errno = 0;
        const int rc = plat::Ioctl(fd, c.request, c.address);
        EXPECT_EQ(rc < 0 ? errno : 0, c.err) << std::hex << c.request << " " << c.address;
    }
}

TEST_F(SimI2cBusTest, CombinedTransferRequestIsCheckedLikeTheKernel)
{
    uint8_t byte = 0;
    struct i2c_msg one = {0x20, I2C_M_RD, 1, &byte};
    std::vector<struct i2c_msg> many(43, one);
    struct i2c_msg tooLong = {0x20, I2C_M_RD, 8193, &byte};
    struct i2c_msg tenBit = {0x20, I2C_M_RD | I2C_M_TEN, 1, &byte};
    const struct {
        struct i2c_rdwr_ioctl_data data;
        int result;
        int err;
    } cases[] = {
        {{&one, 1}, 1, 0},
        {{many.data(), 42}, 42, 0},
        {{many.data(), 43}, -1, EINVAL},
        {{&one, 0}, -1, EINVAL},
        {{nullptr, 1}, -1, EINVAL},
        {{&tooLong, 1}, -1, EINVAL},
        {{&tenBit, 1}, -1, EINVAL},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct i2c_rdwr_ioctl_data d = cases[i].data;
        errno = 0;
        const int rc = plat::Ioctl(fd, I2C_RDWR, &d);
        EXPECT_EQ(rc, cases[i].result) << "case " << i;
        EXPECT_EQ(rc < 0 ? errno : 0, cases[i].err) << "case " << i;
    }
    unsigned long funcs = 0;
    ASSERT_EQ(plat::Ioctl(fd, I2C_FUNCS, &funcs), 0);
    EXPECT_NE(funcs & I2C_FUNC_I2C, 0u);
}

TEST_F(SimI2cBusTest, AddressNobodyAcknowledgesFailsTheTransferAfterEarlierMessagesTookEffect)
{
    const uint64_t mark = mBoard.Mark();
    // Register 5 of the chip at 0x20 is written, then 0x21 (absent) refuses.
    std::vector<Msg> m{{0x20, false, {0x05, 0x77}}, {0x21, true, {0xA5}}, {0x20, true, {0xA5}}};
    int err = 0;
    EXPECT_EQ(Xfer(fd, m, &err), -1);
    EXPECT_EQ(err, ENXIO);
    EXPECT_EQ(Fetch(fd, 0x20, {0x05}, 1), std::vector<uint8_t>{0x77});
    // Read data of a failed transfer does not reach the caller.
    std::vector<Msg> r{{0x20, false, {0x00}}, {0x20, true, {0xA5}}, {0x33, false, {0x00}}};
    Xfer(fd, r, &err);
    EXPECT_EQ(err, ENXIO);
    EXPECT_EQ(r[1].data[0], 0xA5);
    // The refusal is in the access log on the bus node.
    const int bus = Slot("/dev/i2c-1");
    bool logged = false;
    for (const SimLogEntry_t& e : mBoard.Image().LogSince(mark))
        logged = logged || (e.slot == bus && e.address == 0x21 && e.result == ENXIO);
    EXPECT_TRUE(logged);
}

TEST_F(SimI2cBusTest, PlainReadAndWriteUseTheSlaveAddress)
{
    ASSERT_EQ(plat::Ioctl(fd, I2C_SLAVE, 0x20ul), 0);
    const uint8_t set[2] = {0x07, 0x42};
    EXPECT_EQ(plat::Write(fd, set, 2), 2);
    const uint8_t pointer = 0x07;
    EXPECT_EQ(plat::Write(fd, &pointer, 1), 1);
    uint8_t value = 0;
    EXPECT_EQ(plat::Read(fd, &value, 1), 1);
    EXPECT_EQ(value, 0x42);
}

TEST_F(SimI2cBusTest, SwitchConnectsOnlyTheEnabledChannels)
{
    // Channel 0 holds 0xF0 in register 0, channel 2 0x3C; two chips answering
    // together pull the bus low wherever either sends a 0.
    const struct {
        uint8_t control;
        int err;
        uint8_t value;
    } cases[] = {
        {0x00, ENXIO, 0}, {0x01, 0, 0xF0}, {0x04, 0, 0x3C}, {0x05, 0, 0x30},
        {0x02, ENXIO, 0}, {0x08, ENXIO, 0}, {0xF4, 0, 0x3C}, // bits 4-7 select nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(fd, 0x77, {c.control}), 0);
        int err = 0;
        std::vector<uint8_t> v = Fetch(fd, 0x50, {0x00}, 1, &err);
        EXPECT_EQ(err, c.err) << std::hex << int(c.control);
        if (c.err == 0) {
            EXPECT_EQ(v[0], c.value) << std::hex << int(c.control);
        }
        EXPECT_EQ(Fetch(fd, 0x77, {}, 1), std::vector<uint8_t>{uint8_t(c.control & 0x0F)});
    }
}

TEST_F(SimI2cBusTest, SwitchSelectionTakesEffectAtTheStop)
{
    EXPECT_EQ(Send(fd, 0x77, {0x00}), 0);
    // Selecting channel 0 and reading behind it in one transfer: still off.
    std::vector<Msg> m{{0x77, false, {0x01}}, {0x50, false, {0x00}}, {0x50, true, {0xA5}}};
    int err = 0;
    Xfer(fd, m, &err);
    EXPECT_EQ(err, ENXIO);
    // The STOP after the refusal connected it.
    EXPECT_EQ(Fetch(fd, 0x50, {0x00}, 1, &err), std::vector<uint8_t>{0xF0});
    EXPECT_EQ(err, 0);
    // A reset disconnects every channel at once.
    ChipInput(Slot("/dev/i2c-1", 0x77), {"reset"});
    Fetch(fd, 0x50, {0x00}, 1, &err);
    EXPECT_EQ(err, ENXIO);
}

TEST_F(SimI2cBusTest, FaultsFailTheMessageOfTheirAddressOrRegister)
{
    cBoardImage& img = mpSim->Image();
    // On the bus at one I2C address.
    ASSERT_GE(img.AddFault(Slot("/dev/i2c-1"), 0x20, SimFault_Read | SimFault_Write, 1, EIO), 0);
    EXPECT_EQ(Send(fd, 0x20, {0x01, 0x02}), EIO);
    EXPECT_EQ(Send(fd, 0x20, {0x01, 0x02}), 0);
    // On a chip at one register: only messages touching register 9 fail.
    ASSERT_GE(img.AddFault(Slot("/dev/i2c-1", 0x20), 9, SimFault_Write, 2, ETIMEDOUT), 0);
    EXPECT_EQ(Send(fd, 0x20, {0x08, 0x01}), 0);
    EXPECT_EQ(Send(fd, 0x20, {0x09, 0x01}), ETIMEDOUT);
    EXPECT_EQ(Send(fd, 0x20, {0x09, 0x01}), ETIMEDOUT);
    EXPECT_EQ(Send(fd, 0x20, {0x09, 0x01}), 0);
    // An absent chip is a NACK.
    img.SetAbsent(Slot("/dev/i2c-1", 0x20), true);
    EXPECT_EQ(Send(fd, 0x20, {0x00}), ENXIO);
}

} // namespace
