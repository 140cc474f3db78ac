// The card's phase reader: the page each phase write pointer designates, the
// display pairs' out-of-phase mask through the main board's map, and the gate
// that keeps the reader still until the unit's system status is "Okay". The
// correlation arithmetic it shares with the main board is tested once, with
// PairCorrelation.h.

#include "CardBoard.h"
#include "testsupport/CaptureStd.h"

#include "cardservice/FpgaMeters.h"
#include "cardservice/FpgaPhase.h"
#include "cardservice/Phase.h"
#include "JsonParseSysStatus.h"

#include <cmath>
#include <csignal>

using namespace cardd;

namespace {

struct BaseCase {
    uint32_t writePointer;
    uint32_t base;
};

TEST(PhasePage, TheWritePointerChoosesThePageBase)
{
    const BaseCase cases[] = {{0, 0},     {126, 0},   {127, 128}, {254, 128}, {255, 256},
                              {382, 256}, {383, 384}, {510, 384}, {511, 0},   {5000, 0}};
    for (const BaseCase& c : cases)
        EXPECT_EQ(cFpgaPhase::PageBase(c.writePointer), c.base) << c.writePointer;
}

class PhaseReaderTest : public cCardBoard
{
protected:
    void SetUp() override
    {
        cCardBoard::SetUp();
        mpReader = cFpgaPhase::GetInstance();
        ASSERT_NE(mpReader, nullptr);
        // One block already in page 0 (pointer 0, where the reader starts):
        // the test's blocks move the pointer from there.
        Card({"block"});
    }
    void Pair(int i, int64_t first, int64_t cross, int64_t second)
    {
        Card({"pair", std::to_string(i), std::to_string(first), std::to_string(cross), std::to_string(second)});
    }
    void Blocks(int n)
    {
        for (int b = 0; b < n; ++b) {
            Card({"block"});
            ASSERT_FALSE(mpReader->Poll());
        }
    }

    cFpgaPhase* mpReader = nullptr;
};

TEST_F(PhaseReaderTest, EachPairIsReadFirstCrossSecondFromTheDesignatedPage)
{
    Card({"phase-wp", "127"});
    const uint64_t mark = Mark();
    ASSERT_FALSE(mpReader->Poll());
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 40; ++i)
        for (uint32_t k = 0; k < 3; ++k)
            expected.push_back(0x1000 + 128 + 3 * i + k);
    EXPECT_EQ(WritesTo(mark, kMeasure), expected);
    const uint64_t again = Mark();
    ASSERT_FALSE(mpReader->Poll());
    EXPECT_EQ(AccessesSince(again), 1u) << "a standing pointer reads nothing";
}

TEST_F(PhaseReaderTest, DisplayPairThreeFollowsMapEntrySix)
{
    const int32_t map[] = {-1, -1, -1, -1, -1, -1, 13};
    cFpgaMeters::SetMeterMap(map, 7);
    Pair(6, 100, -200, 400); // logic channels 12 and 13
    Blocks(3);
    EXPECT_EQ(mpReader->GetPhaseMask(), 0u) << "three blocks are not enough";
    Blocks(1);
    EXPECT_EQ(mpReader->GetPhaseMask(), 1u << 3);
    EXPECT_DOUBLE_EQ(mpReader->Correlator(6).Correlation(), -1.0);
    // The map goes (a new input matrix): the bit stays as it was.
    cFpgaMeters::ClearMeterMap();
    Pair(6, 100, 200, 400);
    Blocks(4);
    EXPECT_EQ(mpReader->GetPhaseMask(), 1u << 3);
    // Mapped again, the in-phase pair clears it.
    cFpgaMeters::SetMeterMap(map, 7);
    ASSERT_FALSE(mpReader->Poll());
    EXPECT_EQ(mpReader->GetPhaseMask(), 0u);
}

TEST_F(PhaseReaderTest, ACorrelationOfMinusAQuarterIsNotOutOfPhase)
{
    const int32_t map[] = {0};
    cFpgaMeters::SetMeterMap(map, 1);
    Pair(0, 400, -100, 400);
    Blocks(4);
    EXPECT_DOUBLE_EQ(mpReader->Correlator(0).Correlation(), -0.25);
    EXPECT_EQ(mpReader->GetPhaseMask(), 0u);
    Pair(0, 400, -101, 400);
    Blocks(4);
    EXPECT_EQ(mpReader->GetPhaseMask(), 1u);
}

TEST_F(PhaseReaderTest, AFailedSumCountsAsZeroAndAnUnreadablePointerAsAnError)
{
    Pair(0, 100, 50, 100);
    Card({"block"});
    // The first sum of this block (pair 0's first channel) fails.
    mpSim->Image().AddFault(mCard, kMeasure + 0xC, SimFault_Read, 1, EIO);
    ASSERT_FALSE(mpReader->Poll());
    Blocks(3);
    EXPECT_NEAR(mpReader->Correlator(0).Correlation(), 200.0 / std::sqrt(300.0 * 400.0), 1e-12);
    mpSim->Image().AddFault(mCard, kMeasure + 0x8, SimFault_Read, 1, EIO);
    std::string out = testsupport::StdoutOf([&] { EXPECT_TRUE(mpReader->Poll()); });
    EXPECT_EQ(out, "Failed to read regs @ FPGA_PHASE_WR_PTR ...\n");
    EXPECT_EQ(mpReader->GetErrorCount(), 1u);
}

TEST_F(PhaseReaderTest, TheReaderWaitsForTheSystemAndStartsAfreshTwoTicksLater)
{
    cPhase* phase = cPhase::GetInstance();
    ASSERT_NE(phase, nullptr);
    const int32_t map[] = {0};
    cFpgaMeters::SetMeterMap(map, 1);
    Pair(0, 100, -200, 400);
    for (int tick = 0; tick < 10; ++tick) {
        Card({"block"});
        phase->UpdatePhase();
    }
    EXPECT_EQ(phase->GetState(), cPhase::WaitForSystem);
    EXPECT_EQ(mpReader->GetPhaseMask(), 0u) << "nothing is read before the system is up";

    ASSERT_TRUE(cJsonParseSysStatus::ParseSysStatus(R"({"SystemStatus":"Okay"})", false, false));
    phase->UpdatePhase();
    EXPECT_EQ(phase->GetState(), cPhase::InitReader);
    phase->UpdatePhase();
    EXPECT_EQ(phase->GetState(), cPhase::Polling);
    for (int tick = 0; tick < 4; ++tick) {
        EXPECT_EQ(mpReader->GetPhaseMask(), 0u) << "the correlators fill over four blocks";
        Card({"block"});
        phase->UpdatePhase();
    }
    EXPECT_EQ(mpReader->GetPhaseMask(), 1u);
    EXPECT_EQ(phase->GetState(), cPhase::Polling);
}

// The step looks its reader up: one the start-up did not make (or one
// already deleted) is not made in the middle of the loop, and the program,
// which cannot be trusted to go on without it, ends.
TEST_F(PhaseReaderTest, WithoutItsReaderTheStepEndsTheProgramInsteadOfMakingOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cPhase* phase = cPhase::GetInstance();
    ASSERT_NE(phase, nullptr);
    cFpgaPhase::DeleteInstance();
    mpReader = nullptr;
    EXPECT_EXIT(phase->UpdatePhase(), ::testing::KilledBySignal(SIGABRT), "");
}

} // namespace
