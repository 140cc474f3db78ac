// Meter levels, the sample and phase rings (which bank each write pointer
// reads) and the per-program records, on the simulated logic.
#include "DriverFixture.h"
#include "FpgaMatrix.h"
#include "FpgaMeters.h"
#include "FpgaPhaseReader.h"
#include "FpgaReader.h"

namespace {

class FpgaMeasurementTest : public cDriverFixture
{
protected:
    void Mem(uint32_t address, uint32_t value) { Input({"mem", std::to_string(address), std::to_string(value)}); }
};

TEST(FpgaLevels, WordToHundredthsOfDb)
{
    // 20 log10(word / 32767), truncated to hundredths; words 0 and 1 are the floor.
    const struct {
        uint32_t word;
        int16_t level;
    } cases[] = {{0, -9030}, {1, -9030}, {16384, -602}, {32767, 0}, {65535, 602}, {3276, -2000}, {3277, -1999}};
    for (const auto& c : cases)
        EXPECT_EQ(cFpgaMeters::LevelFromWord(c.word), c.level) << c.word;
}

TEST_F(FpgaMeasurementTest, ReadsEightyMetersThroughTheIndexWindow)
{
    Input({"meters", "0", "0"});
    Input({"meter", "0", "32767", "16384"});
    Input({"meter", "79", "1", "65535"});
    cFpgaMeters* m = cFpgaMeters::GetInstance();
    Mark();
    EXPECT_EQ(m->ReadPeakRms80(), 0);
    EXPECT_EQ(Accesses().size(), 240u);
    EXPECT_EQ(m->miPeak[0], 0);
    EXPECT_EQ(m->miAverage[0], -602);
    EXPECT_EQ(m->miPeak[79], -9030);
    EXPECT_EQ(m->miAverage[79], 602);
}

TEST_F(FpgaMeasurementTest, LevelReadStopsAtTheFirstFailingMeter)
{
    cFpgaMeters* m = cFpgaMeters::GetInstance();
    Fault(55, SimFault_Read, 1);
    Mark();
    EXPECT_NE(m->ReadPeakRms80(), 0);
    EXPECT_EQ(Accesses().size(), 2u); // index write and the average read of meter 0
}

TEST_F(FpgaMeasurementTest, SampleRingBankForEachWritePointer)
{
    const struct {
        uint32_t wp, bank;
    } cases[] = {{0, 0}, {79, 0}, {80, 1}, {207, 1}, {208, 2}, {848, 7}, {975, 7}, {976, 0}, {5000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(cFpgaReader::BankOf(c.wp), c.bank) << c.wp;

    cFpgaReader reader;
    reader.Init();
    for (uint32_t bank : {0u, 1u, 7u}) {
        const uint32_t base = 256 * bank;
        Mem(base + 2 * 5, 0x1 + bank);       // high word of meter 5
        Mem(base + 2 * 5 + 1, 0x10 + bank);  // low word
        Mem(0x800 + base + 5, 0x100 + bank); // peak of meter 5
    }
    const uint32_t wps[] = {10, 100, 900};
    const uint32_t banks[] = {0, 1, 7};
    for (int i = 0; i < 3; ++i) {
        Input({"sample-wp", std::to_string(wps[i])});
        EXPECT_EQ(reader.Poll(), 0);
        EXPECT_EQ(reader.muEnergy[5], (uint64_t(1 + banks[i]) << 32) | (0x10 + banks[i])) << wps[i];
        EXPECT_EQ(reader.muPeak[5], 0x100 + banks[i]);
    }
    Mark();
    EXPECT_EQ(reader.Poll(), 0); // write pointer unchanged: one read only
    EXPECT_EQ(Accesses().size(), 1u);
}

TEST_F(FpgaMeasurementTest, FailedSampleWordsKeepOldValuesAndCountOneError)
{
    cFpgaReader reader;
    reader.Init();
    Mem(2 * 3 + 1, 77);
    Input({"sample-wp", "5"});
    EXPECT_EQ(reader.Poll(), 0);
    EXPECT_EQ(reader.muEnergy[3], 77u);
    Mem(256 + 2 * 3 + 1, 99);
    Input({"sample-wp", "100"});
    Fault(34, SimFault_Read, 1);
    EXPECT_EQ(reader.Poll(), 1);
    EXPECT_EQ(reader.GetErrorCount(), 1u);
    EXPECT_EQ(reader.muEnergy[0], 0u); // meter 0 lost its read: keeps the old block
    Fault(35, SimFault_Read, 1);
    EXPECT_EQ(reader.Poll(), 1);
    EXPECT_EQ(reader.GetErrorCount(), 2u);
}

TEST_F(FpgaMeasurementTest, ProgramSumWeightsAndPeaks)
{
    cFpgaReader reader;
    reader.Init();
    DispMtrs2FpgaMtrs()[16 + 0] = 10; // program 1 slot 0
    DispMtrs2FpgaMtrs()[16 + 1] = 11;
    DispMtrs2FpgaMtrs()[16 + 2] = 255; // no logic meter
    reader.muEnergy[10] = 1000;
    reader.muEnergy[11] = 3000;
    reader.muPeak[10] = 5;
    reader.muPeak[11] = 9;
    reader.SetMeterWeight(1, 1, 1.5f);
    reader.SetMeterWeight(2, 1, 0.0f); // weight 0: no energy, but its peak counts
    reader.SetMeterWeight(3, 1, 2.0f);
    reader.SetMeterWeight(17, 1, 2.0f); // refused
    reader.SetMeterWeight(1, 5, 2.0f);  // refused
    reader.SumProgram(1);
    EXPECT_EQ(reader.GetProgramSum(1), 1500u);
    EXPECT_EQ(reader.GetProgramPeak(1), 9u);
    reader.ClearProgramWeights(1);
    reader.SumProgram(1);
    EXPECT_EQ(reader.GetProgramSum(1), 0u);
    reader.SumProgram(7); // ignored
}

TEST_F(FpgaMeasurementTest, ProgramSumStaysAtTheLargestValueInsteadOfWrapping)
{
    cFpgaReader reader;
    reader.Init();
    DispMtrs2FpgaMtrs()[0] = 0;
    DispMtrs2FpgaMtrs()[1] = 1;
    reader.muEnergy[0] = 0xC000000000000000ull; // three quarters of the 64-bit range
    reader.muEnergy[1] = 0xC000000000000000ull;
    reader.SetMeterWeight(1, 0, 1.0f);
    reader.SetMeterWeight(2, 0, 1.0f);
    reader.SumProgram(0); // the two together leave 64 bits
    EXPECT_EQ(reader.GetProgramSum(0), UINT64_MAX);
    reader.SetMeterWeight(2, 0, 0.0f);
    reader.SetMeterWeight(1, 0, 1.41f); // one weighted above 1 does too
    reader.SumProgram(0);
    EXPECT_EQ(reader.GetProgramSum(0), UINT64_MAX);
}

TEST_F(FpgaMeasurementTest, PhaseRingBankForEachWritePointer)
{
    const struct {
        uint32_t wp, offset;
    } cases[] = {{0, 0}, {126, 0}, {127, 128}, {254, 128}, {255, 256}, {382, 256}, {383, 384}, {510, 384}, {511, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(cFpgaPhaseReader::BankOffsetOf(c.wp), c.offset) << c.wp;
}

TEST_F(FpgaMeasurementTest, NegativeCorrelationSetsThePairBit)
{
    cFpgaPhaseReader phase;
    phase.Start();
    // Program 0 display pair 0 on logic meters 4/5 (correlator 2), pair 1 on 6/7.
    DispMtrs2FpgaMtrs()[0] = 4;
    DispMtrs2FpgaMtrs()[2] = 6;
    const uint32_t base = 4096 + 128; // write pointer 200
    Mem(base + 3 * 2, 1000);
    Mem(base + 3 * 2 + 1, uint32_t(-1000)); // x.y = -x.x: opposite phase
    Mem(base + 3 * 2 + 2, 1000);
    Mem(base + 3 * 3, 1000);
    Mem(base + 3 * 3 + 1, 1000);
    Mem(base + 3 * 3 + 2, 1000);
    for (int block = 0; block < 4; ++block) {
        EXPECT_EQ(phase.GetPhaseMask(0), 0u); // fewer than four blocks: correlation 0
        Input({"phase-wp", std::to_string(130 + block)});
        EXPECT_EQ(phase.Poll(), 0);
    }
    EXPECT_EQ(phase.GetPhaseMask(0), 0x1u);
    EXPECT_DOUBLE_EQ(phase.mCorrelators[2].GetCorrelation(), -1.0);
    EXPECT_DOUBLE_EQ(phase.mCorrelators[3].GetCorrelation(), 1.0);
}

TEST_F(FpgaMeasurementTest, FailedPhasePairIsSkippedAndCounted)
{
    cFpgaPhaseReader phase;
    phase.Start();
    Input({"phase-wp", "10"});
    Fault(34, SimFault_Read, 1); // the first data read (pair 0, x.x) fails
    EXPECT_EQ(phase.Poll(), 0);
    EXPECT_EQ(phase.muErrors, 1u);
    EXPECT_EQ(phase.mCorrelators[0].Filled(), 0); // skipped, no zeros fed
    EXPECT_EQ(phase.mCorrelators[1].Filled(), 1);
}

TEST_F(FpgaMeasurementTest, MeterRecordPerProgram)
{
    cFpgaMeters* m = cFpgaMeters::GetInstance();
    for (int i = 0; i < 80; ++i) {
        m->miPeak[i] = int16_t(-100 * i);
        m->miAverage[i] = int16_t(-100 * i - 50);
    }
    m->miPeak[51] = -2000; // a loud peak over a quiet average: the average decides
    DispMtrs2FpgaMtrs()[16 * 2 + 0] = 3;   // program 2 slot 0
    DispMtrs2FpgaMtrs()[16 * 2 + 1] = 51;  // -51.50 dB average: below -50.00
    DispMtrs2FpgaMtrs()[16 * 2 + 2] = 4;
    DispMtrs2FpgaMtrs()[16 * 2 + 3] = 5;
    DispMtrs2FpgaMtrs()[16 * 2 + 4] = 255; // keeps its previous levels
    m->muSlotEnabled[2][0] = m->muSlotEnabled[2][1] = 1;
    m->muSlotEnabled[2][2] = m->muSlotEnabled[2][3] = 1;
    m->muSlotEnabled[2][4] = 1;
    m->mPrograms[2].peak[4] = -1234;

    const FpgaMeterData_t& invalid = m->GetMeterData(0xFF, 2, 9);
    EXPECT_EQ(invalid.peak[0], -9900); // not valid yet: the default record
    EXPECT_EQ(invalid.presetCount, 9u);
    m->mbValid = true;
    const FpgaMeterData_t& r = m->GetMeterData(0xFF, 2, 3);
    EXPECT_EQ(r.peak[0], -300);
    EXPECT_EQ(r.average[0], -350);
    EXPECT_EQ(r.peak[1], -2000);
    EXPECT_EQ(r.average[1], -5150);
    EXPECT_EQ(r.peak[4], -1234);
    EXPECT_EQ(r.peak[5], -9900); // disabled slot
    EXPECT_EQ(r.channelMask, 0x1Fu);
    EXPECT_EQ(r.one, 1u);
    EXPECT_EQ(r.presetCount, 3u);
    // pair 0 cleared (second average below -50 dB), pair 1 kept, pair 2 cleared
    // (its disabled second slot reads -99.00 dB), pairs 3..7 disabled
    EXPECT_EQ(r.pairMask, 0x02u);
    const FpgaMeterData_t& none = m->GetMeterData(0xFF, 5, 4);
    EXPECT_EQ(none.peak[0], -9900);
    EXPECT_EQ(none.presetCount, 4u);
}

// A pair's negative-phase bit survives only while both of its channels
// average at least -50.00 dB: the meter message's pair bits follow the
// average levels, whatever the peaks say (a quiet channel with loud
// transients has no phase to show).
TEST_F(FpgaMeasurementTest, PhaseBitOfAPairFollowsTheAverageLevelsNotThePeaks)
{
    const struct {
        const char* what;
        int16_t peak0, average0, peak1, average1;
        bool kept;
    } rows[] = {
        {"both loud", -2000, -2400, -1000, -1300, true},
        {"first average -60 dB under a -20 dB peak", -2000, -6000, -1000, -1300, false},
        {"second average -60 dB under a -20 dB peak", -2000, -2400, -2000, -6000, false},
        {"peaks below -50 dB over averages above", -6000, -4000, -5500, -4500, true},
        {"averages exactly -50.00 dB", -4000, -5000, -4000, -5000, true},
        {"second average -50.01 dB", -4000, -4000, -4000, -5001, false},
    };
    cFpgaMeters* m = cFpgaMeters::GetInstance();
    DispMtrs2FpgaMtrs()[0] = 20;
    DispMtrs2FpgaMtrs()[1] = 21;
    m->muSlotEnabled[0][0] = m->muSlotEnabled[0][1] = 1;
    m->mbValid = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m->miPeak[20] = row.peak0;
        m->miAverage[20] = row.average0;
        m->miPeak[21] = row.peak1;
        m->miAverage[21] = row.average1;
        const FpgaMeterData_t& r = m->GetMeterData(0x1, 0, 1);
        EXPECT_EQ(r.pairMask, row.kept ? 0x1u : 0x0u);
    }
}

} // namespace
