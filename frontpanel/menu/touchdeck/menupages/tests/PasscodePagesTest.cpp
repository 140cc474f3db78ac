// The passcode keypad, the gate and the Passcode Settings page: key presses
// -> the masked field, its colour and what is handed back; entries against
// the stored passcode -> acceptance; the settings page's operations -> the
// exact "TouchdeckInfo" and "FpDefaultMenuInfo" documents over a real
// socket. No passcode ever reaches the console.

#include "menupages/PagePasscode.h"
#include "menupages/PagePasscodeSettings.h"
#include "menupages/PasswordKeyboard.h"

#include "FakeWindowSystem.h"
#include "MenuInfo.h"
#include "PagesTestSupport.h"
#include "menupages/PageIndex.h"
#include "PasscodeDefaults.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "SwitchButton.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"
#include "widgets/TextSlider.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace touchdeck;
using pagestest::Doc;

// "0".."9" press that key, "E" Enter, "B" Backspace, "C" Clear.
void Press(cPasswordKeyboard& pad, const std::string& keys)
{
    // Each click is handled before the next one, so a string such as "1111C2580" plays a wrong
    // entry, its clearing and a new try in order. Keys on a disabled button, such as "E" while
    // Enter is off, have no effect.
    for (char k : keys) {
        if (k == 'E')
            pad.EnterButton()->click();
        else if (k == 'B')
            pad.FunctionButton("Backspace")->click();
        else if (k == 'C')
            pad.FunctionButton("Clear")->click();
        else
            pad.Key(QString(QChar::fromLatin1(k)))->click();
    }
}

// Compares the whole style sheet text, so the field must carry exactly one of the keypad's named
// sheets.
bool FieldIs(const cPasswordKeyboard& pad, const char* sheet)
{
    return pad.ValueField()->styleSheet() == QString::fromLatin1(sheet);
}

// Builds the record the settings page receives. Zeroing it first and copying at most one byte less
// than the array holds keeps Passcode terminated; a longer passcode would be cut.
MenuInfo_s Info(uint8_t locked, uint8_t disabled, const char* passcode)
{
    MenuInfo_s m{};
    m.FpLocked = locked;
    m.FpDisabled = disabled;
    std::memcpy(m.Passcode, passcode, strnlen(passcode, sizeof(m.Passcode) - 1));
    return m;
}

class PasswordKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { mWindows = fptest::cFakeWindowSystem::Install(); }
    void TearDown() override { SingletonRegistry::ResetAll(); }
    fptest::cFakeWindowSystem* mWindows = nullptr;
};

TEST_F(PasswordKeyboardTest, TenDigitKeysAndNoAddressKeys)
{
    cPasswordKeyboard pad;
    for (int d = 0; d <= 9; ++d)
        EXPECT_NE(pad.Key(QString::number(d)), nullptr) << d;
    // Key() answers null for a label the pad does not have, which is how the missing address keys
    // are told apart from the ten digits.
    EXPECT_EQ(pad.Key(QStringLiteral("255")), nullptr);
    EXPECT_EQ(pad.Key(QStringLiteral(".")), nullptr);
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(pad.Limit(), 4);
    EXPECT_EQ(pad.EnterButton()->objectName(), QStringLiteral("Enter"));
    // This echo mode shows characters in the clear while the field is being edited. Without focus
    // the user cannot type into the field, so the entry comes from the keys and stays masked.
    EXPECT_EQ(pad.ValueField()->echoMode(), QLineEdit::PasswordEchoOnEdit);
    EXPECT_EQ(pad.ValueField()->focusPolicy(), Qt::NoFocus);
}

