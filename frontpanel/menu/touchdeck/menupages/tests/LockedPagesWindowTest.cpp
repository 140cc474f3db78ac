// The passcode pages inside the real menu window, requests over a real
// socket: a reboot request leaves only after the right code was typed on
// the gate's keypad (a wrong code leaves nothing), and a passcode set on
// the Passcode Settings page goes to the application server and, once the
// server's menu information brings it back, is the one the gate takes.

#include "menupages/PagePasscode.h"
#include "menupages/PagePasscodeSettings.h"
#include "menupages/PasswordKeyboard.h"
#include "menupages/SystemReboot.h"
#include "shell/MainWindow.h"
#include "menupages/PageIndex.h"

#include "FakeWindowSystem.h"
#include "MenuInfo.h"
#include "PagesTestSupport.h"
#include "Screenshot.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace touchdeck;
using pagestest::Doc;

// Zeroing the record first supplies the terminators: the passcode copy stops one byte short of its
// field, and 13 is the length of "System Reboot" without its end mark.
MenuInfo_s RebootLocked(const char* passcode)
{
    MenuInfo_s m{};
    m.FpLocked = 1;
    std::memcpy(m.Passcode, passcode, strnlen(passcode, sizeof(m.Passcode) - 1));
    m.Count = 1;
    std::memcpy(m.Pages[0].Name, "System Reboot", 13);
    m.Pages[0].isLocked = 1;
    return m;
}

// The same state as RebootLocked("2468"), as text for the settings page. Its "Main" list returns
// unchanged in the document that Save sends, so the two forms must be kept in step.
constexpr const char* kRebootLocked =
    R"({"Main":[{"Name":"System Reboot","isLocked":true}],"FpLocked":true,"Passcode":"2468","Count":1})";

class LockedPagesWindowTest : public pagestest::cPagesTest
{
public:
    void SetUp() override
    {
        cPagesTest::SetUp();
        mWindows = fptest::cFakeWindowSystem::Install();
        mWindow = std::make_unique<MainWindow>();
        // The signals are connected before any test hands the window menu information or asks it
        // for a page.
        ASSERT_TRUE(mWindow->MainConnectSignals());
        mWindows->SetInFront(mWindow.get(), true);
        mWindow->show();
        // The cast is unchecked: it relies on PAGE_SYSTEM_REBOOT indexing a cSystemReboot.
        static_cast<cSystemReboot*>(mWindow->Page(PAGE_SYSTEM_REBOOT))->InitPublisher();
    }
    void DropPages() override { mWindow.reset(); }
    // Types on the gate's keypad. Clear comes first so that digits of an earlier code cannot join
    // the new one. No Enter is pressed: the gate opens on the last digit of the right code.
    void Type(const std::string& keys)
    {
        cPasswordKeyboard* pad = mWindow->PasscodePage()->Keypad();
        pad->FunctionButton("Clear")->click();
        for (char k : keys)
            pad->Key(QString(QChar::fromLatin1(k)))->click();
    }
    cPagePasscodeSettings* Settings() const
    {
        return static_cast<cPagePasscodeSettings*>(mWindow->Page(PAGE_PASSCODE_SETTINGS));
    }
    fptest::cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<MainWindow> mWindow;
};

TEST_F(LockedPagesWindowTest, RebootLeavesOnlyAfterTheRightCode)
{
    const MenuInfo_s info = RebootLocked("2468");
    mWindow->sltMenuInfo(&info);
    mWindow->sltExitToPage(PAGE_SYSTEM_REBOOT);
    ASSERT_EQ(mWindow->CurrentPage(), PAGE_PASSCODE);
    // The second code differs from 2468 in its last digit only, so a gate that compared just the
    // beginning would be caught.
    Type("1111");
    Type("2467");
    EXPECT_EQ(mWindow->CurrentPage(), PAGE_PASSCODE);
    fptest::SaveScreenshot(mWindow.get(), "menupages_window_gate_wrong");
    // Neither asking for the page nor typing wrong codes may put a request on the socket.
    ExpectNothingMore();
    Type("2468");
    ASSERT_EQ(mWindow->CurrentPage(), PAGE_SYSTEM_REBOOT);
    auto* reboot = static_cast<cSystemReboot*>(mWindow->Page(PAGE_SYSTEM_REBOOT));
    // Opening the page sends nothing by itself; the request leaves on this press.
    reboot->YesButton()->click();
    EXPECT_EQ(Next(), (Doc{"FpCommandRequest", R"({"Action":"Reboot"})"}));
    EXPECT_EQ(mWindow->CurrentPage(), PAGE_SYSTEM_REBOOT) << "the wait screen stays in front, not the gate";
    fptest::SaveScreenshot(mWindow.get(), "menupages_window_reboot_wait");
    ExpectNothingMore();
}

