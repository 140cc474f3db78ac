// The DAC, amplifier, clock and reclocker models driven through the kernel's
// own interfaces (I2C_RDWR, spidev) as their data sheets describe the ports:
// address pointers and auto-increment, read-only bits, the CS2000's INCR bit
// and freeze, the STA350's coefficient RAM strobes, the PCM1690's reset bits,
// the GS12150's SPI frames and mode, the Si5340's loss-of-lock line.

#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimAmpSta350.h"
#include "SimClockCs2000.h"
#include "SimDacPcm1690.h"
#include "SimFpgaMain.h"
#include "SimGs12150.h"
#include "SimSi5340.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/spi/spidev.h>
#include <sys/ioctl.h>

namespace {

const char* const kBoard = R"({"board": "main", "devices": [
  {"node": "/dev/zynq_fpga", "model": "zynq-main", "config": {"sdiClockReady": true}},
  {"node": "/sys/class/gpio/gpio878", "model": "si5340", "config": {"lockConfig": 1}},
  {"node": "/sys/class/gpio", "model": "gpio-sysfs"},
  {"node": "/dev/i2c-0", "model": "i2c-bus"},
  {"node": "/dev/i2c-1", "model": "i2c-bus"},
  {"node": "/dev/i2c-0", "address": "0x12", "model": "ak4454"},
  {"node": "/dev/i2c-0", "address": "0x1c", "model": "sta350"},
  {"node": "/dev/i2c-0", "address": "0x4d", "model": "pcm1690", "config": {"resetMs": 4}},
  {"node": "/dev/i2c-1", "address": "0x4f", "model": "cs2000", "config": {"lockMs": 3}},
  {"node": "/dev/spidev32766.0", "model": "gs12150", "config": {"registers": {"1": 4660}}}]})";

class ChipModelsTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        UseBoard(kBoard);
        bus0 = plat::Open("/dev/i2c-0", O_RDWR);
        bus1 = plat::Open("/dev/i2c-1", O_RDWR);
        ASSERT_GE(bus0, 0);
        ASSERT_GE(bus1, 0);
    }
    void TearDown() override
    {
        plat::Close(bus0);
        plat::Close(bus1);
        testsupport::cSimBoardTest::TearDown();
    }
    uint8_t Read(int fd, uint16_t address, uint8_t reg) { return Fetch(fd, address, {reg}, 1)[0]; }
    void AdvanceMs(uint64_t ms) { mClock.Advance(ms * 1000000ull); }

    int bus0 = -1;
    int bus1 = -1;
};

TEST_F(ChipModelsTest, Cs2000WritesOneRegisterUnlessIncrIsSet)
{
    ASSERT_EQ(Send(bus1, 0x4F, {0x06, 0x11, 0x22}), 0);
    EXPECT_EQ(Read(bus1, 0x4F, 0x06), 0x22);
    EXPECT_EQ(Read(bus1, 0x4F, 0x07), 0x00);
    ASSERT_EQ(Send(bus1, 0x4F, {0x86, 0x11, 0x22, 0x33, 0x44}), 0);
    EXPECT_EQ(Fetch(bus1, 0x4F, {0x86}, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(Fetch(bus1, 0x4F, {0x06}, 2), (std::vector<uint8_t>{0x11, 0x11})); // no INCR: same register
    EXPECT_EQ(Read(bus1, 0x4F, 0x01) >> 3, 0); // device id of the CS2000
}

TEST_F(ChipModelsTest, Cs2000LocksAfterItsLockTimeAndHoldsChangesWhileFrozen)
{
    auto& cs = State<SimClockCs2000State_t>(Slot("/dev/i2c-1", 0x4F));
    // Unlock reads 1 while the PLL is disabled, and cannot be written.
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x80);
    ASSERT_EQ(Send(bus1, 0x4F, {0x02, 0x00}), 0);
    ASSERT_EQ(Send(bus1, 0x4F, {0x17, 0x08}), 0);                     // 12.20 ratios
    ASSERT_EQ(Send(bus1, 0x4F, {0x8A, 0x20, 0x00, 0x00, 0x00}), 0);   // ratio 1 = 512
    ASSERT_EQ(Send(bus1, 0x4F, {0x04, 0x03}), 0);                     // hybrid mode, LockClk ratio 1
    ASSERT_EQ(Send(bus1, 0x4F, {0x03, 0x01}), 0);                     // EnDevCfg1
    ASSERT_EQ(Send(bus1, 0x4F, {0x05, 0x01}), 0);                     // EnDevCfg2
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x80);
    AdvanceMs(3);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x00);
    EXPECT_DOUBLE_EQ(cSimClockCs2000::OutputHz(cs), 24576000.0);

    ASSERT_EQ(Send(bus1, 0x4F, {0x05, 0x09}), 0); // freeze
    ASSERT_EQ(Send(bus1, 0x4F, {0x8A, 0x10, 0x00, 0x00, 0x00}), 0);
    EXPECT_EQ(cSimClockCs2000::AppliedRatio(cs, 1), 0x20000000u);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x00); // still locked to the old ratio
    ASSERT_EQ(Send(bus1, 0x4F, {0x05, 0x01}), 0); // unfreeze: the new ratio takes effect
    EXPECT_EQ(cSimClockCs2000::AppliedRatio(cs, 1), 0x10000000u);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x80);
    AdvanceMs(3);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x00);

    ChipInput(Slot("/dev/i2c-1", 0x4F), {"clkin", "0"});
    AdvanceMs(10);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x80); // no input clock, no lock
}

