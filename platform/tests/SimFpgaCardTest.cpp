// The analysis card's logic model through its /dev/mem windows, as its
// register map describes the logic: the measurement window's index/data
// pair over the measurement memory, the write pointers that designate the
// newest loudness and phase pages, the SDI status words and their lock, the
// plain words of the streaming publisher, the block clock (time, reader,
// told) with a queued programme, and faults on single registers.

#include "testsupport/SimBoardTest.h"

#include "MemWindow.h"
#include "Plat.h"
#include "SimFpgaCard.h"
#include "SimProfile.h"

#include <cstring>
#include <fcntl.h>

namespace {

// The clock starts "off", so the tests that send "block" decide when a block completes and can
// name the exact page and pointer each one leaves behind. The tests of the other two clocks switch
// over with a "clock" input of their own.
const char* const kCard = R"({"board": "card", "devices": [
  {"node": "/dev/mem", "model": "zynq-card", "config": {"clock": "off"}}]})";

constexpr uint32_t kMeasure = 0x80030000u;

// Register accesses go through three mapped windows, as a program makes them, while mSlot
// addresses the same device from the other side: ChipInput uses it to set the signals whose effect
// the windows then show.
class SimFpgaCardTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        UseBoard(kCard);
        mFd = plat::Open("/dev/mem", O_RDWR | O_SYNC);
        ASSERT_GE(mFd, 0);
        mMeasure = plat::MapWindow(mFd, kMeasure, 4096);
        mSdi = plat::MapWindow(mFd, 0x80000000ull, 4096);
        mStream = plat::MapWindow(mFd, 0x80020000ull, 4096);
        ASSERT_NE(mMeasure, nullptr);
        ASSERT_NE(mSdi, nullptr);
        ASSERT_NE(mStream, nullptr);
        mSlot = Slot("/dev/mem");
    }
    void TearDown() override
    {
        // googletest runs TearDown even after a fatal failure in SetUp, so a window may still be
        // null here. The mapped ones are released before the descriptor they came from is closed.
        for (cMemWindow* w : {mMeasure, mSdi, mStream})
            if (w != nullptr)
                plat::UnmapWindow(w);
        plat::Close(mFd);
        testsupport::cSimBoardTest::TearDown();
    }

    uint32_t Get(cMemWindow* w, uint32_t offset)
    {
        // The preset value makes a failed read stand out in the caller's comparison as well,
        // because EXPECT_TRUE records the failure and carries on.
        uint32_t v = 0xDEADBEEF;
        EXPECT_TRUE(w->Read32(offset, &v)) << std::hex << offset;
        return v;
    }
    // One index/data access of the measurement memory.
    uint32_t Entry(uint32_t index)
    {
        // The index must be written before the data register at 0xC is read, since that read
        // returns whatever entry the index names at that moment. The index stays set afterwards.
        EXPECT_TRUE(mMeasure->Write32(0x0, index));
        return Get(mMeasure, 0xC);
    }

    int mFd = -1;
    int mSlot = -1;
    cMemWindow* mMeasure = nullptr;
    cMemWindow* mSdi = nullptr;
    cMemWindow* mStream = nullptr;
};

TEST_F(SimFpgaCardTest, ServesItsThreeWindowsAndNoOther)
{
    // This address lies between the windows at 0x80000000 and 0x80020000 and belongs to neither.
    EXPECT_EQ(plat::MapWindow(mFd, 0x80010000ull, 4096), nullptr);
    EXPECT_EQ(plat::MapWindow(mFd, kMeasure, 8192), nullptr) << "the windows are 4 KiB";
    // A base inside a page maps its page.
    cMemWindow* w = plat::MapWindow(mFd, 0x80030010ull, 4096);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PhysBase(), kMeasure);
    plat::UnmapWindow(w);
}

TEST_F(SimFpgaCardTest, TheIndexSelectsTheWordTheDataRegisterReturns)
{
    ChipInput(mSlot, {"mem", "0x1805", "0x12345678"});
    ChipInput(mSlot, {"mem", "0x900", "77"});
    EXPECT_EQ(Entry(0x1805), 0x12345678u);
    EXPECT_EQ(Get(mMeasure, 0x0), 0x1805u) << "the index reads back";
    EXPECT_EQ(Entry(0x900), 77u);
    // 13 address bits: 0x2900 is entry 0x900.
    EXPECT_EQ(Entry(0x2900), 77u);
}

