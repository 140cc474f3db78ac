// The numeric keypad: the entry rules as a table of key presses -> shown
// text and Enter's state, the set-up record's limits and validator, and
// what Enter and Cancel hand back.

#include "menupages/NumericKeyboard.h"

#include "FakeWindowSystem.h"
#include "Screenshot.h"
#include "Singleton.h"
#include "widgets/ButtonStyled.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fptest::cFakeWindowSystem;
using touchdeck::cNumericKeyboard;
using touchdeck::KeyboardData_s;

// Accepts a dotted quad of four numbers 0..255.
int IsAddress(const char* text)
{
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4)
        return 0;
    return a < 256 && b < 256 && c < 256 && d < 256;
}

class NumericKeyboardTest : public ::testing::Test
{
protected:
    // The fake window system has to be in place before a test builds its pad, because the
    // background check reads what the pad asked of it.
    void SetUp() override { mWindows = cFakeWindowSystem::Install(); }
    void TearDown() override { SingletonRegistry::ResetAll(); }

    // The letters stand for buttons that have no single-character label. click() runs the pad's
    // handlers before it returns, so the pad can be checked as soon as Press is done. A disabled
    // button ignores click().
    void Press(cNumericKeyboard& pad, const std::string& keys)
    {
        // "B" Backspace, "C" Clear, "X" the "255" key, any other character its key.
        for (char k : keys) {
            if (k == 'B')
                pad.FunctionButton("Backspace")->click();
            else if (k == 'C')
                pad.FunctionButton("Clear")->click();
            else
                pad.Key(k == 'X' ? QStringLiteral("255") : QString(QChar::fromLatin1(k)))->click();
        }
    }

    cFakeWindowSystem* mWindows = nullptr;
};

TEST_F(NumericKeyboardTest, StartsHiddenResetOnABlackBackground)
{
    cNumericKeyboard pad;
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(pad.Title(), QStringLiteral("Name"));
    EXPECT_TRUE(pad.Value().isEmpty());
    EXPECT_EQ(pad.Limit(), 15);
    EXPECT_EQ(mWindows->LastBackground().color(), QColor(Qt::black));
    EXPECT_EQ(pad.EnterButton()->objectName(), QStringLiteral("Enter"));
}

TEST_F(NumericKeyboardTest, EntryRules)
{
    const struct
    {
        const char* name;
        const char* start;
        uint8_t limit;
        bool validate;
        std::string keys;
        const char* shown;
        bool enter;
    } rows[] = {
        {"DigitsAndDots", "", 15, true, "10.0.0.1", "10.0.0.1", true},
        {"TwoFiftyFiveTypesThreeCharacters", "", 15, true, "X.X.X.X", "255.255.255.255", true},
        {"NoKeyPastTheLimit", "", 15, false, "1234567890123456", "123456789012345", true},
        {"TwoFiftyFiveRefusedWhenItWouldPassTheLimit", "12345678901234", 15, false, "X", "12345678901234", true},
        {"TwoFiftyFiveFitsExactly", "123456789012", 15, false, "X", "123456789012255", true},
        {"LimitAbove15IsFifteen", "", 200, false, "1234567890123456", "123456789012345", true},
        {"SmallLimit", "", 3, false, "1234", "123", true},
        {"IncompleteAddressDisablesEnter", "", 15, true, "10.0.0", "10.0.0", false},
        {"BackspaceKeepsEnterAsLastJudged", "", 15, true, "10.0.0.1B", "10.0.0.", true},
        {"ClearKeepsEnterAsLastJudged", "", 15, true, "10.0.0C", "", false},
        {"BackspaceOnEmptyText", "", 15, false, "BB", "", true},
        {"StartValueJudged", "300.1.1.1", 15, true, "", "300.1.1.1", false},
    };
    for (const auto& r : rows) {
        // A new pad for each row, so no text, limit or Enter state carries over from the row
        // before.
        cNumericKeyboard pad;
        KeyboardData_s data;
        data.title = QStringLiteral("IP Address");
        data.value = QString::fromLatin1(r.start);
        data.validator = r.validate ? &IsAddress : nullptr;
        data.maximumLength = r.limit;
        pad.SetData(&data);
        Press(pad, r.keys);
        EXPECT_EQ(pad.Value(), QString::fromLatin1(r.shown)) << r.name;
        EXPECT_EQ(pad.EnterButton()->isEnabled(), r.enter) << r.name;
        EXPECT_EQ(pad.Title(), QStringLiteral("IP Address")) << r.name;
        // This bound holds for the row that asks for 200 too, since the pad caps the requested
        // limit at 15.
        EXPECT_LE(pad.Value().size(), 15) << r.name;
    }
}

