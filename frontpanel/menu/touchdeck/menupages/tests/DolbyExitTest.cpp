// The Dolby Programs page: decoder statuses and touches in -> the program
// list it shows (names, check marks, paging, colours, the status line) and
// the exact program choices it sends to the Dolby meter program over a real
// socket ("CodecviewRequest.ipc"); hostile statuses change nothing unsafe.

#include "menupages/DolbyExit.h"

#include "PagesTestSupport.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "JsonPublishDolbyControl.h"
#include "style/SystemColor.h"
#include "testsupport/CaptureStd.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace touchdeck;
using pagestest::Doc;

// Builds a status the way the decoder could send it. The strncpy calls leave no terminator when a
// text fills its field, and the counts are cut to a byte, while the current program is stored
// without a cast so that values such as -1 and 0x101 can be tried.
DecoderStatus_t Status(const char* state, const char* codec, int programs, int ddPlus, int current, int changed)
{
    DecoderStatus_t s{};
    std::strncpy(s.DecoderState, state, sizeof(s.DecoderState));
    std::strncpy(s.Codec, codec, sizeof(s.Codec));
    s.NumPrograms = static_cast<uint8_t>(programs);
    s.IsDdPlus = static_cast<uint8_t>(ddPlus);
    s.CurrentProgram = current;
    s.Changed = static_cast<uint8_t>(changed);
    return s;
}

// The message expected for a choice: 0 stands for "All Programs", k for "Program - k".
Doc Program(int k)
{
    return {"DolbyFpControl", "{\"DeProgramSelect\":" + std::to_string(k) + "}"};
}

class DolbyExitTest : public pagestest::cPagesTest
{
protected:
    void SetUp() override
    {
        cPagesTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        mDolbyPub = std::make_unique<cZmqQtPublisher>();
        mDolbyPub->InitSocket(mqnames::kCodecviewRequest);
        ASSERT_TRUE(mDolby.StartIpc({mqnames::kCodecviewRequest}));
        cJsonPublishDolbyControl marker;
        marker.pPub = mDolbyPub.get();
        // A marker choice, 99, is sent through the socket before the page exists. mDolbyNext then
        // stands behind it, so the tests read only what the page sends.
        mDolbyNext = menutest::ThroughEach(mDolby, {{[&] { marker.SetDolbyEPrgSel(99); }, menutest::FenceOn(*mDolbyPub)}});
        ASSERT_GT(mDolbyNext, 0u) << "Dolby control socket";
        mPage = std::make_unique<cDolbyExit>();
        mPage->InitAppMsgsPublisher(mPeerPub.get());
        mPage->InitDolbyControlPublisher(mDolbyPub.get());
    }
    void DropPages() override
    {
        // The page goes first because it was given a bare pointer to the publisher that is
        // destroyed last.
        mPage.reset();
        mDolby.Stop();
        mDolbyPub.reset();
    }

    Doc NextDolby() { return menutest::NextChecked(mDolby, &mDolbyNext); }
    void ExpectNoDolby()
    {
        // Absence can only be seen by waiting: events run for 200 ms and the recorder must not
        // have grown. The index then moves to the end, so one stray message is reported once and
        // not again by the next check.
        fptest::RunEventsFor(fptest::Ms(200));
        EXPECT_EQ(mDolby.Size(), mDolbyNext) << "unexpected: " << mDolby.Messages().back().frames.back();
        mDolbyNext = mDolby.Size();
    }

    // The status is a copy that ends with this call, so what the tests check afterwards rests on
    // what the page took from it during the call.
    void Feed(DecoderStatus_t s) { mPage->sltSetDecoderData(&s); }

    // The texts of the grid buttons shown, and which of them are checked.
    QStringList Shown() const
    {
        QStringList names;
        for (int k = 0; k < mPage->PageSize(); ++k)
            if (!mPage->GridButton(k)->isHidden())
                names << mPage->GridButton(k)->text();
        return names;
    }
    QStringList Checked() const
    {
        QStringList names;
        for (int k = 0; k < mPage->PageSize(); ++k)
            if (!mPage->GridButton(k)->isHidden() && mPage->GridButton(k)->isChecked())
                names << mPage->GridButton(k)->text();
        return names;
    }
    bool PagingShown() const { return !mPage->PagingButton(cListPage::PAGE_LABEL)->isHidden(); }
    QString PageLabel() const { return mPage->PagingButton(cListPage::PAGE_LABEL)->text(); }
    void Touch(const QString& name)
    {
        // Looks only at the page of the list now shown; a name on another page fails the test
        // instead of being turned to.
        for (int k = 0; k < mPage->PageSize(); ++k)
            if (!mPage->GridButton(k)->isHidden() && mPage->GridButton(k)->text() == name) {
                mPage->GridButton(k)->click();
                return;
            }
        ADD_FAILURE() << "no button " << name.toStdString();
    }

