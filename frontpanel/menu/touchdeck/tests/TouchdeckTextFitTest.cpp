// Every page of the menu program, in its main states and in those that
// records, locks and touches bring (the unit-mode label, lock icons and
// disabled buttons, keypads, error and confirmation boxes, received
// loudness data, package lists, knob labels), with the longest texts its
// tables and records can bring: each text on a label, button, picker or
// table row must be whole and readable where it is drawn, within the screen
// (fptest::MisfitTexts). Every state is saved as a screenshot
// ("fit-touchdeck-...").

#include "shell/MainWindow.h"
#include "menupages/AreaLoudnessMeter.h"
#include "menupages/DolbyExit.h"
#include "menupages/InputSources.h"
#include "menupages/ListPage.h"
#include "menupages/LoudnessMeter.h"
#include "menupages/LoudnessSettings.h"
#include "menupages/MeterScales.h"
#include "menupages/NumericKeyboard.h"
#include "menupages/PageFavourites.h"
#include "menupages/PageNetwork.h"
#include "menupages/PageToneMeters.h"
#include "menupages/PagePasscode.h"
#include "menupages/PagePasscodeSettings.h"
#include "menupages/PageSysInfo.h"
#include "menupages/PageVideoScreen.h"
#include "menupages/PasswordKeyboard.h"
#include "menupages/PresetSelect.h"
#include "menupages/ResetFactory.h"
#include "menupages/SourceSelect.h"
#include "menupages/SystemReboot.h"
#include "menupages/SystemUpdate.h"
#include "shell/MainMenuPage.h"

#include "MqDolbyDecoderStatus.h"
#include "TouchdeckWindowFixture.h"
#include "JsonHelpers.h"
#include "JsonParseMetersInfo.h"
#include "JsonParseSystemUpdate.h"
#include "JsonParseWebRecall.h"
#include "LoudnessRecords.h"
#include "MenuInfo.h"
#include "NamedList.h"
#include "Singleton.h"
#include "SystemSettings.h"
#include "ServerRecords.h"
#include "PaintRecorder.h"
#include "PaintedTextCheck.h"
#include "ScaleInfo.h"
#include "TextFitCheck.h"
#include "pages/Notification.h"
#include "testsupport/RunRootTest.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"

#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTextDocument>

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

DecoderStatus_t Status(const char* state, const char* codec, int programs, int changed, int ddPlus = 0)
{
    DecoderStatus_t s{};
    std::strncpy(s.DecoderState, state, sizeof(s.DecoderState));
    std::strncpy(s.Codec, codec, sizeof(s.Codec));
    s.NumPrograms = static_cast<uint8_t>(programs);
    s.Changed = static_cast<uint8_t>(changed);
    s.IsDdPlus = static_cast<uint8_t>(ddPlus);
    return s;
}

// Menu information naming every page the server can lock, each locked; the
// gate on (lock icons) or the locked pages disabled instead.
MenuInfo_s EveryPageLocked(bool disabled)
{
    MenuInfo_s m{};
    m.FpLocked = 1;
    m.FpDisabled = disabled ? 1 : 0;
    std::memcpy(m.Passcode, "2468", 4);
    for (const char* name : kLockablePageNames) {
        std::strncpy(m.Pages[m.Count].Name, name, sizeof(m.Pages[m.Count].Name) - 1);
        m.Pages[m.Count].isLocked = 1;
        ++m.Count;
    }
    return m;
}

// A loudness standard name as long as the record holds (31 characters).
constexpr char kLongestStandard[] = "EBU R128 S2 (+18) STREAMING MIX";
static_assert(sizeof(kLongestStandard) == kLoudnessTextSize, "a standard name as long as the record holds");

LoudnessConfig_t Loudness(const char* standard, const char* alarm, const char* window, int reference)
{
    LoudnessConfig_t c{};
    jsonhelpers::CopyText(c.LoudnessStandard, standard);
    jsonhelpers::CopyText(c.Alarm, alarm);
    jsonhelpers::CopyText(c.Mode, "Continuous");
    jsonhelpers::CopyText(c.LoudnessWindow, window);
    c.AlarmTolerance = 2;
    c.ReferenceLevel = reference;
    c.LraWindow = 10800;
    c.LoudnessWindowTime = 7140;
    return c;
}

template <size_t N>
void Put(char (&field)[N], const std::string& text)
{
    std::strncpy(field, text.c_str(), N - 1);
    field[N - 1] = '\0';
}

