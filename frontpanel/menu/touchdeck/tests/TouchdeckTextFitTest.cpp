// Every page of the menu program, in its main states, with the longest texts
// its tables and records can bring: each text on a label, button or picker
// must be whole and readable where it is drawn (fptest::MisfitTexts). Every
// state is saved as a screenshot ("fit-touchdeck-...").

#include "shell/MainWindow.h"
#include "menupages/DolbyExit.h"
#include "menupages/ListPage.h"
#include "menupages/PageFavourites.h"
#include "menupages/PagePasscodeSettings.h"
#include "menupages/PageSysInfo.h"
#include "menupages/PresetSelect.h"
#include "menupages/ResetFactory.h"
#include "menupages/SourceSelect.h"
#include "menupages/SystemReboot.h"

#include "DecoderStatus.h"
#include "TouchdeckWindowFixture.h"
#include "JsonParseWebRecall.h"
#include "MenuInfo.h"
#include "NamedList.h"
#include "Singleton.h"
#include "SystemSettings.h"
#include "ServerRecords.h"
#include "TextFitCheck.h"
#include "pages/Notification.h"
#include "testsupport/RunRootTest.h"
#include "widgets/ButtonStyled.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace touchdeck;

namespace {

static_assert(sizeof(fptest::kLongestGroupName) == kNamedListMaxName + 1 &&
                  sizeof(fptest::kLongestPresetName) == kNamedListMaxName + 1,
              "names as long as the preset records hold");

NamedList_s Node(const char* name, int64_t id = 0)
{
    NamedList_s n{};
    std::strncpy(n.Name, name, kNamedListMaxName);
    n.Id = id;
    return n;
}

NamedList_s Tree(const char* group, const char* preset, int presets)
{
    NamedList_s g = Node(group);
    g.Children.emplace();
    for (int i = 0; i < presets; ++i)
        g.Children->push_back(Node(preset, 100 + i));
    NamedList_s root = Node("Root");
    root.Children.emplace();
    for (int i = 0; i < 10; ++i)
        root.Children->push_back(g);
    return root;
}

NamedList_s EmptyTree()
{
    NamedList_s g = Node("<empty>");
    g.Children.emplace(1, Node("<empty>"));
    NamedList_s root = Node("Root");
    root.Children.emplace(1, g);
    return root;
}

DecoderStatus_t Status(const char* state, const char* codec, int programs, int changed)
{
    DecoderStatus_t s{};
    std::strncpy(s.DecoderState, state, sizeof(s.DecoderState));
    std::strncpy(s.Codec, codec, sizeof(s.Codec));
    s.NumPrograms = static_cast<uint8_t>(programs);
    s.Changed = static_cast<uint8_t>(changed);
    return s;
}

class TouchdeckTextFitTest : public cTouchdeckWindowFixture
{
protected:
    void SetUp() override
    {
        cTouchdeckWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        mWindow->show();
    }

    template <class P>
    P* PageAs(int index) const
    {
        return qobject_cast<P*>(mWindow->Page(index));
    }

    // Brings the page to the front (past the router: the gate is not under
    // test here), lets it settle, checks it and saves its picture.
    void Check(int index, const QString& state)
    {
        mFound += fptest::CheckStackPage(mWindow->PageStack(), index, QStringLiteral("touchdeck"), state, [](const QWidget* w) {
            // The Preset Select page's page label is 10 pixels wide by
            // design: a touch target for five pages on whose text nobody
            // relies (the arrows' neighbour shows the way).
            auto* presets = qobject_cast<const cPresetSelect*>(w->parentWidget() ? w->parentWidget()->parentWidget()
                                                                                : nullptr);
            return presets != nullptr && w == presets->PagingButton(cListPage::PAGE_LABEL);
        });
    }