    std::unique_ptr<cZmqQtPublisher> mDolbyPub;
    fptest::cFpPeerRecorder mDolby;
    size_t mDolbyNext = 0;
    std::unique_ptr<cDolbyExit> mPage;
};

TEST_F(DolbyExitTest, WaitsForTheFirstStatusWithoutList)
{
    mPage->show();
    EXPECT_EQ(mPage->StatusLabel()->text(), QStringLiteral("Please wait..."));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(PagingShown());
    EXPECT_EQ(mPage->Title()->text(), QStringLiteral("Dolby Program"));
    fptest::SaveScreenshot(mPage.get(), "menupages_dolby_waiting");
}

TEST_F(DolbyExitTest, DolbyEStreamsListAllProgramsAndTheDecodersCurrentProgram)
{
    mPage->show();
    // A new stream of 3 programs: "All Programs" chosen twice (the change,
    // then the selection of the first entry).
    Feed(Status("Decoding", "E", 3, 0, 2, 1));
    EXPECT_EQ(NextDolby(), Program(0));
    EXPECT_EQ(NextDolby(), Program(0));
    ExpectNoDolby();
    EXPECT_EQ(Shown(), (QStringList{"All Programs", "Program - 1", "Program - 2", "Program - 3"}));
    // The decoder reports program 2, but for a changed stream the page starts with "All Programs".
    EXPECT_EQ(Checked(), QStringList{"All Programs"});
    EXPECT_FALSE(mPage->StatusLabel()->isVisible());
    EXPECT_TRUE(PagingShown()); // also with a single page
    EXPECT_EQ(PageLabel(), QStringLiteral("1 of 1"));
    EXPECT_EQ(mPage->Mode(), 3);
    const QImage list = fptest::Grab(mPage.get());
    EXPECT_TRUE(fptest::IsColour(list, 3, 60, cSysColor::GetColor("SandDark"))) << fptest::Describe(list, 3, 60).toStdString();
    EXPECT_TRUE(fptest::IsColour(list, 3, 235, cSysColor::GetColor("SandDark"))) << fptest::Describe(list, 3, 235).toStdString();
    fptest::SaveScreenshot(list, "menupages_dolby_three_programs");

    // The same stream again, unchanged: nothing sent, the decoder's program checked.
    Feed(Status("Decoding", "E", 3, 0, 2, 0));
    ExpectNoDolby();
    // Entry 0 is "All Programs", so the decoder's program number 2 is also the index of its entry.
    EXPECT_EQ(Checked(), QStringList{"Program - 2"});

    // Touching a program chooses it.
    Touch("Program - 3");
    EXPECT_EQ(NextDolby(), Program(3));
    EXPECT_EQ(Checked(), QStringList{"Program - 3"});
    Touch("All Programs");
    EXPECT_EQ(NextDolby(), Program(0));
    ExpectNothingMore(); // nothing on the peers' or the server's sockets
}