TEST_F(PasswordKeyboardTest, EntryRules)
{
    // sigNewValueEntered comes with each digit pressed that leaves the text at the limit, also
    // when that digit was not added: "123456" reports "1234" on the 4th, 5th and 6th key, so three
    // times. With a limit of 2, "123" reports "12" twice. "123B45" goes 123, 12, 124, 1245 and
    // reports once. Enter uses sigNewValue instead and does not need a full field.
    const struct
    {
        const char* name;
        uint8_t limit;
        std::string keys;
        const char* shown;
        int entered; // sigNewValueEntered count
        int values;  // sigNewValue count (Enter)
    } rows[] = {
        {"FourthDigitHandsTheTextBack", 4, "1234", "1234", 1, 0},
        {"FurtherKeysAddNothingButHandItBackAgain", 4, "123456", "1234", 3, 0},
        {"EnterHandsBackShortEntries", 4, "12E", "12", 0, 1},
        {"EnterOnEmpty", 4, "E", "", 0, 1},
        {"LimitAboveFourIsFour", 200, "12345", "1234", 2, 0},
        {"SmallerLimit", 2, "123", "12", 2, 0},
        {"BackspaceThenMore", 4, "123B45", "1245", 1, 0},
        {"ClearStartsAgain", 4, "12C3", "3", 0, 0},
    };
    for (const auto& r : rows) {
        cPasswordKeyboard pad;
        KeyboardData_s data{QStringLiteral("Enter Passcode"), QString(), nullptr, r.limit};
        pad.SetData(&data);
        pad.show();
        // The spies are attached after SetData, so they count what the keys cause and nothing from
        // the set-up.
        QSignalSpy entered(&pad, &cPasswordKeyboard::sigNewValueEntered);
        QSignalSpy values(&pad, &cPasswordKeyboard::sigNewValue);
        Press(pad, r.keys);
        EXPECT_EQ(pad.Value(), QString::fromLatin1(r.shown)) << r.name;
        EXPECT_EQ(entered.count(), r.entered) << r.name;
        EXPECT_EQ(values.count(), r.values) << r.name;
        // Repeated reports must carry the same text as the first, never the refused digit.
        for (const auto& e : entered)
            EXPECT_EQ(e.at(0).toString(), QString::fromLatin1(r.shown)) << r.name;
        EXPECT_TRUE(pad.isVisible()) << r.name << ": Enter leaves the keypad up";
    }
}

TEST_F(PasswordKeyboardTest, ErrorColourClearedByClearOrBackspaceToEmpty)
{
    cPasswordKeyboard pad;
    KeyboardData_s data{QStringLiteral("Enter Passcode"), QString(), nullptr, 4};
    pad.SetData(&data);
    // Two digits are needed here: the first Backspace leaves "1" and the red stays, the second
    // empties the field and the colour returns to yellow. Clear empties at once, so one digit is
    // enough for it.
    Press(pad, "12");
    pad.SetError(true);
    EXPECT_TRUE(FieldIs(pad, cPasswordKeyboard::kRedSheet));
    Press(pad, "B");
    EXPECT_TRUE(FieldIs(pad, cPasswordKeyboard::kRedSheet)) << "one character left";
    Press(pad, "B");
    EXPECT_TRUE(FieldIs(pad, cPasswordKeyboard::kYellowSheet));
    Press(pad, "7");
    pad.SetError(true);
    Press(pad, "C");
    EXPECT_TRUE(FieldIs(pad, cPasswordKeyboard::kYellowSheet));
}

TEST_F(PasswordKeyboardTest, ValidatorOfExactlyFourKeepsEnterOffBelowFour)
{
    cPasswordKeyboard pad;
    // The lambda captures nothing, so it converts to the plain function pointer that the record
    // holds. It gives 1 for exactly four characters and 0 otherwise, which keeps Enter off at
    // "123".
    KeyboardData_s data{QStringLiteral("Set Passcode"), QString(),
                        [](const char* t) { return static_cast<int>(std::strlen(t) == 4); }, 4};
    pad.SetData(&data);
    Press(pad, "123");
    EXPECT_FALSE(pad.EnterButton()->isEnabled());
    Press(pad, "4");
    EXPECT_TRUE(pad.EnterButton()->isEnabled());
    Press(pad, "B");
    EXPECT_TRUE(pad.EnterButton()->isEnabled()) << "Backspace does not judge again";
}

TEST_F(PasswordKeyboardTest, TheEntryIsShownMasked)
{
    cPasswordKeyboard pad;
    KeyboardData_s data{QStringLiteral("Enter Passcode"), QString(), nullptr, 4};
    pad.SetData(&data);
    pad.show();
    Press(pad, "1357");
    EXPECT_EQ(pad.Value(), QStringLiteral("1357"));
    // displayText() is what the field paints, while Value() still has the digits. The length must
    // match, so the mask shows one sign for each character.
    EXPECT_EQ(pad.ValueField()->displayText().size(), 4);
    for (QChar c : pad.ValueField()->displayText())
        EXPECT_FALSE(c.isDigit()) << "shown in the clear";
    fptest::SaveScreenshot(&pad, "menupages_passcode_keypad");
}