TEST_F(LockedPagesWindowTest, BeforeMenuInformationTheGateSettingKeepsPasscodeSettingsLocked)
{
    // No menu information has been given, so 2468, the right code in the other tests, must fail
    // here like the rest.
    mWindow->sltExitToPage(PAGE_PASSCODE_SETTINGS);
    ASSERT_EQ(mWindow->CurrentPage(), PAGE_PASSCODE);
    for (const char* code : {"9073", "0000", "2468"})
        Type(code);
    EXPECT_EQ(mWindow->CurrentPage(), PAGE_PASSCODE);
    ExpectNothingMore();
}

TEST_F(LockedPagesWindowTest, NewPasscodeGoesToTheServerAndRulesOnceItComesBack)
{
    const MenuInfo_s info = RebootLocked("2468");
    // The settings page needs both forms: the text it later sends back with the new passcode, and
    // the record that the window also gets.
    Settings()->sltRecieveMenuInfoData(kRebootLocked);
    mWindow->sltMenuInfo(&info);
    Settings()->sltMenuInfo(&info);
    mWindow->sltExitToPage(PAGE_PASSCODE_SETTINGS);
    ASSERT_EQ(mWindow->CurrentPage(), PAGE_PASSCODE) << "always behind the gate";
    Type("2468");
    ASSERT_EQ(mWindow->CurrentPage(), PAGE_PASSCODE_SETTINGS);
    Settings()->Button(QStringLiteral("Set Passcode"))->click();
    // This is the settings page's own keypad, so Type() does not serve. Unlike the gate, it takes
    // the code only with Enter.
    for (char k : std::string("1357"))
        Settings()->Keypad()->Key(QString(QChar::fromLatin1(k)))->click();
    Settings()->Keypad()->EnterButton()->click();
    Settings()->Button(QStringLiteral("Save"))->click();
    EXPECT_EQ(Next(), (Doc{"TouchdeckInfo", R"({"Main":[{"Name":"System Reboot","isLocked":true}],)"
                                            R"("FpLocked":true,"FpDisabled":false,"Passcode":"1357"})"}));
    // Save also leaves the page, so the next request for a locked page meets the gate again.
    EXPECT_EQ(mWindow->CurrentPage(), PAGE_SYSTEM_OPTIONS);

    // Until the server answers, the old code rules.
    mWindow->sltExitToPage(PAGE_SYSTEM_REBOOT);
    // Saving only sent a document. The window still holds the record with 2468, so the new code is
    // refused.
    Type("1357");
    EXPECT_EQ(mWindow->CurrentPage(), PAGE_PASSCODE);
    // Leaves the gate, so that the request after the server's answer is a fresh one.
    mWindow->PasscodePage()->CancelButton()->click();

    const MenuInfo_s answer = RebootLocked("1357");
    mWindow->sltMenuInfo(&answer);
    mWindow->sltExitToPage(PAGE_SYSTEM_REBOOT);
    // The old code is tried first: it must have stopped working, not merely been joined by the new
    // one.
    Type("2468");
    EXPECT_EQ(mWindow->CurrentPage(), PAGE_PASSCODE);
    Type("1357");
    EXPECT_EQ(mWindow->CurrentPage(), PAGE_SYSTEM_REBOOT);
    // The whole exchange put a single document on the socket, the one from Save.
    ExpectNothingMore();
}

} // namespace