TEST_F(NumericKeyboardTest, EnterHandsBackTheTextEvenEmptyAndResets)
{
    cNumericKeyboard pad;
    // The start value lacks its last number, so the "9" below both completes the address and
    // brings the judgement that enables Enter.
    KeyboardData_s data{QStringLiteral("Gateway"), QStringLiteral("10.1.1."), &IsAddress, 15};
    pad.SetData(&data);
    pad.show();
    fptest::SaveScreenshot(&pad, "menupages_keypad");
    QSignalSpy value(&pad, &cNumericKeyboard::sigNewValue);
    QSignalSpy exit(&pad, &cNumericKeyboard::sigExitKeyboard);
    Press(pad, "9");
    // This must be an ASSERT: a click on a disabled Enter would do nothing, and value.at(0) would
    // then read an empty list.
    ASSERT_TRUE(pad.EnterButton()->isEnabled());
    pad.EnterButton()->click();
    ASSERT_EQ(value.count(), 1);
    EXPECT_EQ(value.at(0).at(0).toString(), QStringLiteral("10.1.1.9"));
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(pad.Title(), QStringLiteral("Name"));
    EXPECT_TRUE(pad.Value().isEmpty());
    pad.SetData(nullptr); // keeps the reset state; accepts every text
    pad.show();
    // Enter is on for an empty text, which IsAddress would refuse, so the validator of the first
    // entry is gone after the reset.
    EXPECT_TRUE(pad.EnterButton()->isEnabled());
    pad.EnterButton()->click();
    // The spy keeps counting across both entries, so the empty text is the second value, at index
    // 1.
    ASSERT_EQ(value.count(), 2);
    EXPECT_EQ(value.at(1).at(0).toString(), QString());
    EXPECT_EQ(exit.count(), 0);
}

TEST_F(NumericKeyboardTest, CancelLeavesWithoutAValueAndResets)
{
    cNumericKeyboard pad;
    // The start value is a valid address, so it is Cancel and not the validator that keeps
    // sigNewValue from being sent.
    KeyboardData_s data{QStringLiteral("DNS"), QStringLiteral("8.8.8.8"), &IsAddress, 15};
    pad.SetData(&data);
    pad.show();
    QSignalSpy value(&pad, &cNumericKeyboard::sigNewValue);
    QSignalSpy exit(&pad, &cNumericKeyboard::sigExitKeyboard);
    pad.FunctionButton("Cancel")->click();
    EXPECT_EQ(exit.count(), 1);
    EXPECT_EQ(value.count(), 0);
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(pad.Title(), QStringLiteral("Name"));
    EXPECT_TRUE(pad.Value().isEmpty());
    EXPECT_EQ(pad.Limit(), 15);
}

TEST_F(NumericKeyboardTest, AnOverlongStartValueIsCutToTheField)
{
    cNumericKeyboard pad;
    // 40 characters come in and the first 15 stay. The field is then full, so the further key adds
    // nothing.
    KeyboardData_s data{QStringLiteral("IP"), QString(40, QChar('1')), nullptr, 15};
    pad.SetData(&data);
    EXPECT_EQ(pad.Value(), QString(15, QChar('1')));
    Press(pad, "1");
    EXPECT_EQ(pad.Value().size(), 15);
}

} // namespace
