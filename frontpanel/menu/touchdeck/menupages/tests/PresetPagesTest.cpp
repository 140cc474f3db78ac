// The Preset Select and Favourites pages: preset trees in -> what the
// pages show; touches and knob steps -> the exact "FpPresetRecall" and
// "ParamSourceName" documents over real sockets.

#include "menupages/PageFavourites.h"
#include "menupages/PresetSelect.h"

#include "PagesTestSupport.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "widgets/ButtonStyled.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace touchdeck;
using pagestest::Doc;
using pagestest::SourceName;

NamedList_s Node(const std::string& name, int64_t id = 0)
{
    NamedList_s n{};
    // strncpy fills the rest of the copied range with zeros for a short name, but writes no
    // terminator itself for a name of kNamedListMaxName characters or more.
    std::strncpy(n.Name, name.c_str(), kNamedListMaxName);
    n.Id = id;
    return n;
}

// Takes the presets by value and moves them into the node, so a caller's named vector stays as it
// was and a temporary one is not copied again here.
NamedList_s Group(const std::string& name, std::vector<NamedList_s> presets)
{
    NamedList_s g = Node(name);
    g.Children = std::move(presets);
    return g;
}

// A tree has three levels: this root, its groups, and the presets as children of each group. The
// pages are handed the address of the root.
NamedList_s Root(std::vector<NamedList_s> groups)
{
    NamedList_s r = Node("Root");
    r.Children = std::move(groups);
    return r;
}

// What the preset-tree builder gives for a document without presets.
NamedList_s EmptyTree()
{
    return Root({Group("<empty>", {Node("<empty>")})});
}

// The expected document has two frames, the topic and the JSON body. Bodies are compared as plain
// strings, so key order and the absence of blanks matter: Recall(22) is {"PresetId":22}.
Doc Recall(int64_t id)
{
    return {"FpPresetRecall", "{\"PresetId\":" + std::to_string(id) + "}"};
}

// Collects the texts in grid order, so comparisons check the order too. isVisibleTo asks whether a
// button would show if the page did, which makes this work in tests that never call show().
QStringList Shown(cListPage& page)
{
    QStringList texts;
    for (int k = 0; k < page.PageSize(); ++k)
        if (page.GridButton(k)->isVisibleTo(&page))
            texts << page.GridButton(k)->text();
    return texts;
}

// Clicks the first visible button with that text. The return right after the click matters:
// touching a group refills the grid, and a loop that went on could click a button of the new list
// as well.
void Touch(cListPage& page, const QString& text)
{
    for (int k = 0; k < page.PageSize(); ++k)
        if (page.GridButton(k)->isVisibleTo(&page) && page.GridButton(k)->text() == text) {
            page.GridButton(k)->click();
            return;
        }
    // Records a failure without ending the test, so the expectations after a missed touch still
    // run and report their own failures.
    ADD_FAILURE() << "no button " << text.toStdString();
}

// Both pages report their knob labels into the one mShown list, so mShown.back() is the latest
// label of either page and an empty list means that neither has shown any.
class PresetPagesTest : public pagestest::cPagesTest
{
protected:
    void SetUp() override
    {
        cPagesTest::SetUp();
        mPresets = std::make_unique<cPresetSelect>();
        mFavourites = std::make_unique<cPageFavourites>();
        // The list type is spelled out because the two pointers have different classes, and a bare
        // braced list would give the compiler no common element type.
        for (cListPage* page : std::initializer_list<cListPage*>{mPresets.get(), mFavourites.get()}) {
            page->InitPublisher(mPeerPub.get());
            // The text is copied into a std::string during the signal, so the list does not depend
            // on how long the page keeps the characters behind the pointer.
            QObject::connect(page, &cListPage::sigSetSourceParamName,
                             [this](const char* text) { mShown.emplace_back(text); });
        }
    }
    // The pages' connections write into mShown. Members are destroyed in reverse order of
    // declaration, so mShown would go before the pages; dropping the pages here ends the
    // connections while the list still exists.
    void DropPages() override
    {
        mPresets.reset();
        mFavourites.reset();
    }
    // The event lives on this function's stack and is valid only during the direct slot call. The
    // inner call needs its namespace, because the member name hides the free function.
    void Knob(cPresetSelect& page, int steps)
    {
        RotaryEncEvent_t e = pagestest::Knob(steps);
        page.sltLeftBottomRotEncEvt(&e);
    }
    void Knob(cPageFavourites& page, int steps)
    {
        RotaryEncEvent_t e = pagestest::Knob(steps);
        page.sltLeftBottomRotEncEvt(&e);
    }