TEST_F(PasswordKeyboardTest, CancelHidesResetsAndTellsTheOwner)
{
    cPasswordKeyboard pad;
    // The limit of 2, the typed digit and the red field all differ from the start state, so the
    // checks after Cancel prove that each of them is really set back.
    KeyboardData_s data{QStringLiteral("Enter Passcode"), QString(), nullptr, 2};
    pad.SetData(&data);
    pad.show();
    Press(pad, "9");
    pad.SetError(true);
    QSignalSpy exit(&pad, &cPasswordKeyboard::sigExitKeyboard);
    pad.FunctionButton("Cancel")->click();
    EXPECT_EQ(exit.count(), 1);
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(pad.Title(), QStringLiteral("Name"));
    EXPECT_TRUE(pad.Value().isEmpty());
    EXPECT_EQ(pad.Limit(), 4);
    EXPECT_TRUE(FieldIs(pad, cPasswordKeyboard::kYellowSheet));
}

// ---- the gate -----------------------------------------------------------------

class PasscodeGateTest : public fptest::cFpMessagingTest
{
protected:
    // The messaging base is set up first, then the fake windows, so that both exist before a test
    // creates a gate with its keypad.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        mWindows = fptest::cFakeWindowSystem::Install();
    }
    void TearDown() override { SingletonRegistry::ResetAll(); }
    fptest::cFakeWindowSystem* mWindows = nullptr;
};

TEST_F(PasscodeGateTest, EntriesAgainstTheStoredPasscode)
{
    // An entry reaches the gate in two ways: by itself when the field is full, or by Enter when it
    // is shorter. The stored passcode "12" therefore needs "12E". For "25812" the fifth key adds
    // nothing but submits "2581" again, so the field stays red. In "1111C2580" the fourth 1 turns
    // the field red, C empties it and restores the yellow, and the last digit is accepted. The
    // keypad holds at most four characters, so a six-digit setting cannot be entered in full.
    const struct
    {
        const char* name;
        const char* stored; // null: the gate's own setting
        std::string keys;
        int accepted;
        bool red;
    } rows[] = {
        {"FourRightDigitsWithoutEnter", "2580", "2580", 1, false},
        {"FourWrongDigitsTurnRed", "2580", "2581", 0, true},
        {"FurtherKeysResubmitTheSameWrongEntry", "2580", "25812", 0, true},
        {"ShortPasscodeByEnter", "12", "12E", 1, false},
        {"ShortEntryOfLongerPasscodeRefused", "2580", "258E", 0, true},
        {"EmptyEntryAgainstEmptyPasscode", "", "E", 1, false},
        {"EmptyEntryAgainstAPasscode", "2580", "E", 0, true},
        {"GateSettingOfSixDigitsNeverMatches", nullptr, "9073E", 0, true},
        {"WrongThenClearThenRight", "2580", "1111C2580", 1, false},
    };
    for (const auto& r : rows) {
        cPagePasscode gate;
        // A null row skips this call and so leaves the gate with the setting it was built with,
        // which differs from storing an empty passcode.
        if (r.stored != nullptr)
            gate.sltSetPasscode(QString::fromLatin1(r.stored));
        QSignalSpy accepted(&gate, &cPagePasscode::sigPasswordAccepted);
        gate.show();
        ASSERT_TRUE(gate.Keypad()->isVisible()) << r.name << ": the keypad comes up with the gate";
        Press(*gate.Keypad(), r.keys);
        EXPECT_EQ(accepted.count(), r.accepted) << r.name;
        // Each acceptance carries the flag false, whatever way the entry was submitted.
        for (const auto& a : accepted)
            EXPECT_FALSE(a.at(0).toBool()) << r.name;
        EXPECT_EQ(FieldIs(*gate.Keypad(), cPasswordKeyboard::kRedSheet), r.red) << r.name;
        EXPECT_TRUE(gate.Keypad()->isVisible()) << r.name;
    }
}

TEST_F(PasscodeGateTest, GateStartsWithTheUnitsSetting)
{
    // Submit() is called directly here, past the keypad and its four-character limit. The whole
    // setting must match; four digits are not enough.
    cPagePasscode gate;
    EXPECT_FALSE(gate.Submit(QStringLiteral("9073")));
    EXPECT_TRUE(gate.Submit(QString::fromLatin1(cPasscodeDefaults::kGateDefault)));
}