TEST_F(ChipModelsTest, Cs2000RatioInUseFollowsFracNSrcLockClkAndRSel)
{
    auto& cs = State<SimClockCs2000State_t>(Slot("/dev/i2c-1", 0x4F));
    ASSERT_EQ(Send(bus1, 0x4F, {0x17, 0x08}), 0);                                   // 12.20 ratios
    ASSERT_EQ(Send(bus1, 0x4F, {0x86, 0x00, 0x0E, 0x90, 0x45}), 0);                 // ratio 0: 24.576 / 27
    ASSERT_EQ(Send(bus1, 0x4F, {0x8A, 0x20, 0x00, 0x00, 0x00}), 0);                 // ratio 1: 512
    ASSERT_EQ(Send(bus1, 0x4F, {0x8E, 0x08, 0x00, 0x00, 0x00}), 0);                 // ratio 2: 128
    ASSERT_EQ(Send(bus1, 0x4F, {0x03, 0x01}), 0);                                   // RSel 0
    ASSERT_EQ(Send(bus1, 0x4F, {0x05, 0x01}), 0);
    // Power-on FracNSrc 0: the static ratio times the 27 MHz reference, with
    // or without CLK_IN.
    ChipInput(Slot("/dev/i2c-1", 0x4F), {"clkin", "0"});
    EXPECT_NEAR(cSimClockCs2000::OutputHz(cs), 24576000.0, 30.0);
    AdvanceMs(3);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x00);
    // Hybrid mode: CLK_IN through the ratio LockClk names.
    ChipInput(Slot("/dev/i2c-1", 0x4F), {"clkin", "192000"});
    ASSERT_EQ(Send(bus1, 0x4F, {0x04, 0x05}), 0); // LockClk 2
    EXPECT_DOUBLE_EQ(cSimClockCs2000::OutputHz(cs), 24576000.0);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x80); // relocking to the new source
    AdvanceMs(3);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x00);
    ASSERT_EQ(Send(bus1, 0x4F, {0x04, 0x03}), 0); // LockClk 1: 512 x 192 kHz is above 75 MHz
    AdvanceMs(3);
    EXPECT_EQ(Read(bus1, 0x4F, 0x02) & 0x80, 0x80);
}