    // News (3 presets, one with id 0), an empty group, Sport (2).
    NamedList_s Tree() const
    {
        // The positions matter to the knob tests: News is group 0, Silent 1 and Sport 2, and
        // presets count from 0 within their group, so "Replay" is group 2, preset 1.
        return Root({Group("News", {Node("Early", 11), Node("Late", 12), Node("Test", 0)}), Group("Silent", {}),
                     Group("Sport", {Node("Match", 21), Node("Replay", 22)})});
    }

    std::unique_ptr<cPresetSelect> mPresets;
    std::unique_ptr<cPageFavourites> mFavourites;
    std::vector<std::string> mShown;
};

TEST_F(PresetPagesTest, AnEmptyTreeShowsTheMessageAndTheKnobDoesNothing)
{
    const NamedList_s empty = EmptyTree();
    mPresets->sltCollectionArrived(&empty);
    mFavourites->sltCollectionArrived(&empty);
    for (cPresetTreePage* page : std::initializer_list<cPresetTreePage*>{mPresets.get(), mFavourites.get()}) {
        // isVisible() is true only when the page itself is shown, so the three checks below need
        // this call first.
        page->show();
        EXPECT_TRUE(page->MessageLabel()->isVisible());
        EXPECT_FALSE(page->GridArea()->isVisible());
        EXPECT_FALSE(page->PagingBar()->isVisible());
    }
    fptest::SaveScreenshot(mPresets.get(), "menupages_presets_none");
    fptest::SaveScreenshot(mFavourites.get(), "menupages_favourites_none");
    Knob(*mPresets, 1);
    Knob(*mFavourites, 1);
    EXPECT_FALSE(mPresets->HasTree());
    EXPECT_FALSE(mFavourites->HasTree()); // a knob step forgets an "<empty>" tree
    // Forcing the timer to expire shows that the knob steps left no recall waiting, without a real
    // delay.
    mPresets->Settle().ExpireNow();
    mFavourites->Settle().ExpireNow();
    EXPECT_TRUE(mShown.empty());
    ExpectNothingMore();
}