TEST_F(SimFpgaCardTest, ReadOnlyRegistersKeepTheirValueAndUnknownOffsetsReadZero)
{
    // The pointer is compared with its own earlier value, so the test does not depend on where the
    // pointer stands at power-on. The writes themselves succeed; they just have no effect.
    const uint32_t wp = Get(mMeasure, 0x4);
    EXPECT_TRUE(mMeasure->Write32(0x4, 5));
    EXPECT_TRUE(mMeasure->Write32(0xC, 5));
    EXPECT_EQ(Get(mMeasure, 0x4), wp);
    EXPECT_TRUE(mMeasure->Write32(0x18, 9));
    EXPECT_EQ(Get(mMeasure, 0x18), 0u);
    EXPECT_TRUE(mSdi->Write32(0x14, 0));
    EXPECT_EQ(Get(mSdi, 0x14), 0x1206u) << "the default signal: HD 1080i/59.94 locked";
}

TEST_F(SimFpgaCardTest, StreamingRegistersArePlainReadWriteWords)
{
    EXPECT_TRUE(mMeasure->Write32(0x10, 0x03020100));
    EXPECT_TRUE(mMeasure->Write32(0x14, 0x07060504));
    EXPECT_TRUE(mStream->Write32(0x20, 4));
    EXPECT_TRUE(mSdi->Write32(0x4, 2));
    EXPECT_EQ(Get(mMeasure, 0x10), 0x03020100u);
    EXPECT_EQ(Get(mMeasure, 0x14), 0x07060504u);
    EXPECT_EQ(Get(mStream, 0x20), 4u);
    EXPECT_EQ(Get(mSdi, 0x4), 2u);
    EXPECT_EQ(Get(mStream, 0x24), 0u);
}

TEST_F(SimFpgaCardTest, EachBlockFillsTheNextPagesAndMovesBothPointers)
{
    // The value needs more than 32 bits, so it shows the split over two entries: 0x123456789 is
    // stored as 0x1 followed by 0x23456789.
    ChipInput(mSlot, {"channel", "3", "0x123456789", "4000"});
    ChipInput(mSlot, {"pair", "2", "100", "-50", "25"});
    // Loudness pages 0..7 and phase pages 0..3 in turn; the pointers land in
    // the ranges that designate them.
    const uint32_t luPointers[] = {0, 80, 208, 336, 464, 592, 720, 848, 0};
    // Loudness page 0 is designated by 0 and page p from 1 to 7 by 80 + 128 * (p - 1), so page 5
    // gives 592. Phase page q is simply 128 * q. The ninth block shows both rings back at page 0.
    const uint32_t phPointers[] = {0, 128, 256, 384, 0, 128, 256, 384, 0};
    for (int b = 0; b < 9; ++b) {
        SCOPED_TRACE(b);
        ChipInput(mSlot, {"block"});
        EXPECT_EQ(Get(mMeasure, 0x4), luPointers[b]);
        EXPECT_EQ(Get(mMeasure, 0x8), phPointers[b]);
        const uint32_t page = uint32_t(b % 8);
        // Channel c takes entries 2c and 2c + 1 of its 256-entry page, high word first, and its
        // count sits at 0x800 + 256 * page + c. Channel 3 in page 1 is therefore at 262, 263 and
        // 0x903.
        EXPECT_EQ(Entry(256 * page + 6), 0x1u) << "high word of channel 3";
        EXPECT_EQ(Entry(256 * page + 7), 0x23456789u);
        EXPECT_EQ(Entry(0x800 + 256 * page + 3), 4000u);
        const uint32_t q = uint32_t(b % 4);
        // Each pair takes three consecutive entries, so pair 2 starts at offset 6 of its 128-entry
        // page. Negative values are stored in two's complement: -50 reads as 0xFFFFFFCE.
        EXPECT_EQ(Entry(0x1000 + 128 * q + 6), 100u);
        EXPECT_EQ(Entry(0x1000 + 128 * q + 7), uint32_t(-50));
        EXPECT_EQ(Entry(0x1000 + 128 * q + 8), 25u);
    }
}