TEST_F(ChipModelsTest, Sta350CoefficientRamTakesAndGivesSetsOfFive)
{
    auto& amp = State<SimAmpSta350State_t>(Slot("/dev/i2c-0", 0x1C));
    const std::vector<uint8_t> set = {0x16, 10,   0x12, 0x34, 0x56, 0x00, 0x00, 0x01, 0x7F, 0xFF,
                                      0xFF, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00};
    ASSERT_EQ(Send(bus0, 0x1C, set), 0);
    EXPECT_EQ(amp.ram[10], 0x000000u); // nothing stored before the strobe
    ASSERT_EQ(Send(bus0, 0x1C, {0x26, 0x02}), 0); // WA
    const uint32_t expected[5] = {0x123456, 0x000001, 0x7FFFFF, 0x800000, 0x400000};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(amp.ram[10 + k], expected[k]) << k;
    EXPECT_EQ(Read(bus0, 0x1C, 0x26), 0x00); // the strobe clears itself

    // Read back one coefficient (R1) into 0x17-0x19.
    ASSERT_EQ(Send(bus0, 0x1C, {0x16, 13}), 0);
    ASSERT_EQ(Send(bus0, 0x1C, {0x26, 0x04}), 0);
    EXPECT_EQ(Fetch(bus0, 0x1C, {0x17}, 3), (std::vector<uint8_t>{0x80, 0x00, 0x00}));
    // Write one coefficient (W1).
    ASSERT_EQ(Send(bus0, 0x1C, {0x16, 63, 0x01, 0x02, 0x03}), 0);
    ASSERT_EQ(Send(bus0, 0x1C, {0x26, 0x01}), 0);
    EXPECT_EQ(amp.ram[63], 0x010203u);
}

TEST_F(ChipModelsTest, Sta350StatusIsReadOnlyAndShowsThePllLock)
{
    const int slot = Slot("/dev/i2c-0", 0x1C);
    EXPECT_EQ(Read(bus0, 0x1C, 0x2D), 0x7F);
    ASSERT_EQ(Send(bus0, 0x1C, {0x2D, 0x00}), 0);
    EXPECT_EQ(Read(bus0, 0x1C, 0x2D), 0x7F);
    ChipInput(slot, {"i2s", "0"});
    EXPECT_EQ(Read(bus0, 0x1C, 0x2D), 0xFF);
    ChipInput(slot, {"faults", "0x7E"});
    EXPECT_EQ(Read(bus0, 0x1C, 0x2D), 0xFE);
    EXPECT_EQ(Read(bus0, 0x1C, 0x07), 0xFF); // master volume at power-on: mute
}

TEST_F(ChipModelsTest, Pcm1690ModeResetRestoresDefaultsAndReportsCompletion)
{
    ASSERT_EQ(Send(bus0, 0x4D, {0x44, 0xFF}), 0);
    ASSERT_EQ(Send(bus0, 0x4D, {0x48, 0x80}), 0);
    EXPECT_EQ(Read(bus0, 0x4D, 0x40) & 0xC0, 0xC0);
    ASSERT_EQ(Send(bus0, 0x4D, {0x40, 0x00}), 0);
    EXPECT_EQ(Read(bus0, 0x4D, 0x40) & 0xC0, 0x00);
    AdvanceMs(4);
    EXPECT_EQ(Read(bus0, 0x4D, 0x40) & 0xC0, 0xC0);
    EXPECT_EQ(Read(bus0, 0x4D, 0x44), 0x00);
    EXPECT_EQ(Read(bus0, 0x4D, 0x48), 0xFF);
    EXPECT_EQ(Read(bus0, 0x4D, 0x3F), 0x00); // below the register map
}

TEST_F(ChipModelsTest, Ak4454AttenuationRegistersHalfDecibelSteps)
{
    ASSERT_EQ(Send(bus0, 0x12, {0x03, 0xFE, 0xEA}), 0); // auto-increment into 0x04
    EXPECT_EQ(Fetch(bus0, 0x12, {0x03}, 2), (std::vector<uint8_t>{0xFE, 0xEA}));
    EXPECT_EQ(Read(bus0, 0x12, 0x0F), 0xFF);
    EXPECT_EQ(Read(bus0, 0x12, 0x30), 0x00);
}

int SpiMessage(int fd, std::vector<spi_ioc_transfer>& x)
{
    return plat::Ioctl(fd, SPI_IOC_MESSAGE(1) + ((x.size() - 1) * sizeof(spi_ioc_transfer) << _IOC_SIZESHIFT),
                       x.data());
}

spi_ioc_transfer Spi(const uint8_t* tx, uint8_t* rx, uint32_t len, bool csChange = false)
{
    spi_ioc_transfer t{};
    t.tx_buf = uint64_t(uintptr_t(tx));
    t.rx_buf = uint64_t(uintptr_t(rx));
    t.len = len;
    t.cs_change = csChange ? 1 : 0;
    return t;
}