TEST_F(PresetPagesTest, TouchingAGroupOpensItAndAPresetIsRecalledUnlessItsIdIsZero)
{
    const NamedList_s tree = Tree();
    mPresets->sltCollectionArrived(&tree);
    mPresets->show();
    EXPECT_EQ(Shown(*mPresets), (QStringList{"News", "Silent", "Sport"}));
    EXPECT_FALSE(mPresets->GroupsButton()->isVisible());
    EXPECT_EQ(mPresets->PagingButton(cListPage::PAGE_LABEL)->text(), QStringLiteral("Group: Page 1 of 1"));
    fptest::SaveScreenshot(mPresets.get(), "menupages_presets_groups");
    Touch(*mPresets, "Sport");
    EXPECT_EQ(mPresets->Mode(), 2);
    EXPECT_TRUE(mPresets->GroupsButton()->isVisible());
    EXPECT_EQ(mPresets->Title()->text(), QStringLiteral("Group : Sport"));
    EXPECT_EQ(Shown(*mPresets), (QStringList{"Match", "Replay"}));
    Touch(*mPresets, "Replay");
    // Next() takes one document off the queue. Each expected document must be consumed before
    // ExpectNothingMore() can tell that nothing else was sent.
    EXPECT_EQ(Next(), Recall(22));
    EXPECT_EQ(mPresets->Title()->text(), QStringLiteral("Group : Sport")); // mode 2 names the group
    fptest::SaveScreenshot(mPresets.get(), "menupages_presets_sport");
    mPresets->GroupsButton()->click();
    // Back in the group list the title names the last recalled preset together with its group,
    // while the open group named only itself.
    EXPECT_EQ(mPresets->Title()->text(), QStringLiteral("Group : Sport / Replay"));
    Touch(*mPresets, "News");
    Touch(*mPresets, "Test"); // identifier 0: nothing to recall
    ExpectNothingMore();
    // The touch on "Test" has replaced "Replay" as the last preset; otherwise this call would send
    // 22 again.
    mPresets->sltRecallPreset();
    ExpectNothingMore();
    Touch(*mPresets, "Early");
    EXPECT_EQ(Next(), Recall(11));
    mPresets->sltRecallPreset(); // the shell's "recall the last preset"
    EXPECT_EQ(Next(), Recall(11));
}

TEST_F(PresetPagesTest, PresetKnobWrapsRoundTheGroupsSkippingEmptyOnesAndRecallsOnlyTheLastStep)
{
    const NamedList_s tree = Tree();
    mPresets->sltCollectionArrived(&tree);
    // The rows build on each other: each step starts where the row before ended, the first at
    // group 0, preset 0. Reordering or removing a row changes what the later ones must expect.
    const struct { int step; const char* label; int group, preset; } rows[] = {
        {-1, "PSET : Replay", 2, 1}, // before the first preset of the first group: the last group's last
        {1, "PSET : Early", 0, 0},   // past the last group: the first group's first preset
        {1, "PSET : Late", 0, 1},
        {1, "PSET : Test", 0, 2},
        {1, "PSET : Match", 2, 0},   // "Silent" has no presets
        {-1, "PSET : Test", 0, 2},
    };
    for (const auto& r : rows) {
        Knob(*mPresets, r.step);
        EXPECT_EQ(mShown.back(), r.label);
        // The label goes out at every step, both as the signal and as a document. Reading it here
        // keeps the queue empty for the check after the loop.
        EXPECT_EQ(Next(), SourceName(r.label));
        EXPECT_EQ(mPresets->KnobGroup(), r.group) << r.label;
        EXPECT_EQ(mPresets->KnobPreset(), r.preset) << r.label;
    }
    EXPECT_EQ(mPresets->Mode(), 2);
    ExpectNothingMore(); // no recall while the knob turns
    Knob(*mPresets, 1);
    Next();
    mPresets->Settle().ExpireNow(); // "Match" after the knob rested
    EXPECT_EQ(Next(), Recall(21));
    Knob(*mPresets, -1); // "Test": identifier 0, never recalled
    Next();
    mPresets->Settle().ExpireNow();
    ExpectNothingMore();
    RotaryEncEvent_t push = pagestest::Knob(0, 2); // a push stops a pending recall and steps nowhere
    Knob(*mPresets, 1);
    Next();
    mPresets->sltLeftBottomRotEncEvt(&push);
    // The step to "Match" had started the timer; had it stayed active, 21 would be recalled
    // although the knob was pushed.
    EXPECT_FALSE(mPresets->Settle().IsActive());
}

