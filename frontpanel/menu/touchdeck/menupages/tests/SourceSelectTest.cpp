// The input-source table and the Source Select page: the table's knob
// positions and card availability, touches and knob steps in -> what the
// page shows and the exact documents it sends over real sockets (the
// application server's "fpRequest.ipc", the peers' "TouchdeckPub.ipc").

#include "menupages/InputSources.h"
#include "menupages/SourceSelect.h"

#include "PagesTestSupport.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "Singleton.h"
#include "ZmqQtPublisher.h"
#include "style/SystemColor.h"
#include "widgets/ButtonStyled.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace touchdeck;
using fptest::Ms;
using pagestest::Doc;

// ---- the table --------------------------------------------------------------

TEST(InputSources, EveryKnobPositionHasExactlyOneRecordAndTheTableEndsWithZeros)
{
    // A multiset keeps duplicates, so a knob position given to two records is counted twice and
    // fails the check below.
    std::multiset<int> codes;
    for (int r = 0; r < kInputSourceCount; ++r)
        if (arrInputSources[r].SelectCode != kGroupOnly)
            codes.insert(arrInputSources[r].SelectCode);
    for (int code = 0; code < kKnobPositions; ++code)
        EXPECT_EQ(codes.count(code), 1u) << code;
    // The loop above only looks at codes inside the range; the total also catches a record whose
    // code lies outside it.
    EXPECT_EQ(codes.size(), 30u);
    // The table has one element beyond kInputSourceCount, so reading this index is valid; it is
    // the zero record that marks the end.
    EXPECT_EQ(arrInputSources[kInputSourceCount].InputId, 0);
    EXPECT_EQ(arrInputSources[kInputSourceCount].Name[0], '\0');
    // The groups come first in the table and their InputId is their index plus one. Inserting a
    // record among them shifts the record numbers used throughout these tests.
    for (int g = 0; g < kInputGroupCount; ++g)
        EXPECT_EQ(arrInputSources[g].InputId, g + 1) << g;
}

TEST(InputSources, CardClassesOfThePartNumbers)
{
    // The part number must match as a whole: one digit more or less than "604632" gives 14, just
    // as an empty or null string does.
    const struct { const char* part; int cardClass; } rows[] = {
        {"604632", 10}, {"604631", 11}, {"604748", 13}, {"604859", 5}, {"604217", 3},
        {"", 14}, {"6046320", 14}, {"60463", 14}, {nullptr, 14},
    };
    for (const auto& r : rows)
        EXPECT_EQ(OptionCardClass(r.part), r.cardClass) << (r.part ? r.part : "null");
}

TEST(InputSources, AvailabilityOfTheCardDependentSourcesByClass)
{
    // Records: SDI-3, an SFP-2 and an SFP-3 member, an AoIP group, XLR,
    // DB25, both unbalanced inputs, TOSLINK.
    const int records[] = {2, 15, 18, 29, 33, 34, 35, 36, 11};
    // Each offered list runs parallel to records[], so position i belongs to records[i]. For class
    // 13 the true values at positions 3, 4, 6 and 7 are records 29, 33, 35 and 36.
    const struct { int cardClass; std::vector<bool> offered; } rows[] = {
        {14, {false, false, false, false, true, false, false, false, false}},
        {10, {false, false, false, true, true, false, false, false, true}},
        {11, {false, false, false, false, true, true, false, false, true}},
        {13, {false, false, false, true, true, false, true, true, false}},
        {5, {false, true, true, false, true, false, false, false, false}},
        {3, {true, true, false, false, true, false, false, false, false}},
    };
    for (const auto& row : rows)
        for (size_t i = 0; i < std::size(records); ++i)
            EXPECT_EQ(IsAvailableOnCard(arrInputSources[records[i]], row.cardClass), row.offered[i])
                << "class " << row.cardClass << " record " << records[i];
    // These sources do not depend on the option card: they are offered for every class in the
    // list, including 14.
    for (int cardClass : {14, 10, 11, 13, 5, 3})
        for (int r : {0, 1, 6, 12, 13, 14, 21, 28})
            EXPECT_TRUE(IsAvailableOnCard(arrInputSources[r], cardClass)) << r;
}