TEST_F(ChipModelsTest, Gs12150TakesRegisterFramesInSpiMode0Only)
{
    const int fd = plat::Open("/dev/spidev32766.0", O_RDWR);
    ASSERT_GE(fd, 0);
    auto& gs = State<SimGs12150State_t>(Slot("/dev/spidev32766.0"));
    const uint8_t write[6] = {0x60, 0x00, 0x00, 0x14, 0x03, 0x83};
    const uint8_t readCmd[4] = {0xA1, 0x00, 0x00, 0x14};
    uint8_t value[2] = {0, 0};
    // One message, two frames: the write ends with cs_change.
    std::vector<spi_ioc_transfer> x = {Spi(write, nullptr, 6, true), Spi(readCmd, nullptr, 4),
                                       Spi(nullptr, value, 2)};
    EXPECT_EQ(SpiMessage(fd, x), 12);
    EXPECT_EQ(gs.regs[0x14], 0x0383);
    EXPECT_EQ(value[0], 0x03);
    EXPECT_EQ(value[1], 0x83);

    // SPI mode 3: the chip drives nothing and takes nothing.
    uint32_t mode = SPI_MODE_3;
    ASSERT_EQ(plat::Ioctl(fd, SPI_IOC_WR_MODE32, &mode), 0);
    const uint8_t other[6] = {0x60, 0x00, 0x00, 0x14, 0x00, 0x00};
    std::vector<spi_ioc_transfer> w = {Spi(other, nullptr, 6)};
    EXPECT_EQ(SpiMessage(fd, w), 6);
    EXPECT_EQ(gs.regs[0x14], 0x0383);
    const uint8_t readId[6] = {0xA1, 0x00, 0x00, 0x01, 0x00, 0x00};
    uint8_t rx[6] = {};
    std::vector<spi_ioc_transfer> r = {Spi(readId, rx, 6)};
    EXPECT_EQ(SpiMessage(fd, r), 6);
    EXPECT_EQ(rx[4], 0xFF);
    mode = SPI_MODE_0;
    ASSERT_EQ(plat::Ioctl(fd, SPI_IOC_WR_MODE32, &mode), 0);
    EXPECT_EQ(SpiMessage(fd, r), 6);
    EXPECT_EQ(rx[4], 0x12);
    EXPECT_EQ(rx[5], 0x34);
    // A request whose size is not a whole number of transfers is refused.
    errno = 0;
    EXPECT_EQ(plat::Ioctl(fd, _IOW(SPI_IOC_MAGIC, 0, char[7]), r.data()), -1);
    EXPECT_EQ(errno, EINVAL);
    plat::Close(fd);
}

TEST_F(ChipModelsTest, Si5340LineFollowsTheProgrammedConfiguration)
{
    auto& logic = State<SimFpgaMainState_t>(Slot("/dev/zynq_fpga"));
    int fd = plat::Open("/sys/class/gpio/gpio878/value", O_RDWR);
    EXPECT_LT(fd, 0); // not exported yet
    const int ex = plat::Open("/sys/class/gpio/export", O_WRONLY);
    ASSERT_GE(ex, 0);
    ASSERT_EQ(plat::Write(ex, "878", 4), 4);
    plat::Close(ex);
    fd = plat::Open("/sys/class/gpio/gpio878/value", O_RDWR);
    ASSERT_GE(fd, 0);
    auto level = [&] {
        char c = 0;
        plat::Lseek(fd, 0, SEEK_SET);
        return plat::Read(fd, &c, 1) == 1 ? c : '?';
    };
    EXPECT_EQ(level(), '0'); // configuration 0 selected, the board needs 1
    logic.regs[48] |= 0x30000u; // program configuration 1
    EXPECT_EQ(level(), '0');
    logic.regs[48] &= ~0x10000u; // programming done
    EXPECT_EQ(level(), '1');
    logic.regs[48] &= ~0x80000000u; // SDI clocks not ready
    EXPECT_EQ(level(), '0');
    errno = 0;
    EXPECT_EQ(plat::Write(fd, "1", 2), -1);
    EXPECT_EQ(errno, EPERM);
    plat::Close(fd);
}

} // namespace
