// The list pages take the application server subscriber's signals with the
// signatures the shell wires them by: its records reach the pages, which
// keep what they need once the subscriber's records change.

#include "menupages/PageFavourites.h"
#include "menupages/PresetSelect.h"
#include "menupages/SourceSelect.h"

#include "Singleton.h"
#include "ZmqSubWebBase.h"
#include "testsupport/RunRootTest.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace touchdeck;

// The run root comes from the base class. The tests emit the subscriber's signals themselves, so
// no server has to send anything.
class PagesWiringTest : public testsupport::cRunRootTest
{
protected:
    void TearDown() override { SingletonRegistry::ResetAll(); }
};

// Builds a root with one group holding one preset, from the inside out, because each Children
// vector takes a copy of the node put into it. A change to p after g was filled would be lost. The
// id goes to the preset alone, and the names must fit the fixed Name arrays, as strcpy does not
// check.
NamedList_s Tree(const char* group, const char* preset, int64_t id)
{
    NamedList_s p{};
    std::strcpy(p.Name, preset);
    p.Id = id;
    NamedList_s g{};
    std::strcpy(g.Name, group);
    g.Children = std::vector<NamedList_s>{p};
    NamedList_s root{};
    std::strcpy(root.Name, "Root");
    root.Children = std::vector<NamedList_s>{g};
    return root;
}

TEST_F(PagesWiringTest, TheServerSubscribersSignalsReachThePages)
{
    cZmqSubWebBase web;
    cSourceSelect source;
    cPresetSelect presets;
    cPageFavourites favourites;
    std::vector<std::string> shown;
    // Connecting by member pointers lets the compiler check each signal's arguments against the
    // slot's, and the ASSERT catches a connection refused at run time. Sender and pages live in
    // one thread, so each slot has finished when its emit returns.
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigUnitSettings, &source, &cSourceSelect::sltSetUnitSettings));
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigNewHardwareInfo, &source, &cSourceSelect::sltHwInfo));
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigNewPresetCollection, &presets,
                                 &cPresetSelect::sltCollectionArrived));
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigNewFavPresetCollection, &favourites,
                                 &cPageFavourites::sltCollectionArrived));
    // One recall record goes to two pages here, as does the source selection below, so neither
    // page may count on being its sole reader.
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigWebRecalledPreset, &presets,
                                 &cPresetSelect::sltPresetRecalled));
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigWebRecalledPreset, &source,
                                 &cSourceSelect::sltPresetRecalled));
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigSourceSelected, &source, &cSourceSelect::sltSourceRecalled));
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigSourceSelected, &presets, &cPresetSelect::sltSourceSelected));
    ASSERT_TRUE(QObject::connect(&web, &cZmqSubWebBase::sigSouceSelectParams, &source,
                                 &cSourceSelect::sltSourceSelectedParams));
    // The three pages report through the signal of their common base. The text arrives as a bare
    // pointer, so the lambda copies it into a string that outlasts the call.
    for (cListPage* page : std::initializer_list<cListPage*>{&source, &presets, &favourites})
        ASSERT_TRUE(QObject::connect(page, &cListPage::sigSetSourceParamName,
                                     [&](const char* text) { shown.emplace_back(text); }));

    UnitSettings_s unit{};
    unit.EightMetersMode = 1;
    emit web.sigUnitSettings(&unit, kUnitSettingsFromServer);
    EXPECT_TRUE(source.EightMeterMode());
    HardwareInfo_s hw{};
    std::strcpy(hw.Qpn, "604859");
    emit web.sigNewHardwareInfo(&hw);
    EXPECT_EQ(source.CardClass(), 5);
    NamedList_s all = Tree("News", "Late", 12);
    NamedList_s fav = Tree("Empty", "Late", 12);
    emit web.sigNewPresetCollection(&all);
    emit web.sigNewFavPresetCollection(&fav);
    // From here on, a page that had kept just the pointer would find "Changed" as the group name
    // in the full tree and as the preset name in the favourites. The title and the knob text
    // checked below must still show "News" and "Late".
    std::strcpy(all.Children->front().Name, "Changed"); // the subscriber's next document
    std::strcpy(fav.Children->front().Children->front().Name, "Changed");
    PresetRecall_s recall{};
    std::strcpy(recall.Group, "News");
    std::strcpy(recall.Preset, "Late");
    emit web.sigWebRecalledPreset(&recall);
    EXPECT_EQ(presets.Title()->text(), QStringLiteral("Active Preset : News / Late"));
    // One detent forward makes the favourites page announce its preset, read from what it kept of
    // the tree.
    RotaryEncEvent_t step{};
    step.CountChange = 1;
    favourites.sltLeftBottomRotEncEvt(&step);
    EXPECT_EQ(shown.back(), "FAV : Late");
    // The same record is reused, so Group still holds "News". After a source selection the title
    // nevertheless shows only the Preset text behind "Input Source : ".
    std::strcpy(recall.Program, "SDI");
    std::strcpy(recall.Preset, "NoPreset");
    emit web.sigSourceSelected(&recall);
    EXPECT_EQ(presets.Title()->text(), QStringLiteral("Input Source : NoPreset"));
    // The input type, the connector and the cage number together pick the knob position: ST-2110
    // on SFP cage 2 is position 8.
    SourceSelectParam_s params{};
    std::strcpy(params.InputType, "ST-2110");
    std::strcpy(params.ConnectorType, "SFP");
    params.Cage = 2;
    emit web.sigSouceSelectParams(&params);
    EXPECT_EQ(source.KnobPosition(), 8);
}

} // namespace
