// The card's meters: the level of a 16-bit meter word (20 log10(v/32767) in
// hundredths of a dB, single precision, truncated), the 80 logic meters read
// through the index/data pair of the simulated card, and the record of the
// 16 display meters built from the main board's map.

#include "CardBoard.h"

#include "cardservice/FpgaMeters.h"

using namespace cardd;

namespace {

// Holds one raw meter word and the level expected for it, in hundredths of a decibel: word 16384
// gives 20 log10(16384/32767) = -6.02 dB, so -602.
struct LevelCase {
    uint16_t word;
    int16_t level;
};

// The meter scale as the card's design gives it: 32767 is full scale.
const LevelCase kLevels[] = {
    {32767, 0}, {16384, -602}, {3277, -1999}, {1, -9030}, {0, -9030}, {65535, 602},
};

// The row for 3277 tells truncation from rounding: the exact value is about -1999.9 and the level
// must be -1999, not -2000. Word 0 has no finite logarithm and is expected at the level of word 1.
// Word 65535 must come out positive, so the word is taken as unsigned and not clamped at full
// scale.
TEST(MeterLevel, WordsConvertToHundredthsOfADecibel)
{
    for (const LevelCase& c : kLevels)
        EXPECT_EQ(cFpgaMeters::LevelOf(c.word), c.level) << c.word;
}

class FpgaMetersTest : public cCardBoard
{
protected:
    // The base class sets up the simulated card, so it has to run before the instance is fetched.
    void SetUp() override
    {
        cCardBoard::SetUp();
        mpMeters = cFpgaMeters::GetInstance();
        ASSERT_NE(mpMeters, nullptr);
    }
    // Changes the simulated logic alone; the levels held by the program follow at the next
    // ReadLevels.
    void Meter(int k, int peak, int average)
    {
        Card({"meter", std::to_string(k), std::to_string(peak), std::to_string(average)});
    }
    // The position in the list is the display meter and the value is the logic meter shown there.
    void Map(std::vector<int32_t> entries) { cFpgaMeters::SetMeterMap(entries.data(), int(entries.size())); }