TEST_F(SimFpgaCardTest, QueuedProgrammeBlocksAreConsumedOneABlockOverTheSteadyInput)
{
    ChipInput(mSlot, {"channel", "0", "10", "1"});
    ChipInput(mSlot, {"channel", "1", "20", "2"});
    ChipInput(mSlot, {"queue", "0:1000:100"});
    // One "queue" input is one block, however many channel:value:count items it lists. A channel
    // it leaves out keeps its steady input, which is why channel 1 still reads 20 in page 0.
    ChipInput(mSlot, {"queue", "1:2000:200", "0:3000:300"});
    ChipInput(mSlot, {"block", "3"});
    // Pages 0, 1, 2: the two queued blocks, then the steady inputs again.
    EXPECT_EQ(Entry(1), 1000u);
    EXPECT_EQ(Entry(3), 20u);
    EXPECT_EQ(Entry(0x800), 100u);
    EXPECT_EQ(Entry(256 + 1), 3000u);
    EXPECT_EQ(Entry(256 + 3), 2000u);
    EXPECT_EQ(Entry(0x900 + 1), 200u);
    EXPECT_EQ(Entry(512 + 1), 10u);
    EXPECT_EQ(Entry(512 + 3), 20u);
    std::string message;
    EXPECT_NE(mpSim->SetInput(mSlot, {"queue", "80:1:1"}, &message), 0) << "channel out of range";
    EXPECT_NE(mpSim->SetInput(mSlot, {"queue", "1:-5:1"}, &message), 0);
}

TEST_F(SimFpgaCardTest, ReaderClockCompletesABlockAtEachReadOfTheLoudnessPointer)
{
    // In this mode reading offset 0x4 has a side effect: it completes a block first and then
    // returns the new pointer. The number and order of the reads below are therefore part of the
    // test.
    ChipInput(mSlot, {"clock", "reader"});
    ChipInput(mSlot, {"queue", "5:7:8"});
    EXPECT_EQ(Get(mMeasure, 0x4), 0u);
    // Entry 11 is the low word of channel 5, 2 * 5 + 1.
    EXPECT_EQ(Entry(11), 7u);
    EXPECT_EQ(Get(mMeasure, 0x8), 0u) << "the phase pointer paces nothing";
    EXPECT_EQ(Get(mMeasure, 0x8), 0u);
    EXPECT_EQ(Get(mMeasure, 0x4), 80u);
    EXPECT_EQ(Entry(256 + 11), 0u) << "the queue ran empty: the steady input (silence)";
}

TEST_F(SimFpgaCardTest, TimeClockCompletesOneBlockPer100Milliseconds)
{
    ChipInput(mSlot, {"clock", "100ms"});
    const uint32_t before = Get(mMeasure, 0x4);
    mClock.Advance(99000000ull);
    EXPECT_EQ(Get(mMeasure, 0x4), before);
    // This reaches exactly 100 ms and completes the first block, in page 0. The 250 ms that follow
    // lead to 350 ms, passing 200 and 300 ms, so the pointer designates page 2: 80 + 128 = 208.
    mClock.Advance(1000000ull);
    EXPECT_EQ(Get(mMeasure, 0x4), 0u);
    mClock.Advance(250000000ull);
    EXPECT_EQ(Get(mMeasure, 0x4), 208u) << "two more blocks after 250 ms";
    // After a long pause the logic has not made up more than its ring.
    mClock.Advance(3600ull * 1000000000ull);
    // The page reached after the hour is left open; the check asks only for a value of the
    // pointer's pattern, 0 or 80 plus a multiple of 128.
    const uint32_t wp = Get(mMeasure, 0x4);
    EXPECT_TRUE(wp == 0 || (wp >= 80 && (wp - 80) % 128 == 0)) << wp;
}

TEST_F(SimFpgaCardTest, MetersHoldPeakInTheHighAndAverageInTheLowHalf)
{
    ChipInput(mSlot, {"meter", "79", "32767", "1"});
    // "meters" overwrites every meter, including the one just set. Meter m is entry 0x1800 + m, so
    // 79 is 0x184F, and the new values show without a block being completed.
    ChipInput(mSlot, {"meters", "3", "4"});
    EXPECT_EQ(Entry(0x1800), 0x00030004u);
    EXPECT_EQ(Entry(0x184F), 0x00030004u);
    ChipInput(mSlot, {"meter", "79", "32767", "1"});
    EXPECT_EQ(Entry(0x184F), 0x7FFF0001u);
}

