// Phase Config, Factory Reset, System Reboot and System Details: inputs ->
// what the page shows and the exact requests over a real socket; no reset
// or reboot request leaves without "Yes".

#include "menupages/KeypadPanel.h"
#include "menupages/PageHDMISettings.h"
#include "menupages/PageNetwork.h"
#include "menupages/PageOutputConfig.h"
#include "menupages/PagePasscode.h"
#include "menupages/PagePasscodeSettings.h"
#include "menupages/PageSysInfo.h"
#include "menupages/PageToneMeters.h"
#include "menupages/PageToneSettings.h"
#include "menupages/PageUnitConfig.h"
#include "menupages/SystemUpdate.h"
#include "menupages/PhaseConfig.h"
#include "menupages/ResetFactory.h"
#include "menupages/SystemReboot.h"

#include "FakeWindowSystem.h"
#include "PagesTestSupport.h"
#include "Screenshot.h"
#include "TextFitCheck.h"
#include "SwitchButton.h"
#include "menupages/PageIndex.h"
#include "style/ButtonStyle.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextFit.h"

#include <QSignalSpy>
#include <QLayout>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace touchdeck;
using pagestest::Doc;

// The tests run the phase, reset, reboot and details pages against the socket that cPagesTest sets
// up, and check that the whole set of menu pages fits the panel. Next() takes the next request
// that arrived and ExpectNothingMore() states that none is left, so requests have to be read in
// the order in which the clicks sent them. Page changes are not carried out here: a QSignalSpy on
// sigExitToPage records which page was asked for. SetUp() of the base runs first, then the fake
// window system is installed, before a test builds its pages.
class SystemPagesTest : public pagestest::cPagesTest
{
public:
    void SetUp() override
    {
        cPagesTest::SetUp();
        fptest::cFakeWindowSystem::Install();
    }
};

// The mask holds one bit per pair, with pair n at bit n - 1. So 5 is binary 101 and turns on pairs
// 1 and 3, and switching pair 8 on adds 128: 1 becomes 129.
TEST_F(SystemPagesTest, PhaseMaskInSwitchesAndSavedMask)
{
    const struct
    {
        const char* name;
        int incoming;
        std::function<void(cPhaseConfig&)> act;
        const char* sent;
    } rows[] = {
        {"FiveTurnsOnPairsOneAndThree", 5, [](auto&) {}, "5"},
        {"OnlyTheLowEightBits", 260, [](auto&) {}, "4"},
        {"AllOff", 0x5A, [](auto& p) { for (int n = 1; n <= 8; ++n) p.PairSwitch(n)->SetValue(false); }, "0"},
        {"AllOn", 0, [](auto& p) { for (int n = 1; n <= 8; ++n) p.PairSwitch(n)->SetValue(true); }, "255"},
        {"PairEightOn", 1, [](auto& p) { p.PairSwitch(8)->SetValue(true); }, "129"},
        {"NegativeKeepsLowBits", -1, [](auto& p) { p.PairSwitch(2)->SetValue(false); }, "253"},
    };
    for (const auto& r : rows) {
        // A new page for each row keeps switches and exit counts of one row out of the next.
        cPhaseConfig page;
        QSignalSpy exits(&page, &cPageBase::sigExitToPage);
        page.sltSetPhase(r.incoming);
        // The switches are compared with the incoming mask before the row acts, so a wrong load is
        // told apart from a wrong save.
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(page.PairSwitch(n)->GetValue(), ((r.incoming >> (n - 1)) & 1) != 0) << r.name << " pair " << n;
        r.act(page);
        page.SaveButton()->click();
        EXPECT_EQ(Next(), (Doc{"FpReqPhaseIndicatorPairs", r.sent})) << r.name;
        // Save leaves the page as well as sending the mask, and asks for exactly one page change.
        ASSERT_EQ(exits.count(), 1);
        EXPECT_EQ(exits.at(0).at(0).toInt(), PAGE_UNIT_SETTINGS);
    }
    ExpectNothingMore();
}

// Mask 5 has pair 1 on and pair 2 off. Both are flipped, and Cancel has to bring back the loaded
// state and not just clear the switches.
TEST_F(SystemPagesTest, PhaseCancelSendsNothingAndRestores)
{
    cPhaseConfig page;
    page.sltSetPhase(5);
    page.PairSwitch(1)->SetValue(false);
    page.PairSwitch(2)->SetValue(true);
    page.CancelButton()->click();
    EXPECT_FALSE(page.PairSwitch(2)->GetValue());
    EXPECT_TRUE(page.PairSwitch(1)->GetValue());
    ExpectNothingMore();
    page.show();
    fptest::SaveScreenshot(&page, "menupages_phase_config");
}

