// The card's loudness blocks: the page the write pointer designates, the
// exact sequence of measurement entries read for it (peak, high and low
// power word of each of the 80 channels), 64-bit sums as the logic stores
// them, nothing read while the pointer stands, failures, and the 16 display
// channels the main board's map selects.

#include "CardBoard.h"

#include "cardservice/FpgaLoudness.h"
#include "cardservice/FpgaMeters.h"

using namespace cardd;

namespace {

class FpgaLoudnessTest : public cCardBoard
{
protected:
    void SetUp() override
    {
        cCardBoard::SetUp();
        mpReader = cFpgaLoudness::GetInstance();
        ASSERT_NE(mpReader, nullptr);
        // The reader takes the logic's pointer as it stands (the ring's last
        // page, all zeros): the next block moves it.
        ASSERT_FALSE(mpReader->ReadBlock());
    }
    // The reader sees the pointer move to wp (from another value first).
    void ReadAt(uint32_t wp)
    {
        Card({"lu-wp", std::to_string(wp == 1 ? 2 : 1)});
        ASSERT_FALSE(mpReader->ReadBlock());
        Card({"lu-wp", std::to_string(wp)});
    }

    cFpgaLoudness* mpReader = nullptr;
};

struct PageCase {
    uint32_t writePointer;
    uint32_t page;
};

// The ring's pages as the logic's write pointer designates them.
const PageCase kPages[] = {{0, 0},   {79, 0},  {80, 1},  {207, 1},
                           {208, 2}, {975, 7}, {976, 0}, {5000, 0}};

TEST_F(FpgaLoudnessTest, TheWritePointerChoosesThePageAndEachChannelIsReadPeakHighLow)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.writePointer);
        EXPECT_EQ(cFpgaLoudness::PageOf(c.writePointer), c.page);
        ReadAt(c.writePointer);
        const uint64_t mark = Mark();
        EXPECT_FALSE(mpReader->ReadBlock());
        std::vector<uint32_t> expected;
        for (uint32_t ch = 0; ch < 80; ++ch) {
            expected.push_back(0x800 + 256 * c.page + ch);
            expected.push_back(256 * c.page + 2 * ch);
            expected.push_back(256 * c.page + 2 * ch + 1);
        }
        EXPECT_EQ(WritesTo(mark, kMeasure), expected);
        EXPECT_EQ(AccessesSince(mark), 1u + 2u * 240u) << "the pointer, then 240 index/data pairs";
    }
}

TEST_F(FpgaLoudnessTest, WritePointer80ReadsPeaks0x900To0x94FAndSums0x100To0x19F)
{
    ReadAt(80);
    const uint64_t mark = Mark();
    ASSERT_FALSE(mpReader->ReadBlock());
    const std::vector<uint32_t> read = WritesTo(mark, kMeasure);
    ASSERT_EQ(read.size(), 240u);
    EXPECT_EQ(read.front(), 0x900u);
    EXPECT_EQ(read[237], 0x94Fu);
    EXPECT_EQ(read[1], 0x100u);
    EXPECT_EQ(read.back(), 0x19Fu);
}

TEST_F(FpgaLoudnessTest, SumsAboveTwoTo32KeepTheirHighWordHigh)
{
    Card({"channel", "3", "0x123456789", "40000"});
    Card({"channel", "79", "18446744073709551615", "4294967295"});
    Card({"block"});
    ASSERT_FALSE(mpReader->ReadBlock());
    EXPECT_EQ(mpReader->PowerSum(3), 0x123456789ull);
    EXPECT_EQ(mpReader->PeakWord(3), 40000u);
    EXPECT_EQ(mpReader->PowerSum(79), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(mpReader->PeakWord(79), 0xFFFFFFFFu);
    EXPECT_EQ(mpReader->PowerSum(4), 0u);
}

TEST_F(FpgaLoudnessTest, AStandingPointerReadsNothingAndTheValuesStay)
{
    Card({"channel", "0", "1000", "10"});
    Card({"block"});
    ASSERT_FALSE(mpReader->ReadBlock());
    Card({"mem", "1", "5"}); // the page changes under a pointer that stands
    const uint64_t mark = Mark();
    EXPECT_FALSE(mpReader->ReadBlock());
    EXPECT_EQ(AccessesSince(mark), 1u);
    EXPECT_EQ(mpReader->PowerSum(0), 1000u);
    EXPECT_EQ(mpReader->GetErrorCount(), 0u);
}

TEST_F(FpgaLoudnessTest, AFailedChannelKeepsItsValuesAndTheBlockCountsOneError)
{
    Card({"channel", "0", "100", "1"});
    Card({"channel", "1", "200", "2"});
    Card({"block"});
    ASSERT_FALSE(mpReader->ReadBlock());
    Card({"channel", "0", "111", "11"});
    Card({"channel", "1", "222", "22"});
    Card({"block"});
    // The first data read of the block (channel 0's peak) fails.
    mpSim->Image().AddFault(mCard, kMeasure + 0xC, SimFault_Read, 1, EIO);
    EXPECT_TRUE(mpReader->ReadBlock());
    EXPECT_EQ(mpReader->GetErrorCount(), 1u);
    EXPECT_EQ(mpReader->PowerSum(0), 100u);
    EXPECT_EQ(mpReader->PeakWord(0), 1u);
    EXPECT_EQ(mpReader->PowerSum(1), 222u) << "the next channel is read";

    mpSim->Image().AddFault(mCard, kMeasure + 0x4, SimFault_Read, 1, EIO);
    EXPECT_TRUE(mpReader->ReadBlock());
    EXPECT_EQ(mpReader->GetErrorCount(), 2u) << "an unreadable pointer counts too";
}

TEST_F(FpgaLoudnessTest, DisplayChannelsFollowTheMapOnceTheSignalIsValid)
{
    Card({"channel", "3", "333", "3"});
    Card({"channel", "44", "444", "4"});
    Card({"block"});
    ASSERT_FALSE(mpReader->ReadBlock());
    const int32_t map[] = {3, -1, 300};
    cFpgaMeters::SetMeterMap(map, 3);
    uint64_t sums[16];
    uint32_t peaks[16];
    mpReader->GetData(0, sums, peaks);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(sums[k], 0u) << "no valid clock signal yet";
        EXPECT_EQ(peaks[k], 0u);
    }
    cFpgaLoudness::SetSignalValid(true);
    mpReader->GetData(0, sums, peaks);
    EXPECT_EQ(sums[0], 333u);
    EXPECT_EQ(peaks[0], 3u);
    EXPECT_EQ(sums[1], 0u) << "an unmapped channel";
    EXPECT_EQ(sums[2], 444u) << "300 selects logic channel 44";
    EXPECT_EQ(peaks[2], 4u);
    EXPECT_EQ(sums[3], 0u);
}

} // namespace
