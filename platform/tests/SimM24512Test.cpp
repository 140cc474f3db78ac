// The M24512 EEPROM model against its datasheet: addressing, page roll-over,
// the write cycle's busy time, Write Control, and the factory's identity.
#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimM24512.h"
#include "SimProfile.h"
#include "SimPromIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The bus address of the chip under test. Make's profile spells it "0x54", and
// MalformedIdentitiesAreRefused writes the same address in decimal, 84.
constexpr uint16_t kChip = 0x54;

// The fixture keeps one open bus descriptor and the chip's slot. Make replaces both, so a test can
// rebuild the board with another config halfway through.
class SimM24512Test : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        Make(R"({"wcGpio": 915})");
    }
    void TearDown() override
    {
        plat::Close(fd);
        testsupport::cSimBoardTest::TearDown();
    }
    // config is a whole JSON object, spliced in as the chip's "config" value. The descriptor of
    // the previous board is closed first; on the first call fd is -1 and there is nothing to
    // close.
    void Make(const std::string& config)
    {
        if (fd >= 0)
            plat::Close(fd);
        UseBoard(R"({"board": "main", "devices": [{"node": "/dev/i2c-0", "model": "i2c-bus"},
                  {"node": "/sys/class/gpio", "model": "gpio-sysfs"},
                  {"node": "/dev/i2c-0", "address": "0x54", "model": "m24512", "config": )" +
              config + "}]}");
        fd = plat::Open("/dev/i2c-0", O_RDWR);
        ASSERT_GE(fd, 0);
        slot = Slot("/dev/i2c-0", kChip);
    }
    // The reference belongs to the board of the latest Make, so fetch it again after each rebuild.
    SimM24512State_t& Chip() { return State<SimM24512State_t>(slot); }
    // The chip takes its 16-bit address high byte first: 0x1234 goes out as 0x12, 0x34, and the
    // read of n bytes follows.
    std::vector<uint8_t> ReadAt(uint16_t a, size_t n, int* err = nullptr)
    {
        return Fetch(fd, kChip, {uint8_t(a >> 8), uint8_t(a & 0xFF)}, n, err);
    }
    // data is taken by value because the two address bytes are put in front of it. The result is 0
    // or the errno of the transfer.
    int WriteAt(uint16_t a, std::vector<uint8_t> data)
    {
        data.insert(data.begin(), {uint8_t(a >> 8), uint8_t(a & 0xFF)});
        return Send(fd, kChip, data);
    }
    // 5 ms in nanoseconds, exactly the length of a write cycle. The fake clock moves only when
    // told to, so without this the next transfer to the chip gets ENXIO.
    void WaitOutCycle() { mClock.Advance(5000000); }
    int fd = -1;
    int slot = -1;
};

TEST_F(SimM24512Test, BlankChipReadsErasedAndReadsRollOverAtTheEnd)
{
    EXPECT_EQ(ReadAt(0x1234, 4), std::vector<uint8_t>(4, 0xFF));
    Chip().mem[0xFFFF] = 0x11;
    Chip().mem[0x0000] = 0x22;
    // The address counter goes from 0xFFFF to 0x0000 and stops at 0x0001, a blank cell, which is
    // why the read without an address below gives 0xFF.
    EXPECT_EQ(ReadAt(0xFFFF, 2), (std::vector<uint8_t>{0x11, 0x22}));
    // A current-address read continues from the counter.
    EXPECT_EQ(Fetch(fd, kChip, {}, 1), std::vector<uint8_t>{0xFF});
}

