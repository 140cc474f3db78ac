// Crosspoint tables per board revision and the primary/secondary assignment.
#include "DriverFixture.h"
#include "FpgaCrossPointSwitch.h"

namespace {

class FpgaCrossPointSwitchTest : public cDriverFixture
{
};

// An index of -1 means that the input has no crosspoint. Distinct inputs may share an index: BNC
// cage 3 and SFP cages 2 and 3 all give 3, and optical cage 1 gives the same 2 as SFP cage 1.
TEST_F(FpgaCrossPointSwitchTest, Revision0And2Table)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    struct Case {
        int connector, cage, index;
    } cases[] = {{SIOCT_BNC, 1, 0},     {SIOCT_BNC, 2, 1},     {SIOCT_BNC, 3, 3},     {SIOCT_BNC, 4, -1},    {SIOCT_BNC, 0, -1},
                 {SIOCT_SFP, 1, 2},     {SIOCT_SFP, 2, 3},     {SIOCT_SFP, 3, 3},     {SIOCT_OPTICAL, 1, 2}, {SIOCT_OPTICAL, 4, -1},
                 {SIOCT_XLR, 1, -1},    {SIOCT_HDMI, 1, -1}};
    for (int rev : {0, 2}) {
        HwRevision() = rev;
        for (const Case& c : cases)
            EXPECT_EQ(xp->GetIndex(0, c.connector, c.cage, 1), c.index) << rev << " " << c.connector << "/" << c.cage;
    }
}

// Checks the number lookup and the name lookup as a pair, so -1 must come out as "Unk". SFP and
// optical cage 1 share number 1 and therefore the name "SFP".
TEST_F(FpgaCrossPointSwitchTest, Revision1CrosspointNumbers)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    struct Case {
        int connector, cage, number;
        const char* name;
    } cases[] = {{SIOCT_BNC, 1, 3, "SDI-1"}, {SIOCT_BNC, 2, 2, "SDI-2"}, {SIOCT_BNC, 3, -1, "Unk"},
                 {SIOCT_SFP, 1, 1, "SFP"},   {SIOCT_SFP, 2, -1, "Unk"},  {SIOCT_OPTICAL, 1, 1, "SFP"}, {SIOCT_XLR, 1, -1, "Unk"}};
    for (const Case& c : cases) {
        const int n = xp->GetXpIndexRev1(0, c.connector, c.cage, 1);
        EXPECT_EQ(n, c.number);
        EXPECT_STREQ(cFpgaCrossPointSwitch::GetXpName(n), c.name);
    }
}

// Separates two cases that both give index -1: with revision -1 Select fails with 1, while with
// revision 3 it returns 0 but leaves nothing selected.
TEST_F(FpgaCrossPointSwitchTest, NoRevisionMeansNoCrosspoint)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    HwRevision() = -1;
    EXPECT_EQ(xp->GetIndex(0, SIOCT_BNC, 1, 1), -1);
    EXPECT_EQ(xp->Select(0, SIOCT_BNC, 1, 1), 1);
    HwRevision() = 3;
    EXPECT_EQ(xp->GetIndex(0, SIOCT_BNC, 1, 1), -1);
    EXPECT_EQ(xp->Select(0, SIOCT_BNC, 1, 1), 0);
    EXPECT_EQ(xp->GetSelected(), -1);
}

// The steps build on each other, as each expectation depends on the primary and secondary left by
// the calls before it.
TEST_F(FpgaCrossPointSwitchTest, Revision1PrimaryAndSecondary)
{
    HwRevision() = 1;
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    EXPECT_EQ(xp->GetIndex(0, SIOCT_SFP, 2, 1), -1); // no crosspoint, no primary yet
    EXPECT_EQ(xp->SetSecondary(0, SIOCT_BNC, 2, 1), 0);
    EXPECT_EQ(xp->GetPrimary(), 2); // without a primary the input becomes it
    EXPECT_EQ(xp->SetPrimary(0, SIOCT_BNC, 1, 1), 0);
    EXPECT_EQ(xp->SetSecondary(0, SIOCT_BNC, 2, 1), 0);
    // GetIndex now reports the role, not the crosspoint number: 0 for the primary, 1 for the
    // secondary and -1 for an input that holds neither.
    EXPECT_EQ(xp->GetIndex(0, SIOCT_BNC, 1, 1), 0);
    EXPECT_EQ(xp->GetIndex(0, SIOCT_BNC, 2, 1), 1);
    EXPECT_EQ(xp->GetIndex(0, SIOCT_SFP, 1, 1), -1);
    EXPECT_STREQ(xp->GetPrimaryName(), "SDI-1");
    EXPECT_STREQ(xp->GetSecondaryName(), "SDI-2");
    EXPECT_EQ(xp->SetPrimary(0, SIOCT_BNC, 2, 1), 0); // the secondary becomes primary and is freed
    EXPECT_EQ(xp->GetPrimary(), 2);
    EXPECT_EQ(xp->GetSecondary(), -1);
    // SFP cage 2 has no crosspoint on this revision, so the call is refused and the earlier
    // primary must survive.
    EXPECT_EQ(xp->SetPrimary(0, SIOCT_SFP, 2, 1), 1);
    EXPECT_EQ(xp->GetPrimary(), 2);
    // The assignment is refused at revision 0, even for an input that was accepted at revision 1.
    HwRevision() = 0;
    EXPECT_EQ(xp->SetPrimary(0, SIOCT_BNC, 1, 1), 1);
}

// The valid index after the refused one shows that the selection still works and is stored as
// given.
TEST_F(FpgaCrossPointSwitchTest, SelectedIndexRefusesMinusOne)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    EXPECT_EQ(xp->SetSelectedIndex(-1), 1);
    EXPECT_EQ(xp->SetSelectedIndex(2), 0);
    EXPECT_EQ(xp->GetSelected(), 2);
}

TEST_F(FpgaCrossPointSwitchTest, ConfigureSpi0SetsBits0And1ClearsBit2)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    // 0xC has bits 2 and 3 set. Clearing bit 2 and setting bits 0 and 1 gives 0xB, which shows
    // that bit 3 is preserved.
    SetReg(47, 0x0000000C);
    EXPECT_EQ(xp->ConfigureSpi0(), 0);
    EXPECT_EQ(Reg(47), 0x0000000Bu);
    SetReg(47, 0xFFFFFFFF);
    // With the read failing, the update starts from 0 instead of the register's all-ones content,
    // so 3 is written and the result still reports the failure.
    Fault(47, SimFault_Read, 1);
    EXPECT_EQ(xp->ConfigureSpi0(), 1);
    EXPECT_EQ(Reg(47), 0x00000003u); // went on with 0
}

} // namespace