    QString mFound;
};

TEST_F(TouchdeckTextFitTest, EveryPageInItsMainStatesShowsItsTextsWhole)
{
    const struct
    {
        int page;
        const char* name;
    } plain[] = {
        {PAGE_MAIN_MENU, "Main Menu"},           {PAGE_LOUDNESS_MENU, "Loudness Menu"},
        {PAGE_UNIT_SETTINGS, "Unit Settings"},   {PAGE_SYSTEM_OPTIONS, "System Options"},
        {PAGE_VIDEO, "Show Video"},              {PAGE_LOUDNESS_METER, "Loudness Meter"},
        {PAGE_LOUDNESS_SETTINGS, "Loudness Settings"}, {PAGE_METER_SCALES, "Meter Scales"},
        {PAGE_NETWORK, "Network Settings"},      {PAGE_SYSTEM_INFO, "System Details"},
        {PAGE_SYSTEM_UPDATE, "System Update"},   {PAGE_SPEAKER_OPTIONS, "Speaker Options"},
        {PAGE_SPEAKER_SETTINGS, "Speaker Settings"}, {PAGE_UNIT_CONFIG, "Unit Config"},
        {PAGE_PHASE_CONFIG, "Phase Config"},     {PAGE_HDMI_SETTINGS, "HDMI Settings"},
        {PAGE_AUDIO_METERS, "Audio Meters"},     {PAGE_ANALOG_CONFIG, "Analog Config"},
        {PAGE_PASSCODE, "Passcode"},
    };
    for (const auto& p : plain)
        Check(p.page, QString::fromLatin1(p.name));

    // Source Select: the groups, then each group that opens onto members
    // (its name, cut to eight characters, in the group label).
    auto* sources = PageAs<cSourceSelect>(PAGE_SOURCE_SELECT);
    ASSERT_NE(sources, nullptr);
    Check(PAGE_SOURCE_SELECT, QStringLiteral("Source Select"));
    for (int k = 0; k < sources->PageSize(); ++k) {
        sources->sltSwitchMode(2);
        cButtonStyled* group = sources->GridButton(k);
        if (!group->isVisible())
            continue;
        const QString name = group->text();
        group->click();
        if (sources->Mode() == 3)
            Check(PAGE_SOURCE_SELECT, QStringLiteral("Source Select ") + name);
    }
    sources->sltSwitchMode(2);

    // Preset Select and Favourites: before any tree, with no presets, and
    // with names as long as the records hold.
    auto* presets = PageAs<cPresetSelect>(PAGE_ALL_PRESETS);
    auto* favourites = PageAs<cPageFavourites>(PAGE_PRESET_FAVOURITES);
    ASSERT_NE(presets, nullptr);
    ASSERT_NE(favourites, nullptr);
    Check(PAGE_ALL_PRESETS, QStringLiteral("All Presets before a tree"));
    Check(PAGE_PRESET_FAVOURITES, QStringLiteral("Favourites before a tree"));
    const NamedList_s empty = EmptyTree();
    presets->sltCollectionArrived(&empty);
    favourites->sltCollectionArrived(&empty);
    Check(PAGE_ALL_PRESETS, QStringLiteral("All Presets without presets"));
    Check(PAGE_PRESET_FAVOURITES, QStringLiteral("Favourites without presets"));
    const NamedList_s tree = Tree(fptest::kLongestGroupName, fptest::kLongestPresetName, 12);
    presets->sltCollectionArrived(&tree);
    favourites->sltCollectionArrived(&tree);
    Check(PAGE_ALL_PRESETS, QStringLiteral("All Presets groups"));
    Check(PAGE_PRESET_FAVOURITES, QStringLiteral("Favourites long names"));
    presets->GridButton(0)->click();
    Check(PAGE_ALL_PRESETS, QStringLiteral("All Presets presets"));
    PresetRecall_s recall{};
    std::strncpy(recall.Group, fptest::kLongestGroupName, sizeof(recall.Group) - 1);
    std::strncpy(recall.Preset, fptest::kLongestPresetName, sizeof(recall.Preset) - 1);
    presets->sltPresetRecalled(&recall);
    Check(PAGE_ALL_PRESETS, QStringLiteral("All Presets active preset"));

    // System Details with texts as long as the records hold.
    auto* details = PageAs<cPageSysInfo>(PAGE_SYSTEM_INFO);
    ASSERT_NE(details, nullptr);
    SystemInfo_s system{};
    std::memset(system.SystemVersion, '8', sizeof(system.SystemVersion) - 1);
    std::memcpy(system.IpAddress, "255.255.255.255", sizeof(system.IpAddress) - 1);
    system.ValidState = 1;
    details->sltSystemInfo(&system);
    HardwareInfo_s hardware{};
    std::memset(hardware.SerialNumber, 'W', sizeof(hardware.SerialNumber) - 1);
    std::strncpy(hardware.ManagementMac, "00:1B:44:11:3A:B7", sizeof(hardware.ManagementMac) - 1);
    hardware.BootId = 2;
    details->sltHwInfo(&hardware);
    Check(PAGE_SYSTEM_INFO, QStringLiteral("System Details longest"));

    // Factory Reset and System Reboot: the question, then the wait.
    Check(PAGE_FACTORY_RESET, QStringLiteral("Factory Reset question"));
    Check(PAGE_SYSTEM_REBOOT, QStringLiteral("System Reboot question"));
    PageAs<cResetFactory>(PAGE_FACTORY_RESET)->slotWebFactoryReset();
    Check(PAGE_FACTORY_RESET, QStringLiteral("Factory Reset wait"));
    mWindow->PageStack()->setCurrentIndex(PAGE_SYSTEM_REBOOT);
    PageAs<cSystemReboot>(PAGE_SYSTEM_REBOOT)->slotWebSystemReboot();
    Check(PAGE_SYSTEM_REBOOT, QStringLiteral("System Reboot wait"));

    // Dolby Programs: waiting, no programs, a Dolby E stream of eight.
    auto* dolby = PageAs<cDolbyExit>(PAGE_DOLBY_PROGRAMS);
    ASSERT_NE(dolby, nullptr);
    Check(PAGE_DOLBY_PROGRAMS, QStringLiteral("Dolby Programs waiting"));
    DecoderStatus_t pcm = Status("Decoding", "PCM", 1, 1);
    dolby->sltSetDecoderData(&pcm);
    Check(PAGE_DOLBY_PROGRAMS, QStringLiteral("Dolby Programs none"));
    DecoderStatus_t eight = Status("Decoding", "E", 8, 1);
    dolby->sltSetDecoderData(&eight);
    Check(PAGE_DOLBY_PROGRAMS, QStringLiteral("Dolby Programs eight"));

    // Passcode Settings: both passcode types.
    auto* passcode = PageAs<cPagePasscodeSettings>(PAGE_PASSCODE_SETTINGS);
    ASSERT_NE(passcode, nullptr);
    MenuInfo_s info{};
    info.FpLocked = 1;
    passcode->sltMenuInfo(&info);
    Check(PAGE_PASSCODE_SETTINGS, QStringLiteral("Passcode Settings passcode access"));
    info.FpDisabled = 1;
    passcode->sltMenuInfo(&info);
    Check(PAGE_PASSCODE_SETTINGS, QStringLiteral("Passcode Settings no access"));

    // The notification page at each level, the critical one last.
    fptest::ForEachNotification(mWindow->NotificationPage(), PAGE_MAIN_MENU,
                                [&](const QString& state) { Check(PAGE_NOTIFICATION, state); });

    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

} // namespace
