// The M24512 driver: chunked reads, page writes with the write-protect line
// and acknowledge polling, on the simulated chip with the fake clock.
#include "PromFixture.h"

#include "PromM24512xx.h"

namespace {

constexpr uint64_t kPromMs = 1000000ull;

class PromM24512xxTest : public cPromFixture
{
protected:
    cPromM24512xx* Prom()
    {
        cPromM24512xx* p = cPromM24512xx::GetInstance(0x54, 0, 906, 9);
        EXPECT_NE(p, nullptr);
        return p;
    }
};

TEST_F(PromM24512xxTest, ReadsInChunksOf8192WithTheAddressHighByteFirst)
{
    cPromM24512xx* prom = Prom();
    for (uint32_t i = 8192; i < 65280; ++i)
        Eeprom().mem[i] = uint8_t(i * 7);
    std::vector<uint8_t> buf(65280 - 8192);
    Mark();
    EXPECT_EQ(prom->Read(buf.data(), 8192, 65279), 0);
    EXPECT_EQ(std::memcmp(buf.data(), Eeprom().mem + 8192, buf.size()), 0);
    std::vector<std::pair<std::vector<uint8_t>, uint32_t>> chunks; // address bytes, length read
    const std::vector<SimAccess_t> log = MessagesTo(0x54);
    for (size_t i = 0; i + 1 < log.size(); i += 2)
        chunks.emplace_back(log[i].bytes, log[i + 1].length);
    const std::vector<std::pair<std::vector<uint8_t>, uint32_t>> expected = {
        {{0x20, 0x00}, 8192}, {{0x40, 0x00}, 8192}, {{0x60, 0x00}, 8192}, {{0x80, 0x00}, 8192},
        {{0xA0, 0x00}, 8192}, {{0xC0, 0x00}, 8192}, {{0xE0, 0x00}, 7936}};
    EXPECT_EQ(chunks, expected);
    // One failing chunk fails the read; the others are still read.
    ChipFault(chip, 0xA000, SimFault_Read, 1);
    Mark();
    EXPECT_EQ(prom->Read(buf.data(), 8192, 65279), 1);
    EXPECT_EQ(MessagesTo(0x54).size(), 14u);
    // Ranges outside the usable memory are refused.
    EXPECT_EQ(prom->Read(buf.data(), 0, 65280), 1);
    EXPECT_EQ(prom->Read(buf.data(), 10, 9), 1);
    EXPECT_EQ(prom->GetSize(), 65280u);
}

TEST_F(PromM24512xxTest, PageWritesReleaseWriteProtectOnlyWhileWriting)
{
    cPromM24512xx* prom = Prom();
    EXPECT_EQ(WpLine(), 1);
    std::vector<uint8_t> src(256);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(0x80 ^ i);
    const uint64_t start = mClock.Now();
    Mark();
    EXPECT_EQ(prom->Write(src.data(), 0x2000, 0x20FF), 0);
    EXPECT_EQ(std::memcmp(Eeprom().mem + 0x2000, src.data(), src.size()), 0);
    EXPECT_EQ(Eeprom().writeCycles, 2u);
    EXPECT_EQ(WpLine(), 1);
    // Low, two pages of 130 bytes each followed by polling, high again.
    std::vector<std::string> sequence;
    for (const SimLogEntry_t& e : mpSim->Image().LogSince(muMark)) {
        if (e.slot == gpio && e.op == SimOp_Write)
            sequence.push_back(std::string("wp") + char(e.data[0]));
        else if (e.slot == chip && e.op == SimOp_Write && e.totalLen == 130)
            sequence.push_back("page" + std::to_string(e.data[0] << 8 | e.data[1]));
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"wp0", "page8192", "page8320", "wp1"}));
    // Each page waited out the chip's 5 ms write cycle.
    EXPECT_GE(mClock.Now() - start, 10 * kPromMs);
    EXPECT_GE(Refusals(), 2u);
}