TEST_F(SystemPagesTest, ResetAndRebootOnlyAfterYes)
{
    cResetFactory reset;
    cSystemReboot reboot;
    // The publishers are set up before any click, since the Yes answers below are expected to
    // reach the socket.
    reset.InitPublisher();
    reboot.InitPublisher();
    QSignalSpy resetExits(&reset, &cPageBase::sigExitToPage);
    QSignalSpy rebootExits(&reboot, &cPageBase::sigExitToPage);
    // The casts give both list elements the type cConfirmPage*, without which the type of the
    // braced list could not be deduced.
    for (cConfirmPage* page : {static_cast<cConfirmPage*>(&reset), static_cast<cConfirmPage*>(&reboot)}) {
        page->NoButton()->click();
        page->BackButton()->click();
    }
    ExpectNothingMore();
    // No and Back each ask for one page, which makes two exits per page, both leading to System
    // Options.
    ASSERT_EQ(resetExits.count(), 2);
    EXPECT_EQ(resetExits.at(1).at(0).toInt(), PAGE_SYSTEM_OPTIONS);
    ASSERT_EQ(rebootExits.count(), 2);
    EXPECT_EQ(rebootExits.at(0).at(0).toInt(), PAGE_SYSTEM_OPTIONS);
    // The pages are shown before Yes is clicked, because a page already in front does not ask to
    // be shown again.
    reset.show();
    fptest::SaveScreenshot(&reset, "menupages_factory_reset");
    reboot.show();
    fptest::SaveScreenshot(&reboot, "menupages_system_reboot");

    reset.YesButton()->click();
    EXPECT_EQ(Next(), (Doc{"FpCommandRequest", R"({"Action":"FactoryReset"})"}));
    reboot.YesButton()->click();
    EXPECT_EQ(Next(), (Doc{"FpCommandRequest", R"({"Action":"Reboot"})"}));
    EXPECT_EQ(rebootExits.count(), 2) << "the page shown asks for no page: it stays in front";
    for (cConfirmPage* page : {static_cast<cConfirmPage*>(&reset), static_cast<cConfirmPage*>(&reboot)}) {
        // After Yes the page only waits: with the three buttons hidden, the request can be neither
        // repeated nor left by a click.
        EXPECT_TRUE(page->Waiting());
        EXPECT_FALSE(page->YesButton()->isVisible());
        EXPECT_FALSE(page->NoButton()->isVisible());
        EXPECT_FALSE(page->BackButton()->isVisible());
        EXPECT_TRUE(page->Message()->text().contains(QStringLiteral("The system will reboot now.")));
    }
    fptest::SaveScreenshot(&reset, "menupages_factory_reset_wait");
    fptest::SaveScreenshot(&reboot, "menupages_system_reboot_wait");
    ExpectNothingMore();
}

// Here the reset or reboot was started elsewhere, so the pages go straight to the waiting state
// without the question and without a request of their own. The reboot page is hidden, and unlike
// the shown one in the test above it asks to be brought to the front.
TEST_F(SystemPagesTest, WebSlotsWaitWithoutSending)
{
    cResetFactory reset;
    cSystemReboot reboot;
    reset.InitPublisher();
    reboot.InitPublisher();
    QSignalSpy rebootExits(&reboot, &cPageBase::sigExitToPage);
    reset.slotWebFactoryReset();
    reboot.slotWebSystemReboot();
    EXPECT_TRUE(reset.Waiting());
    EXPECT_TRUE(reboot.Waiting());
    ASSERT_EQ(rebootExits.count(), 1) << "a hidden reboot page asks to be shown";
    EXPECT_EQ(rebootExits.at(0).at(0).toInt(), PAGE_SYSTEM_REBOOT);
    ExpectNothingMore();
}

// Both texts are cut one byte before the end of their fields, and the zeroed struct supplies the
// terminator.
SystemInfo_s System(uint8_t valid, const char* version, const char* ip)
{
    SystemInfo_s s{};
    s.ValidState = valid;
    std::memcpy(s.SystemVersion, version, strnlen(version, sizeof(s.SystemVersion) - 1));
    std::memcpy(s.IpAddress, ip, strnlen(ip, sizeof(s.IpAddress) - 1));
    return s;
}

// The serial number and the address are copied by their exact lengths, 7 and 17 characters, with
// no closing zero; it comes from the zeroed struct. The boot mode and the part number are what the
// rows vary.
HardwareInfo_s Hardware(int32_t boot, const char* part)
{
    HardwareInfo_s h{};
    std::memcpy(h.SerialNumber, "SN-0042", 7);
    std::memcpy(h.ManagementMac, "00:11:22:33:44:55", 17);
    h.BootId = boot;
    std::memcpy(h.Qpn, part, strnlen(part, sizeof(h.Qpn) - 1));
    return h;
}