TEST_F(DolbyExitTest, EightProgramsTakeTwoPagesAndThePageIsNotMovedToTheCurrentProgram)
{
    mPage->show();
    Feed(Status("Decoding", "E", 8, 0, 6, 1));
    // The two "All Programs" choices of the changed stream are taken off here, so that the
    // NextDolby after the touch returns the touch's own message.
    NextDolby();
    NextDolby();
    Feed(Status("Decoding", "E", 8, 0, 6, 0));
    // Eight programs and "All Programs" make nine entries, six to a page: entries 0 to 5 here and
    // 6 to 8 on the second page.
    EXPECT_EQ(Shown(), (QStringList{"All Programs", "Program - 1", "Program - 2", "Program - 3", "Program - 4",
                                    "Program - 5"}));
    EXPECT_TRUE(Checked().isEmpty()); // entry 6 is on the second page
    EXPECT_EQ(PageLabel(), QStringLiteral("1 of 2"));
    EXPECT_FALSE(mPage->PagingButton(cListPage::PAGE_BACK)->isEnabled());
    mPage->PagingButton(cListPage::PAGE_FORWARD)->click();
    EXPECT_EQ(Shown(), (QStringList{"Program - 6", "Program - 7", "Program - 8"}));
    EXPECT_EQ(Checked(), QStringList{"Program - 6"});
    EXPECT_EQ(PageLabel(), QStringLiteral("2 of 2"));
    EXPECT_FALSE(mPage->PagingButton(cListPage::PAGE_FORWARD)->isEnabled());
    fptest::SaveScreenshot(mPage.get(), "menupages_dolby_eight_programs_page2");
    Touch("Program - 8"); // entry 8 on page 2
    // "Program - 8" is the third button of page 2, index 2; the page offset of 6 has to be added
    // to get 8.
    EXPECT_EQ(NextDolby(), Program(8));
    // An unchanged status keeps the page the operator turned to.
    Feed(Status("Decoding", "E", 8, 0, 7, 0));
    EXPECT_EQ(PageLabel(), QStringLiteral("2 of 2"));
    // The check mark follows the decoder's program, 7, and not the 8 that was touched before.
    EXPECT_EQ(Checked(), QStringList{"Program - 7"});
    // A changed one starts again at page 1 with "All Programs".
    Feed(Status("Decoding", "E", 8, 0, 7, 1));
    EXPECT_EQ(NextDolby(), Program(0));
    EXPECT_EQ(NextDolby(), Program(0));
    EXPECT_EQ(PageLabel(), QStringLiteral("1 of 2"));
    EXPECT_EQ(Checked(), QStringList{"All Programs"});
}

// Statuses that give no list: the status line, no buttons, no paging, and
// "All Programs" sent only for a changed stream.
struct NoList
{
    const char* name;
    DecoderStatus_t status;
    bool sends;
    const char* console; // a line the page prints, or null
};

// Together the rows show what a list needs: the state "Decoding", the codec "E", more than one
// program and IsDdPlus 0. The rows that send are exactly those with Changed 1.
const NoList kNoLists[] = {
    {"DolbyDigitalPlus", Status("Decoding", "DPlus", 1, 1, 0, 0), false,
     " Dolby Exit - CollectionArrived() - UpdateListPointers returned false."},
    {"DolbyDigitalPlusChanged", Status("Decoding", "DPlus", 1, 1, 0, 1), true, nullptr},
    {"Pcm", Status("Decoding", "PCM", 1, 0, 0, 0), false, nullptr},
    {"PcmChanged", Status("Decoding", "PCM", 1, 0, 0, 1), true, nullptr},
    {"UnknownChanged", Status("Unknown", "E", 4, 0, 1, 1), true, nullptr},
    {"UnknownUnchanged", Status("Unknown", "E", 4, 0, 1, 0), false, nullptr},
    {"DolbyEOfOneProgram", Status("Decoding", "E", 1, 0, 1, 0), false, nullptr},
    {"ManyProgramsWithAssociatedAudio", Status("Decoding", "E", 3, 1, 1, 0), false, nullptr},
    {"DolbyDigitalOfTwoPrograms", Status("Decoding", "D", 2, 0, 1, 0), false, nullptr},
};

// Adds the parameter to the same fixture, so each row runs with a fresh page and socket.
class DolbyExitNoList : public DolbyExitTest, public ::testing::WithParamInterface<NoList> {};

TEST_P(DolbyExitNoList, ShowsThereAreNoPrograms)
{
    mPage->show();
    // A list first, so that the status must take it away.
    Feed(Status("Decoding", "E", 3, 0, 1, 0));
    // Three programs and "All Programs"; without this list the later check for no buttons would
    // prove nothing.
    ASSERT_EQ(Shown().size(), 4);
    const NoList& row = GetParam();
    const std::string out = testsupport::StdoutOf([&] { Feed(row.status); });
    if (row.sends) {
        // One choice and no more, unlike the two for a changed stream with a list: there is no
        // first entry to select here.
        EXPECT_EQ(NextDolby(), Program(0));
    }
    ExpectNoDolby();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(PagingShown());
    EXPECT_TRUE(mPage->StatusLabel()->isVisible());
    EXPECT_EQ(mPage->StatusLabel()->text(), QStringLiteral("There are no programs."));
    // A row without a console line does not require silence; its output is simply not checked.
    if (row.console != nullptr) {
        EXPECT_NE(out.find(std::string("ZEV_ERROR : ") + row.console), std::string::npos) << out;
    }
    // The status label fills the grid area from its top (its "PinkRedSm"
    // ground, colour "PinkSand").
    const QImage none = fptest::Grab(mPage.get());
    EXPECT_TRUE(fptest::IsColour(none, 3, 60, cSysColor::GetColor("PinkSand"))) << fptest::Describe(none, 3, 60).toStdString();
    if (std::string(row.name) == "DolbyDigitalPlus")
        fptest::SaveScreenshot(none, "menupages_dolby_no_programs");
}