TEST_F(PresetPagesTest, ServerRecallSelectsByNameAndNamesTheActivePreset)
{
    const NamedList_s tree = Tree();
    mPresets->sltCollectionArrived(&tree);
    PresetRecall_s r{};
    std::strcpy(r.Group, "Sport");
    std::strcpy(r.Preset, "Replay");
    r.OriginFromFp = true;
    mPresets->sltPresetRecalled(&r);
    // A recall marked as coming from the front panel is ignored, so the knob stays at its starting
    // group. The same record with the flag cleared moves it to group 2 below.
    EXPECT_EQ(mPresets->KnobGroup(), 0);
    r.OriginFromFp = false;
    mPresets->sltPresetRecalled(&r);
    EXPECT_EQ(mPresets->Mode(), 1);
    EXPECT_EQ(mPresets->Title()->text(), QStringLiteral("Active Preset : Sport / Replay"));
    EXPECT_EQ(mPresets->KnobGroup(), 2);
    EXPECT_EQ(mPresets->KnobPreset(), 1);
    Knob(*mPresets, 1); // the knob goes on from the recalled preset
    EXPECT_EQ(mShown.back(), "PSET : Early");
    // The group is still "Sport", so this shows that a matching group alone does not move the
    // knob: it stays at group 0, where the last step put it.
    std::strcpy(r.Preset, "Nothing");
    mPresets->sltPresetRecalled(&r); // unknown preset: nothing moves
    EXPECT_EQ(mPresets->KnobGroup(), 0);
    std::strcpy(r.Preset, "Live Input");
    // Only the Preset field reaches the title here; "Sport" is still in r.Group but does not
    // appear.
    mPresets->sltSourceSelected(&r);
    EXPECT_EQ(mPresets->Title()->text(), QStringLiteral("Input Source : Live Input"));
    EXPECT_EQ(mPresets->Mode(), 1);
}

TEST_F(PresetPagesTest, TenGroupsMakeTwoPagesOfNine)
{
    std::vector<NamedList_s> groups;
    // Every preset is called "P", so only the identifier tells which group was opened: G9 gives
    // 100 + 9 = 109.
    for (int g = 0; g < 10; ++g)
        groups.push_back(Group("G" + std::to_string(g), {Node("P", 100 + g)}));
    const NamedList_s tree = Root(groups);
    mPresets->sltCollectionArrived(&tree);
    EXPECT_EQ(mPresets->PageCount(1), 2);
    // Ten pages forward from page 0 would overshoot, so the jump ends on the last page.
    // CurrentPage counts from 0 while the label counts from 1, hence 1 and "Page 2 of 2".
    mPresets->PagingButton(cListPage::PAGE_FORWARD_TEN)->click();
    EXPECT_EQ(mPresets->CurrentPage(1), 1);
    EXPECT_EQ(Shown(*mPresets), QStringList{"G9"});
    EXPECT_EQ(mPresets->PagingButton(cListPage::PAGE_LABEL)->text(), QStringLiteral("Group: Page 2 of 2"));
    Touch(*mPresets, "G9");
    Touch(*mPresets, "P");
    EXPECT_EQ(Next(), Recall(109));
}

TEST_F(PresetPagesTest, PagesKeepTheirOwnCopyOfTheTree)
{
    auto tree = std::make_unique<NamedList_s>(Tree());
    mPresets->sltCollectionArrived(tree.get());
    mFavourites->sltCollectionArrived(tree.get());
    tree.reset(); // the shell's next document replaces its trees
    // The tree is freed by now, so a page that had kept the pointer would read released memory.
    // From the first preset, one step gives the second, "Late".
    Knob(*mPresets, 1);
    EXPECT_EQ(mShown.back(), "PSET : Late");
    Knob(*mFavourites, 1);
    EXPECT_EQ(mShown.back(), "FAV : Late");
}