TEST_F(PasscodeGateTest, WrongEntryShowsARedFieldRightOneKeepsTheText)
{
    cPagePasscode gate;
    gate.sltSetPasscode(QStringLiteral("4711"));
    gate.show();
    Press(*gate.Keypad(), "4712");
    const QImage red = fptest::Grab(&gate);
    fptest::SaveScreenshot(&gate, "menupages_passcode_gate_wrong");
    // geometry() is relative to the field's parent, but the picture is of the gate, so the
    // rectangle is moved into the gate's coordinates. It serves both pictures, as the field stays
    // in its place.
    const QRect field = gate.Keypad()->ValueField()->geometry().translated(
        gate.Keypad()->ValueField()->parentWidget()->mapTo(&gate, QPoint(0, 0)));
    // A third of the field's area is asked for, which leaves room for the masked text and the
    // frame.
    EXPECT_GT(fptest::CountColour(red, field, QColor(Qt::red), 2), field.width() * field.height() / 3);
    // The C has to come first: the field is full after the wrong entry, and further digits would
    // just submit it again.
    Press(*gate.Keypad(), "C4711");
    EXPECT_EQ(gate.Keypad()->Value(), QStringLiteral("4711")) << "the text stays after a success";
    const QImage yellow = fptest::Grab(&gate);
    EXPECT_GT(fptest::CountColour(yellow, field, QColor(Qt::yellow), 2), field.width() * field.height() / 3);
    gate.hide();
    gate.show();
    EXPECT_TRUE(gate.Keypad()->Value().isEmpty()) << "the next show starts empty";
}

TEST_F(PasscodeGateTest, CancelsGoBackAndThePromptReopensTheKeypad)
{
    cPagePasscode gate;
    gate.show();
    // Only the spy listens to this signal, so the gate stays up after each cancel and the test can
    // go on with the prompt. The count runs on: the gate's own Cancel makes it 1, the keypad's
    // makes it 2.
    QSignalSpy back(&gate, &cPageBase::sigExitToPreviousPage);
    gate.CancelButton()->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_FALSE(gate.Keypad()->isVisible());
    gate.PromptButton()->click();
    EXPECT_TRUE(gate.Keypad()->isVisible());
    EXPECT_EQ(gate.Keypad()->Title(), QStringLiteral("Enter Passcode"));
    gate.Keypad()->FunctionButton("Cancel")->click();
    EXPECT_EQ(back.count(), 2);
    gate.PromptButton()->click();
    // The forced exit must take the keypad down too, or it would stay on the screen without its
    // gate.
    gate.sltForceCancelExit();
    EXPECT_FALSE(gate.Keypad()->isVisible());
}

// ---- Passcode Settings ---------------------------------------------------------

class PasscodeSettingsTest : public pagestest::cPagesTest
{
public:
    // The members are public because the table below has functions that take a
    // PasscodeSettingsTest&. A test's class is derived from this one and could not reach protected
    // members through such a reference.
    void SetUp() override
    {
        // The base binds the sockets and runs its markers through first, so the page is created
        // with its messaging ready and Next() starts at the page's own messages.
        cPagesTest::SetUp();
        mWindows = fptest::cFakeWindowSystem::Install();
        mPage = std::make_unique<cPagePasscodeSettings>();
        mExits = std::make_unique<QSignalSpy>(mPage.get(), &cPageBase::sigExitToPage);
    }
    // Called by the base's TearDown before it closes the sockets. The spy goes before the page
    // that it watches.
    void DropPages() override
    {
        mExits.reset();
        mPage.reset();
    }
    // Delivers one menu information in its two forms, the raw document first and then the parsed
    // record. The record is a local that ends with this call, so the page has to keep its own copy
    // of what Save needs later.
    void Receive(const char* raw, uint8_t locked, uint8_t disabled, const char* passcode)
    {
        mPage->sltRecieveMenuInfoData(raw);
        const MenuInfo_s m = Info(locked, disabled, passcode);
        mPage->sltMenuInfo(&m);
    }
    void Click(const char* button) { mPage->Button(QString::fromLatin1(button))->click(); }
    // Needs operator mode on, since "Set Passcode" is disabled without it, and exactly four
    // digits, since Enter is off below that and its click would be lost.
    void TypeNewPasscode(const std::string& digits)
    {
        Click("Set Passcode");
        Press(*mPage->Keypad(), digits + "E");
    }

