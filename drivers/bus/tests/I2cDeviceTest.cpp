// cI2cDevice on simulated buses: the bus table, the dead-device rule, masked
// register writes, retries and the transfers on the wire.
#include "I2cFixture.h"

#include "DeviceManager.h"
#include "SimI2cRegFile.h"

namespace {

// Bus 1: a plain register chip at 0x20 and a TCA5555 (read-only input
// ports) at 0x21; bus 3 is missing when kNoBus3 is used.
const char* const kProfile = R"({"board": "main", "devices": [
  {"node": "/dev/i2c-0", "model": "i2c-bus"}, {"node": "/dev/i2c-1", "model": "i2c-bus"},
  {"node": "/dev/i2c-2", "model": "i2c-bus"}, %BUS3%
  {"node": "/dev/i2c-4", "model": "i2c-bus"}, {"node": "/dev/i2c-5", "model": "i2c-bus"},
  {"node": "/dev/i2c-1", "address": "0x20", "model": "i2c-regfile"},
  {"node": "/dev/i2c-1", "address": "0x21", "model": "tca5555"},
  {"node": "/dev/i2c-3", "address": "0x20", "model": "i2c-regfile"}
]})";

std::string Profile(bool withBus3)
{
    std::string p = kProfile;
    p.replace(p.find("%BUS3%"), 6, withBus3 ? R"({"node": "/dev/i2c-3", "model": "i2c-bus"},)" : "");
    return p;
}

class I2cDeviceTest : public cI2cFixture
{
protected:
    void SetUp() override
    {
        cI2cFixture::SetUp();
        UseProfile(Profile(true));
    }
    uint8_t* RegFile()
    {
        return State<SimI2cRegFileState_t>(Slot("/dev/i2c-1", 0x20)).regs;
    }
    void FailWrites(int count) { ChipFault(Slot("/dev/i2c-1", 0x20), -1, SimFault_Write, count); }
};

TEST_F(I2cDeviceTest, BusTableIsFilledOnceWithEveryBus)
{
    EXPECT_EQ(DeviceManagerInit(), 0);
    ASSERT_EQ(cI2cDevice::BusDescriptors().size(), 6u);
    for (int32_t fd : cI2cDevice::BusDescriptors())
        EXPECT_GE(fd, 0);
    const std::vector<int32_t> before = cI2cDevice::BusDescriptors();
    EXPECT_EQ(cI2cDevice::InitDeviceManager(6), cI2cDevice::kInitAlreadyDone);
    EXPECT_EQ(cI2cDevice::BusDescriptors(), before);
    EXPECT_EQ(cI2cDevice::GetBusFd(6), -1);
    DeviceManagerDeInit();
    EXPECT_TRUE(cI2cDevice::BusDescriptors().empty());
}

TEST_F(I2cDeviceTest, MissingBusIsReportedAndOnlyItsDevicesAreDead)
{
    UseProfile(Profile(false));
    // The start-up program must see the failure (it exits then).
    EXPECT_EQ(cI2cDevice::InitDeviceManager(6), cI2cDevice::kInitBusMissing);
    ASSERT_EQ(cI2cDevice::BusDescriptors().size(), 6u);
    EXPECT_EQ(cI2cDevice::BusDescriptors()[3], -1);
    cI2cDevice onBus3(0x20, 3, "Bus3 chip");
    cI2cDevice onBus1(0x20, 1, "Bus1 chip");
    EXPECT_FALSE(onBus3.IsAlive());
    EXPECT_TRUE(onBus1.IsAlive());
    uint8_t v = 0;
    EXPECT_EQ(onBus3.Read(&v, 1, false), 1);
    EXPECT_EQ(onBus1.Read(&v, 1), 0);
}

TEST_F(I2cDeviceTest, InvalidAddressMakesADeadDevice)
{
    OpenBuses();
    cI2cDevice bad(0x80, 1, "Bad");
    EXPECT_FALSE(bad.IsAlive());
}