// Pages are 128 bytes, so only the low seven address bits count up during a write. From 0x017E the
// bytes land at 0x017E and 0x017F, then at 0x0100.
TEST_F(SimM24512Test, PageWriteRollsOverInsideThePage)
{
    const struct {
        uint16_t address;
        size_t bytes;
        std::vector<uint16_t> written; // where byte i lands
    } cases[] = {
        {0x0100, 3, {0x0100, 0x0101, 0x0102}},
        {0x017E, 4, {0x017E, 0x017F, 0x0100, 0x0101}}, // past the page's end: back to its start
        {0xFFFF, 2, {0xFFFF, 0xFF80}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data;
        for (size_t i = 0; i < c.bytes; ++i)
            data.push_back(uint8_t(0x40 + i));
        EXPECT_EQ(WriteAt(c.address, data), 0);
        WaitOutCycle();
        // Checked inside the loop because the cases share memory: the second one overwrites 0x0100
        // and 0x0101, which the first has just filled.
        for (size_t i = 0; i < c.bytes; ++i)
            EXPECT_EQ(Chip().mem[c.written[i]], 0x40 + i) << std::hex << c.address << " byte " << i;
    }
    EXPECT_EQ(Chip().mem[0x0180], 0xFF); // the next page is untouched
    // 130 bytes into one page: the last two overwrite its first two.
    std::vector<uint8_t> full(130);
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = uint8_t(i);
    // Byte 128 lands on 0x0200 and byte 129 on 0x0201, while bytes 2 to 127 keep their places.
    EXPECT_EQ(WriteAt(0x0200, full), 0);
    WaitOutCycle();
    EXPECT_EQ(Chip().mem[0x0200], 128);
    EXPECT_EQ(Chip().mem[0x0201], 129);
    EXPECT_EQ(Chip().mem[0x0202], 2);
    EXPECT_EQ(Chip().mem[0x027F], 127);
}

TEST_F(SimM24512Test, AddressIsRefusedDuringTheWriteCycle)
{
    EXPECT_EQ(WriteAt(0x0000, {0x01}), 0);
    // tW is 5 ms on the clock of the writer.
    const struct {
        uint64_t afterNs;
        int err;
    } cases[] = {{0, ENXIO}, {1000000, ENXIO}, {4999999, ENXIO}, {5000000, 0}};
    // The clock has not moved since the write, so this is also the moment the cycle began.
    const uint64_t start = mClock.Now();
    for (const auto& c : cases) {
        // Advances by the difference to the wanted moment: steps of 0, 1000000, 3999999 and 1 ns.
        mClock.Advance(start + c.afterNs - mClock.Now());
        // The probe carries address bytes and no data, so it cannot start a write cycle of its own
        // and disturb the later cases.
        EXPECT_EQ(Send(fd, kChip, {0xFE, 0xFE}), c.err) << c.afterNs;
    }
    EXPECT_EQ(ReadAt(0x0000, 1), std::vector<uint8_t>{0x01});
}

TEST_F(SimM24512Test, NoWriteCycleWithoutDataOrWhenARepeatedStartCutsTheWrite)
{
    // Address bytes only: the counter is set, nothing is written.
    EXPECT_EQ(Send(fd, kChip, {0x00, 0x10}), 0);
    // Had the first transfer started a write cycle, this one would get ENXIO, as the clock stands
    // still between them.
    EXPECT_EQ(Send(fd, kChip, {0x00, 0x10}), 0);
    // Data followed by a repeated start instead of a STOP: abandoned.
    std::vector<Msg> m{{kChip, false, {0x00, 0x10, 0x99}}, {kChip, true, {0xA5}}};
    // Both messages complete. What abandons the data byte 0x99 is the missing STOP, not a refusal.
    EXPECT_EQ(Xfer(fd, m), 2);
    EXPECT_EQ(Send(fd, kChip, {0x00, 0x10}), 0);
    EXPECT_EQ(Chip().mem[0x0010], 0xFF);
    EXPECT_EQ(Chip().writeCycles, 0u);
}

TEST_F(SimM24512Test, WriteControlHighRefusesDataBytes)
{
    // WC follows GPIO 915: not exported it floats at the board's level.
    const int gpio = Slot("/sys/class/gpio");
    const struct {
        const char* outside;
        int err;
        uint8_t stored;
    } cases[] = {{"1", ENXIO, 0xFF}, {"0", 0, 0x5A}};
    for (const auto& c : cases) {
        // Blanks the cell again so that each case is judged by its own write.
        Chip().mem[0x0300] = 0xFF;
        ChipInput(gpio, {"line", "915", c.outside});
        EXPECT_EQ(WriteAt(0x0300, {0x5A}), c.err) << c.outside;
        WaitOutCycle();
        EXPECT_EQ(Chip().mem[0x0300], c.stored) << c.outside;
    }
    // Driven by the program: exported, output, value 1.
    const int exp = plat::Open("/sys/class/gpio/export", O_WRONLY);
    ASSERT_EQ(plat::Write(exp, "915", 3), 3);
    plat::Close(exp);
    const int dir = plat::Open("/sys/class/gpio/gpio915/direction", O_WRONLY);
    // "high" makes the line an output with value 1 in one step. The loop left the outside level at
    // "0", so the refusal below comes from the driven level.
    ASSERT_EQ(plat::Write(dir, "high", 4), 4);
    plat::Close(dir);
    EXPECT_EQ(WriteAt(0x0301, {0x5A}), ENXIO);
    EXPECT_EQ(Chip().mem[0x0301], 0xFF);
    // Only the write with the line at "0" started a cycle; the two refused ones are not counted.
    EXPECT_EQ(Chip().writeCycles, 1u);
}

TEST_F(SimM24512Test, FactoryProgramsTheIdentityUnderTheUnitsKey)
{
    Make(R"({"identity": {"serial": "123456", "managementMac": "00:11:22:33:44:55", "bootStatus": 7,
             "totalBootCount": 513, "failedBootCount": 2,
             "boards": [{"name": "Motherboard", "qpn": "604283", "artRev": "B", "assyRev": "3"}]}})");
    const std::string key = cSimPromIdentity::KeyFilePath();
    EXPECT_EQ(key, mRunRoot.Under("/etc/unit/eeprom-identity.key"));
    struct stat st;
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 65);
    const SimM24512State_t& s = Chip();
    // The protected area is not stored in clear.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(s.mem), 6), "123456");
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(std::memcmp(s.mem + 65030, mac, 6), 0);
    EXPECT_EQ(s.mem[65152], 2);
    // The total boot count is stored low byte first: 513 is 0x0201, hence 0x01 and then 0x02.
    EXPECT_EQ(s.mem[65154], 0x01);
    EXPECT_EQ(s.mem[65155], 0x02);
    EXPECT_EQ(s.mem[65156], 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.mem + 0xCC00), "Motherboard");
    EXPECT_STREQ(reinterpret_cast<const char*>(s.mem + 0xCC00 + 108), "604283");
    EXPECT_STREQ(reinterpret_cast<const char*>(s.mem + 0xCC00 + 120), "B");
    EXPECT_STREQ(reinterpret_cast<const char*>(s.mem + 0xCC00 + 124), "3");
    EXPECT_EQ(s.mem[0xCD00], 0xFF); // records not given stay blank
    // A second board of the same unit uses the same key: same stored bytes.
    std::vector<uint8_t> first(s.mem, s.mem + 8192);
    // The boards and boot counts left out here lie beyond the 8192 bytes compared, so they cannot
    // cause a difference. first is a copy, as s refers to the board before this one.
    Make(R"({"identity": {"serial": "123456", "managementMac": "00:11:22:33:44:55"}})");
    EXPECT_EQ(std::vector<uint8_t>(Chip().mem, Chip().mem + 8192), first);
}