TEST_F(PromM24512xxTest, MisplacedRangesAreRefusedWithoutTouchingTheChip)
{
    cPromM24512xx* prom = Prom();
    std::vector<uint8_t> src(65280, 0);
    const struct {
        uint32_t first, last;
    } cases[] = {{1, 2}, {0x2010, 0x20FF}, {0, 65280}, {256, 255}};
    for (const auto& c : cases) {
        Mark();
        EXPECT_EQ(prom->Write(src.data(), c.first, c.last), 1) << c.first << ".." << c.last;
        EXPECT_TRUE(MessagesTo(0x54).empty());
    }
    EXPECT_EQ(Eeprom().writeCycles, 0u);
}

TEST_F(PromM24512xxTest, AcknowledgePollingDoesNotCountTowardsTheDeadRule)
{
    // A chip whose write cycle lasts 18 ms refuses about 18 polls per page.
    UseWriteCycleUs(18000);
    cPromM24512xx* prom = Prom();
    std::vector<uint8_t> src(128, 0x42);
    Mark();
    EXPECT_EQ(prom->Write(src.data(), 0x3000, 0x307F), 0);
    EXPECT_GE(Refusals(), 15u);
    EXPECT_TRUE(prom->Device().IsAlive());
    EXPECT_EQ(prom->Device().GetConsecutiveErrors(), 0);
    EXPECT_EQ(prom->Write(src.data(), 0x3080, 0x30FF), 0);
    EXPECT_EQ(Eeprom().mem[0x30FF], 0x42);
}

TEST_F(PromM24512xxTest, PageThatNeverCompletesTimesOutAndIsReported)
{
    // A write cycle of a second: the first page's polling gives up after
    // about 20 ms, and the still busy chip refuses the second page.
    UseWriteCycleUs(1000000);
    cPromM24512xx* prom = Prom();
    std::vector<uint8_t> src(256, 0x11);
    const uint64_t start = mClock.Now();
    int rc = 0;
    const std::string out = Console([&] { rc = prom->Write(src.data(), 0x4000, 0x40FF); });
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("Timed out while writing page 128."), std::string::npos) << out;
    EXPECT_NE(out.find("I2C Device EEPROM Write failed with: "), std::string::npos) << out;
    const uint64_t took = mClock.Now() - start;
    EXPECT_GE(took, 20 * kPromMs);
    EXPECT_LE(took, 25 * kPromMs);
    EXPECT_EQ(WpLine(), 1);
    EXPECT_EQ(Eeprom().mem[0x4000], 0x11);
    EXPECT_EQ(Eeprom().mem[0x4080], 0xFF);
}

TEST_F(PromM24512xxTest, NothingIsWrittenWhenWriteProtectCannotBeReleased)
{
    cPromM24512xx* prom = Prom();
    ChipFault(gpio, 915, SimFault_Write, 1);
    std::vector<uint8_t> src(128, 0x33);
    Mark();
    EXPECT_EQ(prom->Write(src.data(), 0x5000, 0x507F), 1);
    EXPECT_TRUE(MessagesTo(0x54).empty());
    EXPECT_EQ(Eeprom().mem[0x5000], 0xFF);
}

TEST_F(PromM24512xxTest, WithWriteProtectHighTheChipRefusesTheData)
{
    // The line held high from outside the program (its set-up failed).
    cPromM24512xx* prom = Prom();
    ChipFault(gpio, 915, SimFault_Write, -1);
    std::vector<uint8_t> src(128, 0x33);
    EXPECT_EQ(prom->Write(src.data(), 0x5000, 0x507F), 1);
    mpSim->Image().ClearFaults();
    EXPECT_EQ(WpLine(), 1);
    // Past the driver: a page sent while the line is high is refused.
    cI2cDevice raw(0x54, 0, "Raw");
    std::vector<uint8_t> frame(130, 0x33);
    frame[0] = 0x50;
    frame[1] = 0x00;
    EXPECT_EQ(raw.Write(frame.data(), int(frame.size())), 1);
    EXPECT_EQ(Eeprom().mem[0x5000], 0xFF);
    EXPECT_EQ(Eeprom().writeCycles, 0u);
}

} // namespace