TEST_F(I2cDeviceTest, FifteenConsecutiveFailuresDeclareTheChipDeadUntilProbed)
{
    OpenBuses();
    cI2cDevice dev(0x20, 1, "Regfile");
    const uint8_t data[2] = {0x01, 0x02};
    FailWrites(15);
    for (int i = 1; i <= 15; ++i) {
        EXPECT_EQ(dev.Write(data, 2), 1);
        EXPECT_EQ(dev.GetConsecutiveErrors(), i);
        EXPECT_EQ(dev.IsAlive(), i < 15) << i;
    }
    // Dead: strict operations fail without a transfer and count nothing.
    Mark();
    uint8_t v = 0;
    EXPECT_EQ(dev.Write(data, 2), 1);
    EXPECT_EQ(dev.Read(&v, 1, true), 1);
    I2cRegEntry e{0x01, 0, 0xFF};
    EXPECT_EQ(dev.ReadReg(&e, true), 1);
    EXPECT_EQ(dev.WriteReg(&e), 1);
    EXPECT_TRUE(I2cLog().empty());
    EXPECT_EQ(dev.GetConsecutiveErrors(), 15);
    // A quiet read still reaches the bus.
    EXPECT_EQ(dev.Read(&v, 1, false), 0);
    EXPECT_EQ(I2cLog().size(), 1u);
    EXPECT_FALSE(dev.IsAlive());
    EXPECT_EQ(dev.Probe(), 1);
    EXPECT_TRUE(dev.IsAlive());
    EXPECT_EQ(dev.GetConsecutiveErrors(), 0);
    EXPECT_EQ(dev.Write(data, 2), 0);
}

TEST_F(I2cDeviceTest, SuccessClearsTheCountAndReadRegCountsTwice)
{
    OpenBuses();
    cI2cDevice dev(0x20, 1, "Regfile");
    const uint8_t data[2] = {0x01, 0x02};
    FailWrites(14);
    for (int i = 0; i < 14; ++i)
        EXPECT_NE(dev.Write(data, 2), 0) << i;
    EXPECT_EQ(dev.GetConsecutiveErrors(), 14);
    EXPECT_EQ(dev.Write(data, 2), 0);
    EXPECT_EQ(dev.GetConsecutiveErrors(), 0);
    EXPECT_TRUE(dev.IsAlive());
    // A failed counted register read: once in the transfer, once more.
    const struct {
        bool countErrors;
        int added;
    } cases[] = {{true, 2}, {false, 1}};
    for (const auto& c : cases) {
        const int before = dev.GetConsecutiveErrors();
        ChipFault(Slot("/dev/i2c-1", 0x20), -1, SimFault_Read | SimFault_Write, 1);
        I2cRegEntry e{0x01, 0, 0xFF};
        EXPECT_EQ(dev.ReadReg(&e, c.countErrors), 1);
        EXPECT_EQ(dev.GetConsecutiveErrors(), before + c.added) << c.countErrors;
    }
    // Mask 0: no transfer, value 0.
    Mark();
    I2cRegEntry none{0x01, 0x55, 0};
    EXPECT_EQ(dev.ReadReg(&none), 0);
    EXPECT_EQ(none.value, 0);
    EXPECT_TRUE(I2cLog().empty());
}

TEST_F(I2cDeviceTest, MaskedRegisterWrites)
{
    OpenBuses();
    cI2cDevice dev(0x20, 1, "Regfile");
    const int slot = Slot("/dev/i2c-1", 0x20);
    const struct {
        uint8_t before, value, mask, after;
        size_t messages; // on the wire
    } cases[] = {
        {0xF3, 0x04, 0x0C, 0xF7, 3}, // read (register, data), then write
        {0x00, 0xAB, 0xFF, 0xAB, 1}, // the whole register: no read first
        {0x5A, 0xFF, 0x00, 0x5A, 0}, // nothing to do
        {0xFF, 0x00, 0x81, 0x7E, 3},
        {0x12, 0xF0, 0x30, 0x32, 3}, // value bits outside the mask are ignored
    };
    for (const auto& c : cases) {
        RegFile()[0x10] = c.before;
        Mark();
        const I2cRegEntry e{0x10, c.value, c.mask};
        EXPECT_EQ(dev.WriteReg(&e), 0);
        EXPECT_EQ(RegFile()[0x10], c.after) << std::hex << int(c.mask);
        const std::vector<SimAccess_t> log = I2cLog();
        EXPECT_EQ(log.size(), c.messages) << std::hex << int(c.mask);
        if (!log.empty()) {
            EXPECT_EQ(log.back().op, 'W');
            EXPECT_EQ(log.back().bytes, (std::vector<uint8_t>{0x10, c.after}));
        }
    }
    // A read-modify-write whose read fails writes nothing.
    RegFile()[0x10] = 0xF3;
    ChipFault(slot, 0x10, SimFault_Read, 1);
    const I2cRegEntry e{0x10, 0x04, 0x0C};
    EXPECT_EQ(dev.WriteReg(&e), 1);
    EXPECT_EQ(RegFile()[0x10], 0xF3);
}