    cFpgaMeters* mpMeters = nullptr;
};

// The two halves of each word set here differ, so swapped halves would show in the levels. Meters
// 0 and 79 cover both ends of the index range 0x1800 to 0x184F, and 80 meters at two accesses each
// make the 160.
TEST_F(FpgaMetersTest, EachMeterIsOneIndexDataPairWithPeakHighAndAverageLow)
{
    Meter(0, 32767, 1);
    Meter(79, 16384, 3277);
    const uint64_t mark = Mark();
    EXPECT_FALSE(mpMeters->ReadLevels());
    std::vector<uint32_t> expected;
    for (uint32_t k = 0; k < 80; ++k)
        expected.push_back(0x1800 + k);
    EXPECT_EQ(WritesTo(mark, kMeasure), expected);
    EXPECT_EQ(AccessesSince(mark), 160u);
    EXPECT_EQ(mpMeters->PeakLevel(0), 0);
    EXPECT_EQ(mpMeters->AverageLevel(0), -9030);
    EXPECT_EQ(mpMeters->PeakLevel(79), -602);
    EXPECT_EQ(mpMeters->AverageLevel(79), -1999);
    EXPECT_EQ(mpMeters->PeakLevel(40), -9030) << "a silent meter (word 0)";
}

// The first read leaves every meter at full scale, level 0. The new words would give -602, so a
// level that is still 0 proves that the broken-off read replaced nothing.
TEST_F(FpgaMetersTest, AFailedAccessEndsTheReadAndTheLevelsStay)
{
    Card({"meters", "32767", "32767"});
    ASSERT_FALSE(mpMeters->ReadLevels());
    Card({"meters", "16384", "16384"});
    mpSim->Image().AddFault(mCard, kMeasure + 0xC, SimFault_Read, 1, EIO);
    const uint64_t mark = Mark();
    EXPECT_TRUE(mpMeters->ReadLevels());
    EXPECT_EQ(AccessesSince(mark), 2u) << "index write, failed read, nothing after";
    for (int k : {0, 1, 79})
        EXPECT_EQ(mpMeters->PeakLevel(k), 0) << k;
}

// Logic meters 3 and 5 land on display meters 0 and 1, which sets bits 0 and 1 of the valid word,
// hence 3.
TEST_F(FpgaMetersTest, MapOfTwoMetersFillsTwoDisplayMetersAndTheirPhasePair)
{
    Meter(3, 32767, 16384);
    Meter(5, 16384, 3277);
    ASSERT_FALSE(mpMeters->ReadLevels());
    Map({3, 5});
    cFpgaMeters::SetSignalValid(true);
    const MeterData_s& r = mpMeters->GetMeterData(0xFF, 0, 7);
    EXPECT_EQ(r.Peak[0], 0);
    EXPECT_EQ(r.Ave[0], -602);
    EXPECT_EQ(r.Peak[1], -602);
    EXPECT_EQ(r.Ave[1], -1999);
    for (int i = 2; i < kDisplayMeters; ++i) {
        EXPECT_EQ(r.Peak[i], kNoLevel) << i;
        EXPECT_EQ(r.Ave[i], kNoLevel) << i;
    }
    EXPECT_EQ(r.MetersValidSrcBits, 3u);
    EXPECT_EQ(r.ClockSrcLockStatus, 1u);
    EXPECT_EQ(r.PresetCount, 7u);
    EXPECT_EQ(r.PhaseIndicator, 1u) << "only pair 0 is mapped and carries programme";

    // Below -50.00 dB on either meter the pair's warning goes.
    Meter(5, 16384, 1);
    // Meter 5 keeps its peak at -602 and just its average drops to -9030, so the average is enough
    // to take the pair's bit away.
    ASSERT_FALSE(mpMeters->ReadLevels());
    EXPECT_EQ(mpMeters->GetMeterData(0xFF, 0, 7).PhaseIndicator, 0u);
}

// 300 modulo 256 is 44, and -2 becomes 254. A mapped entry beyond the 80 logic meters still sets
// its valid bit, although its level stays at kNoLevel.
TEST_F(FpgaMetersTest, MapEntriesAreTakenModulo256AndAnyEntryButMinusOneIsValid)
{
    Meter(44, 32767, 32767);
    ASSERT_FALSE(mpMeters->ReadLevels());
    cFpgaMeters::SetSignalValid(true);
    Map({300, 200, -2});
    const MeterData_s& r = mpMeters->GetMeterData(0, 0, 0);
    EXPECT_EQ(r.Peak[0], 0) << "300 reads logic meter 44";
    EXPECT_EQ(r.Peak[1], kNoLevel) << "200 is beyond the 80 meters";
    EXPECT_EQ(r.Peak[2], kNoLevel) << "-2 is 254";
    EXPECT_EQ(r.MetersValidSrcBits, 7u) << "entries 300, 200 and -2 all count as mapped";
}

TEST_F(FpgaMetersTest, OnlyTheFirstEightEntriesOfAMapAreTaken)
{
    Card({"meters", "32767", "32767"});
    ASSERT_FALSE(mpMeters->ReadLevels());
    cFpgaMeters::SetSignalValid(true);
    std::vector<int32_t> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(i);
    Map(sixteen);
    const MeterData_s& r = mpMeters->GetMeterData(0, 0, 0);
    for (int i = 0; i < kDisplayMeters; ++i)
        EXPECT_EQ(r.Peak[i], i < 8 ? 0 : kNoLevel) << i;
    EXPECT_EQ(r.MetersValidSrcBits, 0xFFu);
}

// The count 9 is stored in the default record by the first call. The later call with index 5
// returns that record too but must not store its own count, 3.
TEST_F(FpgaMetersTest, WithoutAValidSignalTheDefaultRecordCarriesThePresetCount)
{
    Card({"meters", "32767", "32767"});
    ASSERT_FALSE(mpMeters->ReadLevels());
    Map({0, 1});
    const MeterData_s& r = mpMeters->GetMeterData(0xFF, 0, 9);
    for (int i = 0; i < kDisplayMeters; ++i)
        EXPECT_EQ(r.Peak[i], kNoLevel);
    EXPECT_EQ(r.PhaseIndicator, 0u);
    EXPECT_EQ(r.ClockSrcLockStatus, 0u);
    EXPECT_EQ(r.MetersValidSrcBits, 0u);
    EXPECT_EQ(r.PresetCount, 9u);
    cFpgaMeters::SetSignalValid(true);
    const MeterData_s& outside = mpMeters->GetMeterData(0xFF, 5, 3);
    EXPECT_EQ(outside.ClockSrcLockStatus, 0u) << "an index above 4 gives the default record";
    EXPECT_EQ(outside.PresetCount, 9u) << "unchanged";
}

// The signal stays valid and the index stays 0, so the blank level cannot come from the default
// record.
TEST_F(FpgaMetersTest, ResetLevelsBlanksEveryRecord)
{
    Card({"meters", "32767", "32767"});
    ASSERT_FALSE(mpMeters->ReadLevels());
    cFpgaMeters::SetSignalValid(true);
    Map({0});
    EXPECT_EQ(mpMeters->GetMeterData(0, 0, 0).Peak[0], 0);
    mpMeters->ResetLevels();
    cFpgaMeters::ClearMeterMap();
    EXPECT_EQ(mpMeters->GetMeterData(0, 0, 0).Peak[0], kNoLevel);
}

// The registry is reset before the card goes absent so that GetInstance makes a new object without
// a window; mpMeters dates from before the reset and is not used here.
TEST_F(FpgaMetersTest, WithoutTheWindowEveryReadFailsAndNothingIsTouched)
{
    SingletonRegistry::ResetAll();
    mpSim->Image().SetAbsent(mCard, true);
    cFpgaMeters* meters = cFpgaMeters::GetInstance();
    ASSERT_NE(meters, nullptr);
    const uint64_t mark = Mark();
    EXPECT_TRUE(meters->ReadLevels());
    EXPECT_EQ(AccessesSince(mark), 0u);
    EXPECT_EQ(meters->PeakLevel(0), kNoLevel);
}

} // namespace