TEST(InputSources, KnobLabels)
{
    EXPECT_EQ(SourceKnobLabel(arrInputSources[0]), QStringLiteral("SRC : SDI-1"));
    // An SFP member's label carries only its format, not its cage, whereas the MADI and AoIP
    // labels number their members. Members start at record 12, after the twelve groups.
    EXPECT_EQ(SourceKnobLabel(arrInputSources[13]), QStringLiteral("SRC : 2022"));
    EXPECT_EQ(SourceKnobLabel(arrInputSources[22]), QStringLiteral("SRC : MADI.BNC MADI-2"));
    EXPECT_EQ(SourceKnobLabel(arrInputSources[27]), QStringLiteral("SRC : MADI.Optical MADI-3"));
    EXPECT_EQ(SourceKnobLabel(arrInputSources[31]), QStringLiteral("SRC : AoIP-3"));
}

TEST(InputSources, AnUnavailablePositionFallsBackToSdiOneWithStep99)
{
    int code = 29; // TOSLINK, not on the card of class 14
    // The position is passed by address because the search writes back where it ended: 29 goes in
    // and 0 comes out, along with the SDI-1 record.
    const InputSourceDef_t* found = FindSource(&code, 99, kNoOptionCard);
    // Fatal on failure, since the next line reads through the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Name, "SDI-1");
    EXPECT_EQ(code, 0);
    code = 30; // no such position
    // A position outside the table gives null instead of the fallback to SDI-1, at either end of
    // the range.
    EXPECT_EQ(FindSource(&code, 1, kNoOptionCard), nullptr);
    code = -1;
    EXPECT_EQ(FindSource(&code, -1, kNoOptionCard), nullptr);
}

// ---- the page ---------------------------------------------------------------

// "FpSourceSelect" of a table record as the Part words it: the five keys in
// order, "ChannelGroup" after them when it is not 0. A zero group may also
// travel as "ChannelGroup":0 (the shared request publisher writes it).
bool IsSourceDocument(const Doc& frames, const char* type, const char* connector, int cage, int group)
{
    // The frame count is tested first, so that the indexing that follows stays inside the
    // document.
    if (frames.size() != 2 || frames[0] != "FpSourceSelect")
        return false;
    // The closing brace is left off so that the channel group can still follow. InputNo 1 and Slot
    // 0 are fixed, as every source tested here uses them.
    const std::string head = std::string("{\"InputType\":\"") + type + "\",\"InputNo\":1,\"ConnectorType\":\"" +
                             connector + "\",\"Cage\":" + std::to_string(cage) + ",\"Slot\":0";
    // A group other than 0 has to be present: group 2 must end in "Slot":0,"ChannelGroup":2}. Only
    // group 0 has two accepted spellings.
    if (group != 0)
        return frames[1] == head + ",\"ChannelGroup\":" + std::to_string(group) + "}";
    return frames[1] == head + "}" || frames[1] == head + ",\"ChannelGroup\":0}";
}

// Holds a single page connected to the peer publisher. Knob labels gather in mShown, while the
// documents are read from the sockets with Next(), so a test can check both ways out separately.
class SourceSelectTest : public pagestest::cPagesTest
{
protected:
    void SetUp() override
    {
        cPagesTest::SetUp();
        mPage = std::make_unique<cSourceSelect>();
        mPage->InitPublisher(mPeerPub.get());
        QObject::connect(mPage.get(), &cSourceSelect::sigSetSourceParamName,
                         [this](const char* text) { mShown.emplace_back(text); });
    }
    // The page must go while mShown still exists, because its connection writes there and mShown,
    // declared later, would be destroyed first.
    void DropPages() override { mPage.reset(); }

