/*
 * Edits who may use the front panel: open access, access by passcode, or no access. sltMenuInfo
 * loads the settings into working values (muLocked, muDisabled, msPasscode, mbOperatorMode) and
 * into mSaved. The widget slots change only the working values, and Refresh shows them. Save
 * writes them to mSaved and publishes it; Cancel restores them from mSaved.
 */
#include "PagePasscodeSettings.h"

#include "FpConnect.h"

#include "PasswordKeyboard.h"
#include "SettingsPageParts.h"
#include "PageIndex.h"

#include "FieldText.h"
#include "JsonPublishAppSettings.h"
#include "SwitchButton.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstring>

namespace touchdeck {

namespace {

// Check function handed to the keypad: nonzero accepts the text. The required length is
// kMaxLength, so it changes with that constant; null is refused.
int ExactlyFourCharacters(const char* text)
{
    return text != nullptr && std::strlen(text) == cPasswordKeyboard::kMaxLength;
}

} // namespace

// BuildLayout must run first, since the connections look the buttons up by caption. The switch
// gets its first value there, before its signal is connected, so that does not count as an
// operator's change.
cPagePasscodeSettings::cPagePasscodeSettings(QWidget* parent)
    : cPageBase(parent)
    , mpPublisher(std::make_unique<cJsonPublishAppSettings>())
{
    BuildLayout();
    mpKeypad = new cPasswordKeyboard(this);
    bool ok = true;
    FpConnect(ok, Button(QStringLiteral("Cancel")), &cButtonMain::clicked, this, &cPagePasscodeSettings::sltCancelExit);
    FpConnect(ok, Button(QStringLiteral("Save")), &cButtonMain::clicked, this, &cPagePasscodeSettings::sltSave);
    FpConnect(ok, mpSwitch, &SwitchButton::valueChanged, this, &cPagePasscodeSettings::sletApplyOperatorMode);
    FpConnect(ok, Button(QStringLiteral("Set Passcode")), &cButtonMain::clicked, this,
              &cPagePasscodeSettings::sltSetPasscode);
    FpConnect(ok, mpType, &TextSlider::sigButtonClicked, this, &cPagePasscodeSettings::sltPasscodeTypeChange);
    FpConnect(ok, Button(QStringLiteral("Apply Default")), &cButtonMain::clicked, this,
              &cPagePasscodeSettings::sltApplyDefault);
    FpConnect(ok, mpKeypad, &cPasswordKeyboard::sigNewValue, this, &cPagePasscodeSettings::sltReceiveValue);
    FpConnect(ok, mpKeypad, &cPasswordKeyboard::sigExitKeyboard, this, &cPagePasscodeSettings::sltExitKeyboard);
    if (!ok)
        FpZevError("Sig/slot connections in Page Output Config Settings.");
    Refresh();
}

cPagePasscodeSettings::~cPagePasscodeSettings() = default;

void cPagePasscodeSettings::BuildLayout()
{
    const SettingsColumn_s parts = BuildSettingsColumn(this, QStringLiteral("Passcode Settings"));
    auto addButton = [&](const char* text) {
        cButtonMain* button = HeaderButton(this, QString::fromLatin1(text));
        button->setFixedHeight(30);
        mButtons << button;
        return button;
    };
    parts.header->addWidget(addButton("Cancel"));
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("Restricted \nAccess"), 38, 15), 0, 0);
    mpSwitch = new SwitchButton(this, 1, QRect(120, 140, 150, 42));
    mpSwitch->SetValue(true);
    parts.grid->addWidget(mpSwitch, 0, 1, 1, 3);
    parts.grid->addWidget(addButton("Set Passcode"), 2, 0, 1, 4);
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("Type"), 40, 15), 3, 0);
    // Index 0 is access by passcode and 1 is no access. Refresh, sltPasscodeTypeChange and sltSave
    // all depend on this numbering.
    mpType = MakePicker(this, QSize(200, 40), {{0, QStringLiteral("Passcode \nAccess")}, {1, QStringLiteral("No \nAccess")}},
                        "GreenWhiteYellowSq", "PinkRedSquare");
    parts.grid->addWidget(mpType, 3, 1, 1, 3);
    parts.grid->addWidget(addButton("Apply Default"), 4, 0, 1, 2);
    parts.grid->addWidget(addButton("Save"), 4, 2, 1, 2);
    parts.column->addStretch();
}

// Matches the caption exactly and returns null when there is none. Callers use the result
// unchecked, so a caption changed in BuildLayout must be changed at each lookup too.
cButtonMain* cPagePasscodeSettings::Button(const QString& text) const
{
    for (cButtonMain* button : mButtons)
        if (button->text() == text)
            return button;
    return nullptr;
}

// Passcode and type can be changed only while restricted access is on. The type shown comes from
// muDisabled alone.
void cPagePasscodeSettings::Refresh()
{
    Button(QStringLiteral("Set Passcode"))->setEnabled(mbOperatorMode);
    mpType->setEnabled(mbOperatorMode);
    mpSwitch->SetValue(mbOperatorMode);
    (void)mpType->SetIndexValue(muDisabled != 0 ? 1 : 0);
}