TEST_F(SimFpgaCardTest, SdiLockComesAndGoesInTheStatusWord)
{
    ChipInput(mSlot, {"sdi-status", "1", "0x0A09"});
    ChipInput(mSlot, {"sdi-word2", "1", "0x89CA0101"});
    EXPECT_EQ(Get(mSdi, 0x18), 0x0A09u);
    EXPECT_EQ(Get(mSdi, 0x24), 0x89CA0101u);
    // Lock is bit 9 (0x200) of the status word: 0x0A09 becomes 0x0809 and back, with the other
    // bits kept.
    ChipInput(mSlot, {"sdi-lock", "1", "0"});
    EXPECT_EQ(Get(mSdi, 0x18), 0x0809u);
    ChipInput(mSlot, {"sdi-lock", "1", "1"});
    EXPECT_EQ(Get(mSdi, 0x18), 0x0A09u);
}

TEST_F(SimFpgaCardTest, AccessesAreLoggedWithTheirPhysicalAddressAndFaultsHitOneRegister)
{
    // The mark is taken after SetUp's own work, so the log read from it holds just the index write
    // and the data read of one Entry call.
    const uint64_t mark = mBoard.Mark();
    Entry(0x1801);
    const std::vector<SimLogEntry_t> log = mBoard.Image().LogSince(mark);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].op, SimOp_Write);
    EXPECT_EQ(log[0].address, 0x80030000u);
    uint32_t index = 0;
    std::memcpy(&index, log[0].data, 4);
    EXPECT_EQ(index, 0x1801u);
    EXPECT_EQ(log[1].op, SimOp_Read);
    EXPECT_EQ(log[1].address, 0x8003000Cu);

    // The fault is keyed by physical address, window base plus 0xC, not by the offset passed to
    // Read32. Its count of 1 is used up by the first read.
    mpSim->Image().AddFault(mSlot, 0x8003000C, SimFault_Read, 1, EIO);
    uint32_t v = 1;
    EXPECT_FALSE(mMeasure->Read32(0xC, &v));
    EXPECT_TRUE(mMeasure->Read32(0xC, &v)) << "one access only";
    EXPECT_TRUE(mMeasure->Read32(0x4, &v));
    // Absence also affects a window that is already mapped: the register read successfully just
    // before now fails.
    mpSim->Image().SetAbsent(mSlot, true);
    EXPECT_FALSE(mMeasure->Read32(0x4, &v));
}

TEST(SimFpgaCardProfile, HealthyCardBoardHasTheLogicOnDevMem)
{
    cSimProfile profile;
    ASSERT_TRUE(cSimProfile::Default("card", &profile));
    bool found = false;
    // Node and model must match on the same device entry; its place in the list does not matter.
    for (const SimDeviceSpec_t& d : profile.Devices())
        found = found || (d.node == "/dev/mem" && d.model == "zynq-card");
    EXPECT_TRUE(found);
}

TEST(SimFpgaCardConfig, RefusesAWrongClockOrSdiList)
{
    for (const char* config : {R"({"clock": "fast"})", R"({"sdi": [1]})", R"({"sdi": [1, -2]})", R"([1])"}) {
        cSimProfile profile;
        std::string error;
        const std::string text =
            std::string(R"({"board": "card", "devices": [{"node": "/dev/mem", "model": "zynq-card", "config": )") +
            config + "}]}";
        // The profile parser accepts these configs, since it does not judge a model's settings.
        // The refusal has to come from the model's init, called directly below with a state buffer
        // of the size the model asks for.
        ASSERT_TRUE(profile.Parse(text, &error)) << error;
        std::vector<uint8_t> state(cSimFpgaCard::Info().stateSize);
        rapidjson::Document doc;
        doc.Parse(config);
        EXPECT_FALSE(cSimFpgaCard::Info().init(state.data(), &doc, &error)) << config;
    }
}

} // namespace