// The row's name becomes part of the test's name, so names have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Statuses, DolbyExitNoList, ::testing::ValuesIn(kNoLists),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DolbyExitTest, ARecallLeavesThePageOnlyWhileItIsShown)
{
    QSignalSpy exits(mPage.get(), &cPageBase::sigExitToMainMenu);
    PresetRecall_s recall{};
    // The page has not been shown yet, so both slots must leave it alone.
    mPage->sltPresetRecalled(&recall);
    mPage->sltSourceSelected(&recall);
    EXPECT_EQ(exits.count(), 0);
    mPage->show();
    mPage->sltPresetRecalled(&recall);
    EXPECT_EQ(exits.count(), 1);
    // A null record also leaves the page: being shown is what counts, not the record's contents.
    mPage->sltSourceSelected(nullptr);
    EXPECT_EQ(exits.count(), 2);
}

TEST_F(DolbyExitTest, HostileStatusesIndexNothingOutsideTheList)
{
    mPage->show();
    const struct {
        const char* name;
        DecoderStatus_t status;
        int entries;
    } rows[] = {
        {"current program past the list", Status("Decoding", "E", 3, 0, 200, 0), 4},
        {"negative current program", Status("Decoding", "E", 3, 0, -1, 0), 4},
        {"current program wrapping to 1 in its low byte", Status("Decoding", "E", 2, 0, 0x101, 0), 3},
        {"255 programs", Status("Decoding", "E", 255, 0, 255, 0), 256},
    };
    for (const auto& row : rows) {
        Feed(row.status);
        ASSERT_TRUE(mPage->HasTree()) << row.name;
        // Rounds up to whole pages: 256 entries give 261 / 6 = 43 pages, 4 entries give 9 / 6 = 1.
        EXPECT_EQ(mPage->PageCount(3), (row.entries + 5) / 6) << row.name;
        // Fifty steps of ten go far past the last of 43 pages, so paging has to stop at the end.
        for (int step = 0; step < 50; ++step)
            mPage->PagingButton(cListPage::PAGE_FORWARD_TEN)->click();
        // For 256 entries 256 - 6 * 42 = 4 buttons remain on the last page.
        const int lastPageEntries = row.entries - 6 * (mPage->PageCount(3) - 1);
        EXPECT_EQ(Shown().size(), lastPageEntries) << row.name;
    }
    // The low byte of the current program marks the program (0x101 -> 1).
    Feed(Status("Decoding", "E", 2, 0, 0x101, 0));
    EXPECT_EQ(Checked(), QStringList{"Program - 1"});
    Feed(Status("Decoding", "E", 3, 0, 200, 0));
    // 200 lies past the four entries, so nothing is marked.
    EXPECT_TRUE(Checked().isEmpty());
    // Texts that fill their fields without a terminator are no match.
    DecoderStatus_t full = Status("Decoding", "E", 3, 0, 1, 0);
    // The first character alone would match "E"; the text has to be compared as a whole and within
    // its field.
    std::memset(full.Codec, 'E', sizeof(full.Codec));
    Feed(full);
    EXPECT_FALSE(mPage->HasTree());
    std::memcpy(full.DecoderState, "DecodingDecoding", sizeof(full.DecoderState));
    // The codec is made valid again, so that only the state, which begins with the right word but
    // runs on, can be the reason for refusing the list.
    std::strncpy(full.Codec, "E", sizeof(full.Codec));
    Feed(full);
    EXPECT_FALSE(mPage->HasTree());
    mPage->sltSetDecoderData(nullptr);
    // Covers the whole test: the statuses fed above all had Changed 0, and neither paging nor the
    // null status may send anything.
    ExpectNoDolby();
}

TEST_F(DolbyExitTest, NothingIsSentBeforeTheControlPublisherIsSet)
{
    // A page of its own, because the fixture's already has its publisher.
    cDolbyExit early;
    early.show();
    DecoderStatus_t s = Status("Decoding", "E", 3, 0, 2, 1);
    early.sltSetDecoderData(&s);
    EXPECT_TRUE(early.HasTree());
    // The status is a changed one, yet the decoder's program 2 stays selected.
    EXPECT_EQ(early.SelectedIndex(3), 2); // no selection of "All Programs" without the publisher
    // The touch on "Program - 1" must pass without a publisher and without a message.
    early.GridButton(1)->click();
    ExpectNoDolby();
}

} // namespace