void cPagePasscodeSettings::sltMenuInfo(const MenuInfo_s* pMenuInfo)
{
    if (pMenuInfo == nullptr)
        return;
    muLocked = pMenuInfo->FpLocked;
    muDisabled = pMenuInfo->FpDisabled;
    // The length limit keeps the read inside the field even when it has no terminating zero.
    msPasscode = QString::fromStdString(FieldText(pMenuInfo->Passcode, kMenuInfoPasscodeSize - 1));
    mSaved = MenuInfo_s{};
    mSaved.FpLocked = pMenuInfo->FpLocked;
    mSaved.FpDisabled = pMenuInfo->FpDisabled;
    // The page has no widget for AlwaysAsk; it is kept so that a save sends it back as received.
    mSaved.AlwaysAsk = pMenuInfo->AlwaysAsk;
    std::memcpy(mSaved.Passcode, pMenuInfo->Passcode, kMenuInfoPasscodeSize - 1);
    mSaved.Passcode[kMenuInfoPasscodeSize - 1] = '\0';
    // Either flag means restricted access. FpLocked 0 with FpDisabled 1 turns the switch on and
    // shows "No Access".
    mbOperatorMode = muLocked != 0 || muDisabled != 0;
    mbSavedOperatorMode = mbOperatorMode;
    mbChanged = false;
    Refresh();
}

// Makes its own copy, so the caller's buffer need not outlive the call. Null is stored as empty
// text; sltSave passes the copy to the publisher.
void cPagePasscodeSettings::sltRecieveMenuInfoData(const char* pText)
{
    mMenuInfoText = QByteArray(pText != nullptr ? pText : "");
}

void cPagePasscodeSettings::sletApplyOperatorMode(bool bOn)
{
    // Only the first change since the last load, save or cancel records the old mode. Going from
    // on to off and back to on leaves the saved mode at on.
    if (!mbChanged)
        mbSavedOperatorMode = mbOperatorMode;
    mbOperatorMode = bOn;
    mbChanged = true;
    Refresh();
}

void cPagePasscodeSettings::sltPasscodeTypeChange(int index, QString)
{
    muDisabled = index != 0 ? 1 : 0;
    Refresh();
}

// The present passcode is not put in the keypad; the starting text is empty.
void cPagePasscodeSettings::sltSetPasscode()
{
    const KeyboardData_s keyboard{QStringLiteral("Set Passcode"), QString(), &ExactlyFourCharacters,
                                  cPasswordKeyboard::kMaxLength};
    mpKeypad->SetData(&keyboard);
    mpKeypad->setVisible(true);
}

// The new passcode is only held here; it goes out with Save, and Cancel puts the old one back.
void cPagePasscodeSettings::sltReceiveValue(QString value)
{
    msPasscode = value;
    mpKeypad->hide();
}

// Closing the keypad keeps the page open and msPasscode unchanged, so there is nothing to do.
void cPagePasscodeSettings::sltExitKeyboard() {}

void cPagePasscodeSettings::sltSave()
{
    // With restricted access on, exactly one flag is set: picker index 0 gives locked 1 and
    // disabled 0, index 1 the reverse. With it off, both are 0.
    if (mbOperatorMode) {
        const bool passcodeAccess = mpType->GetIndexValue() == 0;
        muLocked = passcodeAccess ? 1 : 0;
        muDisabled = passcodeAccess ? 0 : 1;
    } else {
        muLocked = 0;
        muDisabled = 0;
    }
    mSaved.FpLocked = muLocked;
    mSaved.FpDisabled = muDisabled;
    // Cut to one byte less than the field; the memset then leaves a terminating zero and no
    // remains of a longer old passcode.
    const QByteArray code = msPasscode.toLocal8Bit().left(kMenuInfoPasscodeSize - 1);
    std::memset(mSaved.Passcode, 0, sizeof(mSaved.Passcode));
    std::memcpy(mSaved.Passcode, code.constData(), static_cast<size_t>(code.size()));
    mpPublisher->PublishMenuInfo(mMenuInfoText.constData(), &mSaved);
    // Lets the next change of the switch record the mode just saved as the one Cancel returns to.
    mbChanged = false;
    emit sigExitToPage(PAGE_SYSTEM_OPTIONS);
}

// Asks the publisher to send its default menu information; the values on this page are not sent.
void cPagePasscodeSettings::sltApplyDefault()
{
    mpPublisher->PublishDefaultMenuInfo();
    emit sigExitToPage(PAGE_SYSTEM_OPTIONS);
    mbChanged = false;
}

void cPagePasscodeSettings::sltCancelExit()
{
    mpKeypad->hide();
    // Without a change of the switch the mode still has its loaded or saved value and needs no
    // restoring.
    if (mbChanged)
        mbOperatorMode = mbSavedOperatorMode;
    muLocked = mSaved.FpLocked;
    muDisabled = mSaved.FpDisabled;
    msPasscode = QString::fromStdString(FieldText(mSaved.Passcode, kMenuInfoPasscodeSize - 1));
    mbChanged = false;
    Refresh();
    emit sigExitToPage(PAGE_SYSTEM_OPTIONS);
}

// Sets the working flag only; nothing is published, and sltSave works the flag out again from the
// switch and the picker.
void cPagePasscodeSettings::sltApplyPasscode(bool bApply)
{
    muLocked = bApply ? 1 : 0;
    Refresh();
}

void cPagePasscodeSettings::sltForceCancelExit()
{
    mpKeypad->hide();
}

// The keypad is not opened with the page; that waits for "Set Passcode".
void cPagePasscodeSettings::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    mpKeypad->ShowPanel();
}

} // namespace touchdeck