// The state row is put together from two sources: the part before the slash comes from the system
// information, the part after it from the hardware information. Either slot can be called alone,
// so each must keep the other's half.
TEST_F(SystemPagesTest, SystemDetailsRows)
{
    cPageSysInfo page;
    for (int row = 0; row < cPageSysInfo::ROW_COUNT; ++row)
        EXPECT_EQ(page.Value(row)->text(), QStringLiteral("Unknown")) << row;
    const SystemInfo_s sys = System(1, "4.2-17", "10.0.0.5");
    page.sltSystemInfo(&sys);
    EXPECT_EQ(page.Value(cPageSysInfo::ROW_STATE)->text(), QStringLiteral("Valid / "));
    // The style depends on the boot mode, so with only the system information loaded no style is
    // set and the text ends after the slash.
    EXPECT_TRUE(page.Value(cPageSysInfo::ROW_STATE)->styleSheet().isEmpty()) << "no mode yet";
    EXPECT_EQ(page.Value(cPageSysInfo::ROW_IP)->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(page.Value(cPageSysInfo::ROW_VERSION)->text(), QStringLiteral("4.2-17"));

    // Boot values 1, 2 and 3 give Normal, Fail Safe and Debug, and 0 gives Invalid. Only Normal is
    // drawn in the plain style.
    const struct
    {
        int32_t boot;
        const char* part;
        const char* state;
        const char* style;
        const char* card;
    } rows[] = {
        {1, "604631", "Valid / Normal", "Gray", "Analog"},
        {2, "604632", "Valid / Fail Safe", "RedWhite", "AoIP"},
        {3, "604748", "Valid / Debug", "RedWhite", "AoIP-Anlg"},
        {0, "604859", "Valid / Invalid", "RedWhite", "SFP Option"},
        {1, "604217", "Valid / Normal", "Gray", "Zorvik Option"},
        {1, "6042170", "Valid / Normal", "Gray", "Not Installed"},
        {1, "", "Valid / Normal", "Gray", "Not Installed"},
    };
    for (const auto& r : rows) {
        const HardwareInfo_s hw = Hardware(r.boot, r.part);
        page.sltHwInfo(&hw);
        EXPECT_EQ(page.Value(cPageSysInfo::ROW_STATE)->text(), QString::fromLatin1(r.state)) << r.boot;
        EXPECT_EQ(page.Value(cPageSysInfo::ROW_STATE)->styleSheet(), cButtonStyle::Get(QString::fromLatin1(r.style)))
            << r.boot;
        EXPECT_EQ(page.Value(cPageSysInfo::ROW_CARD)->text(), QString::fromLatin1(r.card)) << r.part;
        EXPECT_EQ(page.Value(cPageSysInfo::ROW_SERIAL)->text(), QStringLiteral("SN-0042"));
        EXPECT_EQ(page.Value(cPageSysInfo::ROW_MAC)->text(), QStringLiteral("00:11:22:33:44:55"));
    }
    // With an invalid system state the mode still decides first: Debug keeps "RedWhite", and only
    // a Normal mode changes to "GrayAlarm".
    const HardwareInfo_s debug = Hardware(3, "604631");
    page.sltHwInfo(&debug);
    const SystemInfo_s invalid = System(0, "4.3", "10.0.0.6");
    page.sltSystemInfo(&invalid);
    EXPECT_EQ(page.Value(cPageSysInfo::ROW_STATE)->text(), QStringLiteral("InValid / Debug"));
    EXPECT_EQ(page.Value(cPageSysInfo::ROW_STATE)->styleSheet(), cButtonStyle::Get(QStringLiteral("RedWhite")));
    const HardwareInfo_s normal = Hardware(1, "604631");
    page.sltHwInfo(&normal);
    page.sltSystemInfo(&invalid);
    EXPECT_EQ(page.Value(cPageSysInfo::ROW_STATE)->styleSheet(), cButtonStyle::Get(QStringLiteral("GrayAlarm")));
    EXPECT_EQ(page.Value(cPageSysInfo::ROW_IP)->text(), QStringLiteral("10.0.0.6"));

    SystemInfo_s full{};
    // Both fields are filled without a terminator, so the page must take their size as the limit
    // when it reads them.
    std::memset(full.SystemVersion, 'V', sizeof(full.SystemVersion));
    std::memset(full.IpAddress, '9', sizeof(full.IpAddress));
    page.sltSystemInfo(&full);
    // The whole text: 32 characters are more than the value's box shows.
    EXPECT_EQ(WholeText(page.Value(cPageSysInfo::ROW_VERSION)).size(), 32) << "read up to the field's end";
    // A null pointer must be accepted by both slots. The good record is loaded again afterwards so
    // that the screenshot shows ordinary values.
    page.sltSystemInfo(nullptr);
    page.sltHwInfo(nullptr);
    page.sltSystemInfo(&sys);
    page.show();
    fptest::SaveScreenshot(&page, "menupages_system_details");
    QSignalSpy exits(&page, &cPageBase::sigExitToPage);
    page.BackButton()->click();
    EXPECT_EQ(exits.at(0).at(0).toInt(), PAGE_SYSTEM_OPTIONS);
    ExpectNothingMore();
}

// Both confirmation pages, laid out where their label lays them out: the
// question ends above the answers, the wait text inside the page, every
// text in readable type.
TEST_F(SystemPagesTest, QuestionsEndAboveTheAnswersAndWaitTextsInsideThePage)
{
    cResetFactory reset;
    cSystemReboot reboot;
    // The pages share their base class but start waiting through slots with different names, so
    // each row brings its own call.
    const struct
    {
        cConfirmPage* page;
        const char* name;
        std::function<void()> wait;
    } pages[] = {
        {&reset, "Factory Reset", [&] { reset.slotWebFactoryReset(); }},
        {&reboot, "System Reboot", [&] { reboot.slotWebSystemReboot(); }},
    };
    for (const auto& p : pages) {
        p.page->resize(320, 240);
        // The page is given the panel size and shown before anything is measured, so that the
        // label has its real position and width.
        p.page->show();
        const cLabelStyled* message = p.page->Message();
        // The text rectangle is relative to the label. Moving it by the label's position makes it
        // comparable with the button's y and the page's rectangle.
        const QRect question = fptest::LabelTextRect(message).translated(message->pos());
        EXPECT_LE(question.bottom(), p.page->YesButton()->y()) << p.name;
        EXPECT_TRUE(fptest::MisfitTexts(p.page).empty())
            << fptest::Describe(QString::fromLatin1(p.name), fptest::MisfitTexts(p.page)).toStdString();
        p.wait();
        // Waiting replaces the text, so the rectangle is measured again; the one taken for the
        // question no longer applies.
        const QRect wait = fptest::LabelTextRect(message).translated(message->pos());
        EXPECT_TRUE(p.page->rect().contains(wait)) << p.name << " wait text ends at " << wait.bottom();
        EXPECT_TRUE(fptest::MisfitTexts(p.page).empty())
            << fptest::Describe(QString::fromLatin1(p.name), fptest::MisfitTexts(p.page)).toStdString();
    }
}

// The page stack grows to its largest page: every page must leave the
// panel at 320 x 240.
TEST_F(SystemPagesTest, EveryPageFitsThePanel)
{
    QStackedWidget stack;
    stack.resize(320, 240);
    // The stack takes ownership of the pages added to it and deletes them when it goes out of
    // scope.
    stack.addWidget(new cPagePasscode);
    stack.addWidget(new cPagePasscodeSettings);
    stack.addWidget(new cPageNetwork);
    stack.addWidget(new cPageOutputConfig);
    stack.addWidget(new cPageToneMeters);
    stack.addWidget(new cPageToneSettings);
    stack.addWidget(new cPageUnitConfig);
    stack.addWidget(new cPageHDMISettings);
    stack.addWidget(new cPhaseConfig);
    stack.addWidget(new cPageSysInfo);
    stack.addWidget(new cSystemUpdate);
    stack.addWidget(new cResetFactory);
    stack.addWidget(new cSystemReboot);
    stack.show();
    for (int i = 0; i < stack.count(); ++i) {
        stack.setCurrentIndex(i);
        QWidget* page = stack.widget(i);
        // Activating the layout brings the minimum size up to date before it is read. A page may
        // have no layout, hence the check.
        if (page->layout() != nullptr)
            page->layout()->activate();
        EXPECT_LE(page->minimumSize().width(), 320) << page->metaObject()->className();
        EXPECT_LE(page->minimumSize().height(), 240) << page->metaObject()->className();
        // boundedTo() takes the smaller value in each direction, so the result equals the hint
        // only when the hint is at most 320 wide and 240 high.
        EXPECT_EQ(stack.minimumSizeHint().boundedTo(QSize(320, 240)), stack.minimumSizeHint())
            << page->metaObject()->className();
    }
    // A page that needs more room would have pushed the shown stack beyond the size it was given,
    // so the size is compared once more after each page has been current.
    EXPECT_EQ(stack.size(), QSize(320, 240));
    EXPECT_EQ(stack.grab().size(), QSize(320, 240));
}

} // namespace