// One loudness cluster with a name as wide as the record holds.
void GiveWidestCluster(cLoudnessMeter* meter)
{
    DisplaySlotConfig_t slot{};
    Put(slot.ClusterName, "WWWWWWWWWWWWWWW");
    slot.ClusterId = 1;
    meter->sltSetChanConfig(1, &slot, false);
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
        mFound += fptest::CheckStackPage(
            mWindow->PageStack(), index, QStringLiteral("touchdeck"), state,
            [](const QWidget* w) {
                // The Preset Select page's page label is 10 pixels wide by
                // design: a touch target for five pages on whose text nobody
                // relies (the arrows' neighbour shows the way).
                auto* presets = qobject_cast<const cPresetSelect*>(
                    w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
                return presets != nullptr && w == presets->PagingButton(cListPage::PAGE_LABEL);
            },
            [](const QWidget* over) {
                // An open keypad is laid over its page on purpose: the
                // page's texts wait under it until it closes.
                return qobject_cast<const cNumericKeyboard*>(over) != nullptr ||
                       qobject_cast<const cPasswordKeyboard*>(over) != nullptr;
            });
    }

    // A box the page opens as a window of its own: on the 320 x 240 screen,
    // its texts whole.
    void CheckBox(QMessageBox* box, const QString& state)
    {
        ASSERT_TRUE(box->isVisible()) << state.toStdString();
        if (!QRect(0, 0, 320, 240).contains(box->frameGeometry()))
            mFound += QStringLiteral("touchdeck %1: the box at %2,%3 %4 x %5 runs past the 320 x 240 screen\n")
                          .arg(state)
                          .arg(box->x())
                          .arg(box->y())
                          .arg(box->width())
                          .arg(box->height());
        mFound += fptest::CheckPageTexts(box, QStringLiteral("touchdeck"), state);
    }

    // The main menu's target and its three sub-menus (their buttons carry
    // the lock icons and go grey when disabled).
    void CheckMenus(const QString& state)
    {
        const struct
        {
            int page;
            const char* name;
        } menus[] = {{PAGE_MAIN_MENU, "Main Menu"},
                     {PAGE_LOUDNESS_MENU, "Loudness Menu"},
                     {PAGE_UNIT_SETTINGS, "Unit Settings"},
                     {PAGE_SYSTEM_OPTIONS, "System Options"}};
        for (const auto& m : menus)
            Check(m.page, QStringLiteral("%1 %2").arg(QString::fromLatin1(m.name), state));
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

// The states that records, locks and touches bring.
TEST_F(TouchdeckTextFitTest, RecordsLocksKeypadsAndMessagesShowTheirTextsWhole)
{
    // The unit-mode label beside the main menu's title, then with every
    // page locked (lock icons) and disabled.
    HardwareInfo_s hardware{};
    for (uint8_t boot : {3, 4, 2}) {
        hardware.BootId = boot;
        mWindow->MainMenu()->sltHwInfo(&hardware);
        Check(PAGE_MAIN_MENU, QStringLiteral("Main Menu boot %1").arg(boot));
    }
    const MenuInfo_s locked = EveryPageLocked(false);
    mWindow->sltMenuInfo(&locked);
    CheckMenus(QStringLiteral("locked"));
    const MenuInfo_s disabled = EveryPageLocked(true);
    mWindow->sltMenuInfo(&disabled);
    CheckMenus(QStringLiteral("disabled"));

    // The passcode gate: as it comes up, without its keypad (title, prompt
    // and "Cancel and Exit" show), its keypad again, a wrong code.
    cPagePasscode* gate = mWindow->PasscodePage();
    Check(PAGE_PASSCODE, QStringLiteral("Passcode gate"));
    gate->sltForceCancelExit();
    Check(PAGE_PASSCODE, QStringLiteral("Passcode gate without keypad"));
    gate->PromptButton()->click();
    Check(PAGE_PASSCODE, QStringLiteral("Passcode gate keypad"));
    (void)gate->Submit(QStringLiteral("1357"));
    Check(PAGE_PASSCODE, QStringLiteral("Passcode gate wrong code"));
    gate->sltForceCancelExit();

    // Passcode Settings' keypad.
    auto* passcode = PageAs<cPagePasscodeSettings>(PAGE_PASSCODE_SETTINGS);
    MenuInfo_s operatorMode{};
    operatorMode.FpLocked = 1;
    passcode->sltMenuInfo(&operatorMode);
    passcode->Button(QStringLiteral("Set Passcode"))->click();
    Check(PAGE_PASSCODE_SETTINGS, QStringLiteral("Passcode Settings keypad"));
    passcode->sltForceCancelExit();

    // Network Settings: the keypad on the longest address, the error box.
    auto* network = PageAs<cPageNetwork>(PAGE_NETWORK);
    IpStatusString_s settings{};
    Put(settings.IpAddress, "192.168.100.200");
    Put(settings.Netmask, "255.255.255.255");
    Put(settings.Gateway, "192.168.200.254");
    Put(settings.Dns, "192.168.100.255");
    network->sltNewConfigReceived(&settings);
    Check(PAGE_NETWORK, QStringLiteral("Network Settings longest"));
    network->ValueButton(cPageNetwork::ROW_ADDRESS)->click();
    Check(PAGE_NETWORK, QStringLiteral("Network Settings keypad"));
    network->sltForceCancelExit();
    network->SaveButton()->click();
    CheckBox(network->ErrorBox(), QStringLiteral("Network Settings error"));
    network->ErrorBox()->button(QMessageBox::Ok)->click();

    // Loudness Settings and the Loudness Meter with received settings and
    // readings, a standard name as long as the record holds, each alarm.
    auto* loudness = PageAs<cLoudnessSettings>(PAGE_LOUDNESS_SETTINGS);
    auto* meter = PageAs<cLoudnessMeter>(PAGE_LOUDNESS_METER);
    GiveWidestCluster(meter);
    const struct
    {
        const char* standard;
        const char* alarm;
        const char* window;
        int reference;
        int16_t reading;
    } loud[] = {{kLongestStandard, "Over", "Custom", -23, -105},
                {"ITU BS1770-3", "Under", "Short Term", -24, -405},
                {"EBU R128 (+18)", "Both", "Momentary", -23, -999},
                {"EBU R128 (+9)", "Off", "Integrated", -18, -230}};
    for (const auto& l : loud) {
        LoudnessConfig_t config = Loudness(l.standard, l.alarm, l.window, l.reference);
        loudness->sltSetLoudnessConfig(&config);
        Check(PAGE_LOUDNESS_SETTINGS, QStringLiteral("Loudness Settings %1 %2").arg(l.standard, l.alarm));
        meter->sltSetLoudnessConfig(&config);
        LoudnessRawData_t data{};
        data.Momentary = data.ShortTerm = data.Integrated = data.MaxMomentary = l.reading;
        data.Lra = 999;
        data.Program = data.TruePeak = data.MaxTruePeak = -999;
        meter->sltSetLoudnessData(&data);
        Check(PAGE_LOUDNESS_METER, QStringLiteral("Loudness Meter %1 %2").arg(l.standard, l.alarm));
    }

    // System Update: a full package list, then the messages (once shown,
    // the page asks for the list again and waits for it).
    auto* update = PageAs<cSystemUpdate>(PAGE_SYSTEM_UPDATE);
    mWindow->PageStack()->setCurrentIndex(PAGE_SYSTEM_UPDATE);
    SystemUpdate_t packages{};
    Put(packages.Version, "88.888-8888");
    for (unsigned i = 0; i < SystemUpdate_t::kMaxPackages; ++i) {
        Put(packages.Packages[i].PackageDesc, "Release for the unit with every option card " + std::to_string(i));
        Put(packages.Packages[i].PackageFileName, "unit-release-" + std::to_string(i) + ".swu");
        Put(packages.Packages[i].PackageVersion, "88.888-888" + std::to_string(i));
    }
    packages.PackageCount = SystemUpdate_t::kMaxPackages;
    update->slotSetSUInfo(&packages);
    Check(PAGE_SYSTEM_UPDATE, QStringLiteral("System Update packages"));
    update->slotSetUpdateMessage("Downloading the package unit-release-4.swu: 87 percent of 312 MB done");
    Check(PAGE_SYSTEM_UPDATE, QStringLiteral("System Update message"));
    update->slotSetUpdateMessage("Starting software upgrade");
    Check(PAGE_SYSTEM_UPDATE, QStringLiteral("System Update upgrading"));

    // The video page: the SDI statuses, a recalled preset, every knob label
    // of the input table (the eight-meter halves too).
    auto* video = PageAs<cPageVideoScreen>(PAGE_VIDEO);
    for (const char* status : {"Signal Unlocked.", "DOLBY_VISION/12G/2160p/59.94Hz"}) {
        video->sltSetSDIStatus(status);
        Check(PAGE_VIDEO, QStringLiteral("Show Video status %1").arg(QString::fromLatin1(status).remove(QLatin1Char('/'))));
    }
    PresetRecall_s recall{};
    std::strncpy(recall.Group, fptest::kLongestGroupName, sizeof(recall.Group) - 1);
    std::strncpy(recall.Preset, fptest::kLongestPresetName, sizeof(recall.Preset) - 1);
    video->sltPresetRecalled(&recall);
    Check(PAGE_VIDEO, QStringLiteral("Show Video preset"));
    QStringList labels;
    for (int i = 0; i < kInputSourceCount; ++i)
        labels << SourceKnobLabel(arrInputSources[i]) << SourceKnobLabel(arrInputSources[i]) + QStringLiteral(" / 1 ");
    labels.removeDuplicates();
    for (const QString& label : labels) {
        video->sltSetParamRotarySourceName(label.toLatin1().constData());
        Check(PAGE_VIDEO, QStringLiteral("Show Video knob %1").arg(label));
    }

    // All Presets naming the active preset; Dolby Programs of a Dolby
    // Digital Plus stream.
    auto* presets = PageAs<cPresetSelect>(PAGE_ALL_PRESETS);
    const NamedList_s tree = Tree(fptest::kLongestGroupName, fptest::kLongestPresetName, 12);
    presets->sltCollectionArrived(&tree);
    presets->sltPresetRecalled(&recall);
    presets->sltSwitchMode(1);
    Check(PAGE_ALL_PRESETS, QStringLiteral("All Presets active preset title"));
    auto* dolby = PageAs<cDolbyExit>(PAGE_DOLBY_PROGRAMS);
    DecoderStatus_t plus = Status("Decoding", "DPlus", 1, 1, 1);
    dolby->sltSetDecoderData(&plus);
    Check(PAGE_DOLBY_PROGRAMS, QStringLiteral("Dolby Programs Dolby Digital Plus"));

    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

// Installer messages as long as the record holds (127 characters).
constexpr char kUpdateWords[] = "Installing unit-release-4.2 on the main board: 87 percent done. Please do not "
                                "remove power or the cards until it has restarted.";
constexpr char kUpdateChecksum[] = "Checksum of unit-release-4.2.swu does not match: 9f86d081884c7d659a2feaa0c55ad0"
                                   "15a3bf4f1b2b0b822cd15d6c15b0f00a08c4f2e1d7b3a95f";
static_assert(sizeof(kUpdateWords) == sizeof(SystemUpdate_t::Message) &&
                  sizeof(kUpdateChecksum) == sizeof(SystemUpdate_t::Message),
              "messages as long as the record holds");

// The characters a rich label shows, without the invisible break
// opportunities a long word may have been given.
QString ShownCharacters(const QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText().remove(QChar(0x200B));
}

// The installer's messages as long as the record holds (127 characters): in
// words, with a long unbroken word (a checksum), and in the widest letters
// without a single break; on the page as the operator finds it and once the
// upgrade has started (no header row then; the first message arrives while
// another page is in front, as the upgrade's start does). Each is laid out
// whole inside the message box at a readable size (the page's text rule),
// and the label holds every character of it.
TEST_F(TouchdeckTextFitTest, SystemUpdateMessagesAsLongAsTheRecordHoldsShowWhole)
{
    const std::string widest(sizeof(SystemUpdate_t::Message) - 1, 'W');
    const struct
    {
        const char* text;
        const char* name;
    } messages[] = {{kUpdateWords, "words"}, {kUpdateChecksum, "checksum"}, {widest.c_str(), "widest"}};
    auto* update = PageAs<cSystemUpdate>(PAGE_SYSTEM_UPDATE);
    ASSERT_NE(update, nullptr);
    mWindow->PageStack()->setCurrentIndex(PAGE_SYSTEM_UPDATE);
    for (const bool upgrading : {false, true}) {
        if (upgrading) {
            mWindow->PageStack()->setCurrentIndex(PAGE_MAIN_MENU);
            update->slotSetUpdateMessage(cSystemUpdate::kStartText);
        }
        for (const auto& m : messages) {
            update->slotSetUpdateMessage(m.text);
            mWindow->PageStack()->setCurrentIndex(PAGE_SYSTEM_UPDATE);
            const QString state =
                QStringLiteral("System Update %1 longest %2").arg(upgrading ? "upgrading" : "message", m.name);
            Check(PAGE_SYSTEM_UPDATE, state);
            const QString shown = ShownCharacters(update->Message());
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Upgrading System.")) &&
                        shown.endsWith(QString::fromLatin1(m.text)))
                << state.toStdString() << ": " << shown.toStdString();
        }
    }
    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

// The Meter Scales page on every scale the server can select, with its
// boundaries at the scale's ends: the page's texts whole, and the preview
// bar's painted scale texts whole among its marks and segments.
TEST_F(TouchdeckTextFitTest, EveryMeterScaleShowsItsTextsWhole)
{
    auto* scales = PageAs<touchdeck::cMeterScales>(PAGE_METER_SCALES);
    ASSERT_NE(scales, nullptr);
    const struct
    {
        const char* name;
        int red;
        int yellow;
    } cases[] = {{"EBU", 9, 0},   {"AES", 0, -10}, {"DIN", 5, -5},      {"BBC", 6, 4},
                 {"VU", 3, 0},    {"EXTVU", 3, -3}, {"NORDIC", 9, -9}};
    for (const auto& c : cases) {
        ScaleInfo_t scale{};
        Put(scale.Scale, c.name);
        scale.RedBouandry = c.red;
        scale.YellowBouandry = c.yellow;
        scales->sltSetMeterScale(&scale);
        const QString state = QStringLiteral("Meter Scales %1").arg(QString::fromLatin1(c.name));
        Check(PAGE_METER_SCALES, state);
        mFound += fptest::CheckPaintedTexts(mWindow->PageStack()->currentWidget(), QStringLiteral("touchdeck"),
                                            state + QStringLiteral(" painted"));
    }
    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

// The pages that paint texts themselves, as the screen shows them after
// received data: the Loudness Meter's bar, scale, reference and readings on
// each standard's scale, with the bar at its foot, at the reference and
// past its top and the readings in each alarm colour; the Speaker Options'
// tone sliders with their painted range texts at both ends.
TEST_F(TouchdeckTextFitTest, PagesThatPaintTheirTextsShowThemWhole)
{
    auto* meter = PageAs<cLoudnessMeter>(PAGE_LOUDNESS_METER);
    ASSERT_NE(meter, nullptr);
    GiveWidestCluster(meter);
    const struct
    {
        const char* standard;
        const char* alarm;
        int reference;
    } standards[] = {{"EBU R128 (+18)", "Both", -23}, {"EBU R128 (+9)", "Over", -23}, {"ITU BS1770-3", "Under", -24},
                     {"EBU R128 (+18)", "Off", -18}};
    // Tenths of LUFS: no value, below the tolerance, at the reference, above
    // it, past the scale's top; then what no calculator sends but a record
    // holds, down to its ends.
    const int16_t readings[] = {-990, -450, -230, -180, 200, -1000, -9999, 9999, -32768, 32767};
    mWindow->PageStack()->setCurrentIndex(PAGE_LOUDNESS_METER);
    for (const auto& s : standards) {
        LoudnessConfig_t config = Loudness(s.standard, s.alarm, "Short Term", s.reference);
        meter->sltSetLoudnessConfig(&config);
        for (int16_t reading : readings) {
            LoudnessRawData_t data{};
            data.Momentary = data.ShortTerm = data.Integrated = data.MaxMomentary = reading;
            data.Lra = 999;
            data.Program = reading;
            data.TruePeak = data.MaxTruePeak = -999;
            meter->sltSetLoudnessData(&data);
            const QString state = QStringLiteral("Loudness Meter %1 %2 %3 painted")
                                      .arg(QString::fromLatin1(s.standard), QString::fromLatin1(s.alarm))
                                      .arg(reading);
            mFound += fptest::CheckPaintedTexts(meter, QStringLiteral("touchdeck"), state);
            // The bar panel paints its black ground and the reference label
            // only when shown anew; the screen keeps them between paints.
            meter->Bar()->hide();
            meter->Bar()->show();
            mFound += fptest::Describe(QStringLiteral("touchdeck ") + state + QStringLiteral(" anew"),
                                       fptest::MisfitPaintedTexts(*fptest::RecordWidget(meter), QStringLiteral("bar")));
        }
    }

    auto* speakers = PageAs<cPageToneMeters>(PAGE_SPEAKER_OPTIONS);
    ASSERT_NE(speakers, nullptr);
    mWindow->PageStack()->setCurrentIndex(PAGE_SPEAKER_OPTIONS);
    for (int db : {-12, 0, 12}) {
        ToneControl_s tone = InitialToneControl();
        tone.TrebleDb = tone.BassDb = db;
        tone.VolumeReference = cPageToneMeters::kVolumeReferences - 1;
        speakers->sltSetValues(&tone);
        mFound += fptest::CheckPaintedTexts(speakers, QStringLiteral("touchdeck"),
                                            QStringLiteral("Speaker Options %1 dB painted").arg(db));
    }
    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

} // namespace