    void Knob(int steps)
    {
        RotaryEncEvent_t e = pagestest::Knob(steps);
        mPage->sltLeftBottomRotEncEvt(&e);
    }
    // Touches the grid button showing that text.
    void Touch(const char* text)
    {
        // Stops after the first match, since a click on a group replaces the texts of the grid
        // being searched.
        for (int k = 0; k < mPage->PageSize(); ++k) {
            cButtonStyled* b = mPage->GridButton(k);
            if (b->isVisibleTo(mPage.get()) && b->text() == QLatin1String(text)) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text;
    }
    // Counts buttons that would be visible if the page were shown, in grid order, so the
    // comparison covers the order of the sources too.
    QStringList GridTexts() const
    {
        QStringList texts;
        for (int k = 0; k < mPage->PageSize(); ++k)
            if (mPage->GridButton(k)->isVisibleTo(mPage.get()))
                texts << mPage->GridButton(k)->text();
        return texts;
    }

    std::unique_ptr<cSourceSelect> mPage;
    std::vector<std::string> mShown;
};

TEST_F(SourceSelectTest, OpensOnTheTwelveGroupsWithTheTitle)
{
    mPage->show();
    EXPECT_EQ(mPage->Mode(), 2);
    EXPECT_EQ(GridTexts(), (QStringList{"SDI-1", "SDI-2", "SDI-3", "SFP-1", "SFP-2", "SFP-3", "AES", "MADI BNC",
                                        "MADI OPTICAL", "AoIP", "Analog", "TOSLINK"}));
    EXPECT_TRUE(mPage->Title()->isVisible());
    EXPECT_FALSE(mPage->BackButton()->isVisible());
    // The knob starts at position 0, SDI-1, so the first button is the checked one.
    EXPECT_TRUE(mPage->GridButton(0)->isChecked());
    EXPECT_FALSE(mPage->PagingButton(cListPage::PAGE_FORWARD)->isVisible()); // one page: no paging
    const QImage image = fptest::Grab(mPage.get());
    // The same pixel is probed again once a group is open: black here in the group list,
    // "SandDark" with the members. The two modes can thus be told apart by their background.
    EXPECT_TRUE(fptest::IsColour(image, 3, 150, cSysColor::GetColor("Black"))) << fptest::Describe(image, 3, 150).toStdString();
    fptest::SaveScreenshot(image, "menupages_source_groups");
}

TEST_F(SourceSelectTest, TouchesSendTheirSourceOrOpenTheGroup)
{
    mPage->show();
    Touch("SDI-2");
    EXPECT_TRUE(IsSourceDocument(Next(), "SDI", "BNC", 2, 0));
    EXPECT_EQ(mPage->KnobPosition(), 1);
    // Without an option card position 29 is not offered to the knob. The touch still sends the
    // source, but the knob moves from SDI-2 back to position 0 rather than resting on it.
    Touch("TOSLINK"); // sent by touch although the knob would not offer it
    EXPECT_TRUE(IsSourceDocument(Next(), "TOSLINK", "Optical", 1, 0));
    EXPECT_EQ(mPage->KnobPosition(), 0); // falls back to SDI-1
    Touch("MADI BNC");
    EXPECT_EQ(mPage->Mode(), 3);
    EXPECT_EQ(GridTexts(), (QStringList{"MADI CH 1-16", "MADI CH 17-32", "MADI CH 33-48", "MADI CH 49-64"}));
    EXPECT_EQ(mPage->GroupLabel()->text(), QStringLiteral("MADI BNC"));
    EXPECT_TRUE(mPage->BackButton()->isVisible());
    EXPECT_FALSE(mPage->Title()->isVisible());
    const QImage members = fptest::Grab(mPage.get());
    EXPECT_TRUE(fptest::IsColour(members, 3, 150, cSysColor::GetColor("SandDark")))
        << fptest::Describe(members, 3, 150).toStdString();
    fptest::SaveScreenshot(members, "menupages_source_madi_members");
    // The second member of the group, hence channel group 2. The MADI BNC members have positions
    // 13 to 16, which puts this one at 14.
    Touch("MADI CH 17-32");
    EXPECT_TRUE(IsSourceDocument(Next(), "MADI.BNC", "MADI", 1, 2));
    EXPECT_EQ(mPage->KnobPosition(), 14);
    mPage->BackButton()->click();
    EXPECT_EQ(mPage->Mode(), 2);
    Touch("MADI OPTICAL");
    // The label above the members has its own shorter wording, so it differs from the button "MADI
    // OPTICAL" that opened the group.
    EXPECT_EQ(mPage->GroupLabel()->text(), QStringLiteral("MADI OPT"));
    mPage->BackButton()->click();
    Touch("AoIP"); // opening a group sends nothing
    ExpectNothingMore();
    // Touches send sources but emit no knob label, so the list is still empty after all of them.
    EXPECT_TRUE(mShown.empty());
}

TEST_F(SourceSelectTest, KnobWalksTheSourcesOfTheCardWithoutOption)
{
    // Fifteen steps lead once round and back to SDI-1. SDI-3, the SFP-2 and SFP-3 members, AoIP,
    // DB25, the unbalanced inputs and TOSLINK are passed over, so the step after 2110 goes from
    // position 5 straight to 12.
    const char* forward[] = {"SRC : SDI-2", "SRC : SDI", "SRC : 2022", "SRC : 2110", "SRC : AES",
                             "SRC : MADI.BNC MADI-1", "SRC : MADI.BNC MADI-2", "SRC : MADI.BNC MADI-3",
                             "SRC : MADI.BNC MADI-4", "SRC : MADI.Optical MADI-1", "SRC : MADI.Optical MADI-2",
                             "SRC : MADI.Optical MADI-3", "SRC : MADI.Optical MADI-4", "SRC : XLR", "SRC : SDI-1"};
    for (const char* label : forward) {
        Knob(1);
        // Ends the test if no label has arrived, because back() on an empty vector is undefined.
        ASSERT_FALSE(mShown.empty());
        EXPECT_EQ(mShown.back(), label);
        EXPECT_EQ(Next(), (Doc{"ParamSourceName", std::string("{\"SourceAppName\":\"") + label + "\"}"}));
    }
    Knob(-1);
    EXPECT_EQ(mShown.back(), "SRC : XLR");
    EXPECT_EQ(Next(), (Doc{"ParamSourceName", R"({"SourceAppName":"SRC : XLR"})"}));
    EXPECT_TRUE(mPage->Settle().IsActive());
    // The group list shows the knob's group checked.
    EXPECT_EQ(mPage->Mode(), 2);
    // XLR is a member of a group, so the list marks the group at index 10 and not the source
    // itself.
    EXPECT_TRUE(mPage->GridButton(10)->isChecked()); // "Analog"
}

TEST_F(SourceSelectTest, ThreeQuickStepsSendOnlyTheLastSourceOnceSettled)
{
    Knob(1);
    Knob(1);
    Knob(1); // SDI-2, SFP-1 SDI, SFP-1 2022
    // The labels go out one by one, in step order, even though the knob has already moved on; only
    // the source request waits for the knob to rest.
    for (const char* label : {"SRC : SDI-2", "SRC : SDI", "SRC : 2022"})
        EXPECT_EQ(Next(), (Doc{"ParamSourceName", std::string("{\"SourceAppName\":\"") + label + "\"}"}));
    ExpectNothingMore(); // nothing sent before the knob rests
    mPage->Settle().ExpireNow();
    // The request names the type "ST-2022" while the label says "2022", so the two wordings must
    // not be derived from each other.
    EXPECT_TRUE(IsSourceDocument(Next(), "ST-2022", "SFP", 1, 0));
    ExpectNothingMore(); // one source, no meter set outside eight-meter mode
}

TEST_F(SourceSelectTest, EightMeterModeGivesEachSixteenChannelSourceTwoPositions)
{
    mPage->sltSetChannelMeters(8);
    EXPECT_TRUE(mPage->EightMeterMode());
    // Changing the meter count first repeats the current source name and then reports the number
    // of meters.
    EXPECT_EQ(Next(), (Doc{"ParamSourceName", R"({"SourceAppName":"SRC : SDI-1"})"}));
    EXPECT_EQ(Next(), (Doc{"SetNumberOfMetersToShow", R"({"NumMeters":8})"}));
    mPage->show();
    Touch("SDI-1"); // the first half of SDI-1
    std::vector<Doc> two = NextTwo();
    EXPECT_TRUE(IsSourceDocument(two[0], "SDI", "BNC", 1, 0));
    // The touch sends meter set 5 for SDI-1, whereas the settled knob at the end of this test
    // sends 0 for the same source. The two ways of selecting are not interchangeable here.
    EXPECT_EQ(two[1], (Doc{"SourceMeterSet", R"({"MeterSet":5,"SetSourceChanConfig":false})"}));
    // The texts are compared exactly, including the trailing blank, which the first step after the
    // touch does not have. Mark 0 goes with "/ 1" and mark 1 with "/ 2", so SDI-1 to SDI-2 takes
    // two steps.
    const struct { int step; const char* text; int mark; } rows[] = {
        {1, "SRC : SDI-1 / 2", 1},
        {1, "SRC : SDI-2 / 1 ", 0},
        {-1, "SRC : SDI-1 / 2 ", 1},
        {-1, "SRC : SDI-1 / 1 ", 0},
    };
    for (const auto& r : rows) {
        Knob(r.step);
        EXPECT_EQ(mShown.back(), r.text);
        EXPECT_EQ(Next(), (Doc{"ParamSourceName", std::string("{\"SourceAppName\":\"") + r.text + "\"}"}));
        EXPECT_EQ(mPage->MeterSetMark(), r.mark) << r.text;
    }
    // The knob stands on the first half of SDI-1, so one step back leaves the source instead of
    // changing halves.
    Knob(-1); // back past SDI-1 lands on XLR: one position
    EXPECT_EQ(mShown.back(), "SRC : XLR");
    EXPECT_EQ(mPage->MeterSetMark(), cSourceSelect::kSingleSet);
    Next();
    // Coming forward from XLR the knob enters SDI-1 at its first half, which is why the settled
    // request below carries meter set 0.
    Knob(1);
    EXPECT_EQ(mShown.back(), "SRC : SDI-1 / 1 ");
    Next();
    mPage->Settle().ExpireNow();
    two = NextTwo();
    EXPECT_TRUE(IsSourceDocument(two[0], "SDI", "BNC", 1, 0));
    EXPECT_EQ(two[1], (Doc{"SourceMeterSet", R"({"MeterSet":0,"SetSourceChanConfig":false})"}));
    ExpectNothingMore();
}

TEST_F(SourceSelectTest, EveryMeterCountEndsWithTheMeterCountDocument)
{
    mPage->sltSetChannelMeters(16);
    EXPECT_FALSE(mPage->EightMeterMode());
    EXPECT_EQ(Next(), (Doc{"ParamSourceName", R"({"SourceAppName":"SRC : SDI-1"})"}));
    EXPECT_EQ(Next(), (Doc{"SetNumberOfMetersToShow", R"({"NumMeters":16})"}));
    // Setting the meter count has also started the settle timer, without any knob step. No meter
    // set follows the source, as sixteen meters need no halves.
    mPage->Settle().ExpireNow(); // the source is sent again
    EXPECT_TRUE(IsSourceDocument(Next(), "SDI", "BNC", 1, 0));
    ExpectNothingMore();
}

TEST_F(SourceSelectTest, TheOptionCardDecidesWhatTheKnobOffers)
{
    HardwareInfo_s hw{};
    std::strcpy(hw.Qpn, "604217"); // class 3: SDI-3 and the SFP-2 members
    mPage->sltHwInfo(&hw);
    EXPECT_EQ(mPage->CardClass(), 3);
    // The knob starts on SDI-1, so two steps reach SDI-3, a position that is skipped without an
    // option card.
    Knob(1);
    Knob(1);
    EXPECT_EQ(mShown.back(), "SRC : SDI-3");
    // The field now has no terminator, so the part number has to be read within its size; the
    // result is the class for no card.
    std::memset(hw.Qpn, '6', sizeof(hw.Qpn)); // filled to the brim: an unknown part
    mPage->sltHwInfo(&hw);
    EXPECT_EQ(mPage->CardClass(), kNoOptionCard);
    // The knob still stands on SDI-3, which the new class no longer offers. The step back goes on
    // from there to SDI-2 and does not restart at SDI-1.
    Knob(-1);
    EXPECT_EQ(mShown.back(), "SRC : SDI-2");
}

TEST_F(SourceSelectTest, ReportedSourcesMoveTheKnobAndShowTheGroupList)
{
    SourceSelectParam_s p{};
    std::strcpy(p.InputType, "MADI.Optical");
    std::strcpy(p.ConnectorType, "MADI");
    p.Cage = 1;
    p.ChannelGroup = 3;
    p.OriginFromFp = true; // the front panel's own: nothing
    mPage->sltSourceSelectedParams(&p);
    EXPECT_EQ(mPage->KnobPosition(), 0);
    p.OriginFromFp = false;
    mPage->sltSourceSelectedParams(&p);
    // The optical MADI members have positions 17 to 20, and channel group 3 is the third of them,
    // 19.
    EXPECT_EQ(mPage->KnobPosition(), 19);
    EXPECT_EQ(mPage->MeterSetMark(), cSourceSelect::kFirstHalf);
    EXPECT_EQ(mPage->SelectedIndex(2), 8); // "MADI OPTICAL"
    // A group record opens members only: it moves the focus, not the knob.
    SourceSelectParam_s group{};
    // Type "MADI" with connector "BNC" names the group itself; its members carry "MADI.BNC" and
    // "MADI". That is why only the group index changes, to 7.
    std::strcpy(group.InputType, "MADI");
    std::strcpy(group.ConnectorType, "BNC");
    group.Cage = 1;
    mPage->sltSourceSelectedParams(&group);
    EXPECT_EQ(mPage->KnobPosition(), 19);
    EXPECT_EQ(mPage->SelectedIndex(2), 7);
    // The step starts from 19, which shows that the group report left the knob's position alone.
    Knob(1);
    EXPECT_EQ(mShown.back(), "SRC : MADI.Optical MADI-4");
    // A report that matches nothing only shows the group list.
    SourceSelectParam_s none{};
    std::memset(none.InputType, 'A', sizeof(none.InputType)); // unterminated
    std::memset(none.ConnectorType, 'B', sizeof(none.ConnectorType));
    mPage->sltSourceSelectedParams(&none);
    // Position 20 is where the last step put the knob; the unmatched report has not moved it.
    EXPECT_EQ(mPage->KnobPosition(), 20);
    EXPECT_EQ(mPage->Mode(), 2);
}

TEST_F(SourceSelectTest, RecalledSourceOpensItsGroupByInputType)
{
    PresetRecall_s r{};
    // The input type travels in the Program field here, and a preset name such as "CH 1-16" opens
    // the members. The preset "NoPreset" leads back to the group list instead.
    std::strcpy(r.Program, "MADI");
    std::strcpy(r.Preset, "CH 1-16");
    mPage->sltSourceRecalled(&r);
    EXPECT_EQ(mPage->Mode(), 3);
    EXPECT_EQ(mPage->SelectedIndex(2), 7); // the first group of type "MADI"
    std::strcpy(r.Preset, "NoPreset");
    mPage->sltSourceRecalled(&r);
    EXPECT_EQ(mPage->Mode(), 2);
}

TEST_F(SourceSelectTest, UnitSettingsFromTheServerSetTheMeterModeAndEchoesAreIgnored)
{
    UnitSettings_s s{};
    s.EightMetersMode = 1;
    s.OriginFromFp = 1;
    mPage->sltSetUnitSettings(&s, kUnitSettingsFromServer);
    // Settings marked as the front panel's own are dropped. The same values with the flag cleared
    // switch the mode on below.
    EXPECT_FALSE(mPage->EightMeterMode());
    s.OriginFromFp = 0;
    mPage->sltSetUnitSettings(&s, kUnitSettingsFromServer);
    EXPECT_TRUE(mPage->EightMeterMode());
    // Entering the mode leaves SDI-1 as the pending source although nothing has been sent yet. The
    // assertion is fatal because the name is read through this pointer.
    ASSERT_NE(mPage->PendingSource(), nullptr);
    EXPECT_STREQ(mPage->PendingSource()->Name, "SDI-1");
    ExpectNothingMore(); // settings publish nothing
}

TEST_F(SourceSelectTest, NoOperationModeShowsOnlyThatText)
{
    RotaryEncEvent_t e = pagestest::Knob(-1);
    mPage->RotEncNoOperation(&e);
    EXPECT_EQ(Next(), (Doc{"ParamSourceName", R"({"SourceAppName":"No Operation"})"}));
    // A push without a turn sends no text, and neither event starts the settle timer, so no source
    // request can follow later.
    e = pagestest::Knob(0, 2);
    mPage->RotEncNoOperation(&e);
    ExpectNothingMore();
    EXPECT_FALSE(mPage->Settle().IsActive());
}

TEST_F(SourceSelectTest, HostileCallsChangeNothing)
{
    // Neither a zero step nor any step larger than one may move the knob; the last two values are
    // the limits of a 16-bit number.
    for (int steps : {0, 2, -2, 32767, -32768}) {
        RotaryEncEvent_t e = pagestest::Knob(steps, 2);
        mPage->sltLeftBottomRotEncEvt(&e);
    }
    mPage->sltLeftBottomRotEncEvt(nullptr);
    mPage->RotEncNoOperation(nullptr);
    mPage->sltSourceSelectedParams(nullptr);
    mPage->sltSourceRecalled(nullptr);
    mPage->sltSetUnitSettings(nullptr, 19);
    mPage->sltHwInfo(nullptr);
    mPage->sltSwitchMode(0);
    mPage->sltSwitchMode(4);
    mPage->sltSwitchMode(-1);
    // These are the page's starting values, so the rejected modes 0, 4 and -1 and the null
    // pointers have left no trace.
    EXPECT_EQ(mPage->KnobPosition(), 0);
    EXPECT_EQ(mPage->Mode(), 2);
    EXPECT_TRUE(mShown.empty());
    ExpectNothingMore();
}

TEST_F(SourceSelectTest, KnobStepsStillShowOnTheVideoPageWithoutPeerPublisher)
{
    cSourceSelect page; // InitPublisher never called
    std::vector<std::string> shown;
    QObject::connect(&page, &cSourceSelect::sigSetSourceParamName,
                     [&](const char* text) { shown.emplace_back(text); });
    RotaryEncEvent_t e = pagestest::Knob(1);
    page.sltLeftBottomRotEncEvt(&e);
    EXPECT_EQ(shown, std::vector<std::string>{"SRC : SDI-2"});
    page.sltSetChannelMeters(8);
    // The pending source is SDI-2 from the step above, so the request carries cage 2. It does not
    // need the peer publisher, whereas the label, meter count and meter set documents do and stay
    // unsent.
    page.Settle().ExpireNow();
    EXPECT_TRUE(IsSourceDocument(Next(), "SDI", "BNC", 2, 0)); // the request still goes out
    ExpectNothingMore();
}

} // namespace