    fptest::cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<cPagePasscodeSettings> mPage;
    std::unique_ptr<QSignalSpy> mExits;
};

constexpr const char* kRaw = R"({"Main":[{"Name":"System Update","isLocked":true}],"FpLocked":true,"FpDisabled":false,"Passcode":"1111","Count":1,"PubTS":7})";
// The part of kRaw that Save sends back unchanged. It has no closing brace, because Info() appends
// the access fields and then closes the object. Count and PubTS are left out: they are not sent
// back.
constexpr const char* kRawKept = R"({"Main":[{"Name":"System Update","isLocked":true}])";

// The expected document: the kept menu part, then the three access fields at its end. The
// comparison is on text, so the order of the fields counts.
Doc Info(const std::string& lock)
{
    return {"TouchdeckInfo", std::string(kRawKept) + "," + lock + "}"};
}

TEST_F(PasscodeSettingsTest, SaveSendsTheEditedAccessInsideTheLastMenuInformation)
{
    // One step to the right moves the type from 0 to 1, which swaps FpLocked for FpDisabled. With
    // the mode off both are false, whatever the type; switching it on again brings back the type
    // that was set before.
    const struct
    {
        const char* name;
        std::function<void(PasscodeSettingsTest&)> act;
        Doc sent;
    } rows[] = {
        {"Unchanged", [](auto&) {}, Info(R"("FpLocked":true,"FpDisabled":false,"Passcode":"1111")")},
        {"NewPasscode", [](auto& t) { t.TypeNewPasscode("2468"); },
         Info(R"("FpLocked":true,"FpDisabled":false,"Passcode":"2468")")},
        {"NoAccessType", [](auto& t) { t.mPage->TypePicker()->sltRightBtnClicked(); },
         Info(R"("FpLocked":false,"FpDisabled":true,"Passcode":"1111")")},
        {"ModeOffWhateverTheType",
         [](auto& t) {
             t.mPage->TypePicker()->sltRightBtnClicked();
             t.mPage->sletApplyOperatorMode(false);
         },
         Info(R"("FpLocked":false,"FpDisabled":false,"Passcode":"1111")")},
        {"ModeOffThenOnAgain",
         [](auto& t) {
             t.mPage->sletApplyOperatorMode(false);
             t.mPage->sletApplyOperatorMode(true);
         },
         Info(R"("FpLocked":true,"FpDisabled":false,"Passcode":"1111")")},
    };
    for (const auto& r : rows) {
        // Fresh menu information for each row drops the edits of the row before, so the rows do
        // not depend on their order.
        Receive(kRaw, 1, 0, "1111");
        r.act(*this);
        Click("Save");
        EXPECT_EQ(Next(), r.sent) << r.name;
        // takeLast() needs an entry, hence the ASSERT. It also removes the exit, so a later row
        // cannot pass on an earlier row's signal.
        ASSERT_FALSE(mExits->isEmpty());
        EXPECT_EQ(mExits->takeLast().at(0).toInt(), PAGE_SYSTEM_OPTIONS) << r.name;
    }
    // Each Save has sent one document, so after one Next() per row nothing may be left.
    ExpectNothingMore();
}

TEST_F(PasscodeSettingsTest, BeforeAnyMenuInformationSaveSendsNull)
{
    // Without a raw document there is nothing to put the access fields into, so the payload is the
    // JSON value null, still under the usual topic.
    Click("Save");
    EXPECT_EQ(Next(), (Doc{"TouchdeckInfo", "null"}));
}

TEST_F(PasscodeSettingsTest, ApplyDefaultAsksTheServer)
{
    Receive(kRaw, 1, 0, "1111");
    // The page sends a request here instead of its edited document, and leaves to the same page as
    // Save does.
    Click("Apply Default");
    EXPECT_EQ(Next(), (Doc{"FpDefaultMenuInfo", R"({"MenuInfo":{"Default":true}})"}));
    EXPECT_EQ(mExits->takeLast().at(0).toInt(), PAGE_SYSTEM_OPTIONS);
}