TEST_F(SimM24512Test, MalformedIdentitiesAreRefused)
{
    const char* bad[] = {
        R"({"identity": {"serial": "12345", "managementMac": "00:11:22:33:44:55"}})",
        R"({"identity": {"serial": "12345a", "managementMac": "00:11:22:33:44:55"}})",
        R"({"identity": {"serial": "123456", "managementMac": "00:11:22:33:44"}})",
        R"({"identity": {"serial": "123456", "managementMac": "00:11:22:33:44:55", "boards": [1]}})",
        R"({"identity": {"serial": "123456", "managementMac": "00:11:22:33:44:55", "bootStatus": 256}})",
        R"({"writeCycleUs": -1})",
    };
    for (const char* config : bad) {
        cSimProfile profile;
        std::string error;
        // Parsing has to succeed: these texts are valid profiles in form, and the refusal must
        // come from Create, which builds the chip from its config.
        ASSERT_TRUE(profile.Parse(std::string(R"({"board": "main", "devices": [{"node": "/dev/i2c-0",
            "address": 84, "model": "m24512", "config": )") + config + "}]}", &error));
        EXPECT_EQ(cBoardImage::Create(mRunRoot.Under("/bad.board"), profile, true, &error), nullptr) << config;
    }
}

TEST_F(SimM24512Test, WithoutRunRootNoKeyIsMadeAndTheUnitHasNoIdentity)
{
    unsetenv("UNIT_ROOT");
    // Names a key file in a directory that does not exist, so no key can be found there.
    setenv("UNIT_EEPROM_KEY_FILE", "/nonexistent/eeprom.key", 1);
    Make(R"({"identity": {"serial": "123456", "managementMac": "00:11:22:33:44:55"}})");
    // The variable matters while Make builds the board and is removed at once, to keep it from
    // reaching later tests in this process.
    unsetenv("UNIT_EEPROM_KEY_FILE");
    EXPECT_EQ(Chip().mem[0], 0xFF);
    EXPECT_NE(std::string(Chip().note).find("no run root"), std::string::npos) << Chip().note;
    EXPECT_EQ(Chip().mem[65030], 0x00); // the clear part is programmed anyway
}

} // namespace