TEST_F(I2cDeviceTest, WriteReadCompareRetriesAndCountsOnlyWithRetry)
{
    OpenBuses();
    // Input port 0 of the expander is read-only: it reads the pins (0xFF).
    cI2cDevice dev(0x21, 1, "Expander");
    const I2cRegEntry e{0x00, 0x00, 0xFF};
    const struct {
        bool retry;
        size_t writes;
        int count;
    } cases[] = {{false, 1, 0}, {true, 5, 1}};
    for (const auto& c : cases) {
        Mark();
        EXPECT_EQ(dev.WriteReadCompare(&e, c.retry), 1);
        size_t writes = 0;
        for (const SimAccess_t& m : I2cLog())
            writes += m.op == 'W' && m.length == 2 ? 1 : 0;
        EXPECT_EQ(writes, c.writes) << c.retry;
        EXPECT_EQ(dev.GetConsecutiveErrors(), c.count) << c.retry;
    }
    const I2cRegEntry ok{0x02, 0x5A, 0xFF}; // output port 0 keeps what is written
    EXPECT_EQ(dev.WriteReadCompare(&ok, true), 0);
    EXPECT_EQ(dev.GetConsecutiveErrors(), 0);
}

TEST_F(I2cDeviceTest, RetriedAccessesTryFiveTimes)
{
    OpenBuses();
    cI2cDevice dev(0x20, 1, "Regfile");
    const int slot = Slot("/dev/i2c-1", 0x20);
    const uint8_t rv[2] = {0x30, 0x99};
    const struct {
        int failures, result;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}};
    for (const auto& c : cases) {
        if (c.failures > 0)
            ChipFault(slot, -1, SimFault_Write, c.failures);
        Mark();
        EXPECT_EQ(dev.WriteRegRetry(rv), c.result) << c.failures;
        EXPECT_EQ(I2cLog().size(), size_t(std::min(c.failures + 1, 5))) << c.failures;
        if (c.failures > 0)
            ChipFault(slot, -1, SimFault_Read, c.failures);
        uint8_t v = 0;
        EXPECT_EQ(dev.ReadRegsRetry(0x30, &v, 1), c.result) << c.failures;
        (void)dev.Probe(); // only revives a device the case left dead for the next one
    }
    Mark();
    EXPECT_EQ(dev.ReadRegsRetry(0x30, nullptr, 0), 0);
    EXPECT_TRUE(I2cLog().empty());
}

TEST_F(I2cDeviceTest, TransfersOnTheWire)
{
    OpenBuses();
    cI2cDevice dev(0x20, 1, "Regfile");
    RegFile()[0x34] = 0xAB;
    RegFile()[0x12] = 0xCD;
    Mark();
    uint8_t v[2] = {};
    EXPECT_EQ(dev.ReadRegs(0x34, v, 1), 0);
    EXPECT_EQ(v[0], 0xAB);
    // Two-byte address, low byte first on the wire: the chip sees 0x34 first.
    EXPECT_EQ(dev.ReadRegs16(0x1234, v, 1), 0);
    const std::vector<SimAccess_t> log = I2cLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].op, 'W');
    EXPECT_EQ(log[0].bytes, std::vector<uint8_t>{0x34});
    EXPECT_EQ(log[1].op, 'R');
    EXPECT_EQ(log[2].bytes, (std::vector<uint8_t>{0x34, 0x12}));
    for (const SimAccess_t& m : log)
        EXPECT_EQ(m.map, 0x20u);
    // Zero lengths succeed without a transfer.
    Mark();
    EXPECT_EQ(dev.Write(v, 0), 0);
    EXPECT_EQ(dev.Read(v, 0), 0);
    EXPECT_TRUE(I2cLog().empty());
    // Another address for the same object (register pages).
    dev.SetAddress(0x21);
    EXPECT_EQ(dev.ReadRegs(0x06, v, 1), 0);
    EXPECT_EQ(v[0], 0xFF);
}

TEST_F(I2cDeviceTest, AddressTestFindsWhatAnswers)
{
    OpenBuses();
    EXPECT_EQ(cI2cDevice::AddressTest(1, 0x20), 1);
    EXPECT_EQ(cI2cDevice::AddressTest(1, 0x22), 0);
    EXPECT_EQ(cI2cDevice::AddressTest(2, 0x20), 0);
}

} // namespace