TEST_F(PasscodeSettingsTest, ThreeDigitsNeitherEnableEnterNorSubmit)
{
    Receive(kRaw, 1, 0, "1111");
    Click("Set Passcode");
    // The page itself is not shown in this test, so isVisible() would be false for its children.
    // isVisibleTo() tells whether the keypad would show together with the page.
    EXPECT_TRUE(mPage->Keypad()->isVisibleTo(mPage.get()));
    Press(*mPage->Keypad(), "123");
    EXPECT_FALSE(mPage->Keypad()->EnterButton()->isEnabled());
    // The fourth digit completes the entry and turns Enter on, but unlike at the gate the new
    // passcode is taken, and the keypad closed, with Enter alone.
    Press(*mPage->Keypad(), "4");
    EXPECT_TRUE(mPage->Keypad()->isVisibleTo(mPage.get())) << "the fourth digit does not submit here";
    Press(*mPage->Keypad(), "E");
    EXPECT_FALSE(mPage->Keypad()->isVisibleTo(mPage.get()));
}

TEST_F(PasscodeSettingsTest, CancelAndNewMenuInformationDropUnsavedEdits)
{
    Receive(kRaw, 1, 0, "1111");
    // The passcode is typed before the mode is moved, because "Set Passcode" cannot be clicked
    // once the mode is off.
    TypeNewPasscode("9999");
    mPage->sletApplyOperatorMode(false);
    mPage->sletApplyOperatorMode(true);
    mPage->sletApplyOperatorMode(false);
    Click("Cancel");
    EXPECT_TRUE(mPage->OperatorMode()) << "as before the first move";
    EXPECT_TRUE(mPage->AccessSwitch()->GetValue());
    EXPECT_EQ(mExits->takeLast().at(0).toInt(), PAGE_SYSTEM_OPTIONS);
    // The page still works after Cancel, so a Save shows what it holds now: the received passcode
    // 1111 and the locked access, with neither the typed 9999 nor the mode change.
    Click("Save");
    EXPECT_EQ(Next(), Info(R"("FpLocked":true,"FpDisabled":false,"Passcode":"1111")"));

    Receive(kRaw, 1, 0, "1111");
    TypeNewPasscode("8888");
    // The raw text still says locked and 1111, while the record says disabled and 3333. The
    // document sent below follows the record, so the access fields are taken from there and not
    // from the raw text.
    Receive(kRaw, 0, 1, "3333");
    Click("Save");
    EXPECT_EQ(Next(), Info(R"("FpLocked":false,"FpDisabled":true,"Passcode":"3333")"));
}

TEST_F(PasscodeSettingsTest, MenuInformationSetsModeTypeAndEnables)
{
    // The mode is on when either flag is set. The type is 1 as soon as FpDisabled is not zero,
    // also when both flags are set, and 7 counts the same as 1. The picker and "Set Passcode" are
    // enabled with the mode.
    const struct
    {
        uint8_t locked, disabled;
        bool mode;
        int type;
    } rows[] = {{0, 0, false, 0}, {1, 0, true, 0}, {0, 1, true, 1}, {1, 1, true, 1}, {0, 7, true, 1}};
    for (const auto& r : rows) {
        Receive(kRaw, r.locked, r.disabled, "1111");
        // The casts make the flags print as numbers; a uint8_t would be written as a character.
        EXPECT_EQ(mPage->OperatorMode(), r.mode) << int(r.locked) << int(r.disabled);
        EXPECT_EQ(mPage->AccessSwitch()->GetValue(), r.mode);
        EXPECT_EQ(mPage->TypePicker()->GetIndexValue(), r.type);
        EXPECT_EQ(mPage->TypePicker()->isEnabled(), r.mode);
        EXPECT_EQ(mPage->Button(QStringLiteral("Set Passcode"))->isEnabled(), r.mode);
    }
    // The last row left type 1 with the mode on. That is what null must not disturb, and what lets
    // "Set Passcode" open the keypad for the second picture.
    mPage->sltMenuInfo(nullptr);
    EXPECT_EQ(mPage->TypePicker()->GetIndexValue(), 1) << "null changes nothing";
    mPage->show();
    fptest::SaveScreenshot(mPage.get(), "menupages_passcode_settings");
    Click("Set Passcode");
    Press(*mPage->Keypad(), "12");
    fptest::SaveScreenshot(mPage.get(), "menupages_passcode_settings_keypad");
}

} // namespace