TEST_F(PresetPagesTest, FavouritesKnobWrapsAndTouchesRecall)
{
    // The group is named "Empty" yet has three entries: the entries decide what is offered, not
    // that name.
    const NamedList_s favourites = Root({Group("Empty", {Node("Alpha", 1), Node("Beta", 2), Node("Gamma", 3)})});
    mFavourites->sltCollectionArrived(&favourites);
    mFavourites->show();
    EXPECT_TRUE(mFavourites->GridArea()->isVisible()); // over the message label
    EXPECT_EQ(Shown(*mFavourites), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(mFavourites->PagingButton(cListPage::PAGE_LABEL)->text(), QStringLiteral("1 of 1"));
    fptest::SaveScreenshot(mFavourites.get(), "menupages_favourites");
    QSignalSpy recalled(mFavourites.get(), &cPageFavourites::sigPresetRecalled);
    Knob(*mFavourites, -1); // from the first: the last
    EXPECT_EQ(mShown.back(), "FAV : Gamma");
    EXPECT_EQ(Next(), SourceName("FAV : Gamma"));
    EXPECT_TRUE(mFavourites->GridButton(2)->isChecked());
    mFavourites->Settle().ExpireNow();
    EXPECT_EQ(Next(), Recall(3));
    Knob(*mFavourites, 1); // past the last: the first
    EXPECT_EQ(mShown.back(), "FAV : Alpha");
    Next();
    Touch(*mFavourites, "Beta"); // a touch drops nothing of the knob but recalls at once
    EXPECT_EQ(Next(), Recall(2));
    // One recall came from the settled knob (Gamma) and one from the touch (Beta). The step to
    // Alpha only showed its label, because its timer has not expired.
    EXPECT_EQ(recalled.count(), 2);
}

TEST_F(PresetPagesTest, FavouritesWithoutEntriesOfferNothing)
{
    const NamedList_s none = Root({Group("Empty", {})});
    mFavourites->sltCollectionArrived(&none);
    Knob(*mFavourites, 1);
    Knob(*mFavourites, -1);
    mFavourites->Settle().ExpireNow();
    EXPECT_TRUE(mShown.empty());
    ExpectNothingMore();
    // A null tree must leave the page as quiet as a tree without entries, also for the knob step
    // that follows.
    mFavourites->sltCollectionArrived(nullptr);
    Knob(*mFavourites, 1);
    EXPECT_TRUE(mShown.empty());
}

TEST_F(PresetPagesTest, NamesFilledToTheBrimAreReadWithinTheirField)
{
    NamedList_s brim = Node("x", 77);
    std::memset(brim.Name, 'N', sizeof(brim.Name)); // no terminator
    // Copying the struct copies the whole name array, so the preset keeps its unterminated name
    // inside the tree.
    NamedList_s group = Group("y", {brim});
    std::memset(group.Name, 'G', sizeof(group.Name));
    const NamedList_s tree = Root({group});
    mPresets->sltCollectionArrived(&tree);
    // With a single preset the step wraps onto that same one. Reading past the name field would
    // add characters after the N's and fail the exact comparison.
    Knob(*mPresets, 1);
    EXPECT_EQ(mShown.back(), "PSET : " + std::string(sizeof(brim.Name), 'N'));
    Next();
    mPresets->Settle().ExpireNow();
    EXPECT_EQ(Next(), Recall(77));
}

TEST_F(PresetPagesTest, HostileCallsChangeNothing)
{
    mPresets->sltPresetRecalled(nullptr);
    mPresets->sltSourceSelected(nullptr);
    mPresets->sltLeftBottomRotEncEvt(nullptr);
    mFavourites->sltLeftBottomRotEncEvt(nullptr);
    mPresets->sltCollectionArrived(nullptr);
    mPresets->sltRecallPreset();
    const NamedList_s tree = Tree();
    mPresets->sltCollectionArrived(&tree);
    // Only single steps count. The larger ones, up to the limits of a 16-bit value, are ignored on
    // the page with a tree and on the favourites page, which has none here.
    for (int steps : {2, -2, 32767, -32768}) {
        Knob(*mPresets, steps);
        Knob(*mFavourites, steps);
    }
    mPresets->sltSwitchMode(3);
    mPresets->sltSwitchMode(-1);
    EXPECT_EQ(mPresets->Mode(), 1);
    EXPECT_TRUE(mShown.empty());
    ExpectNothingMore();
}

} // namespace
