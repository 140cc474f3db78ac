#pragma once
// The Passcode Settings page (page PAGE_PASSCODE_SETTINGS, always behind
// the gate): whether access is restricted, how locked pages behave (type 0
// "Passcode \nAccess": they ask for the passcode; 1 "No \nAccess": they
// are refused) and a new four-digit passcode. The page applies nothing
// itself: Save sends the last menu information with the edited access
// record back to the application server ("TouchdeckInfo"), "Apply Default"
// asks it for its defaults ("FpDefaultMenuInfo"); the answer comes back as
// menu information. The passcode is never shown in the clear, printed or
// logged. Records passed to the slots are read during the call only.
// GUI thread only.

#include "pages/PageBase.h"

#include "MenuInfo.h"

#include <QString>

#include <memory>

class QLabel;
class SwitchButton;
class TextSlider;
class cButtonMain;
class cJsonPublishAppSettings;

namespace touchdeck {

class cPasswordKeyboard;

class cPagePasscodeSettings : public cPageBase
{
    Q_OBJECT

public:
    explicit cPagePasscodeSettings(QWidget* parent = nullptr);
    ~cPagePasscodeSettings() override;

    bool OperatorMode() const { return mbOperatorMode; }
    const MenuInfo_s& SavedRecord() const { return mSaved; }
    cPasswordKeyboard* Keypad() const { return mpKeypad; }
    SwitchButton* AccessSwitch() const { return mpSwitch; }
    TextSlider* TypePicker() const { return mpType; }
    cButtonMain* Button(const QString& text) const;

signals:
    void sigSetPasscode(bool bApply);
    void sigNewPassword(QString passcode);

public slots:
    void sltForceCancelExit() override;
    void sltApplyPasscode(bool bApply);
    void sltRecieveMenuInfoData(const char* pText);
    void sltMenuInfo(const MenuInfo_s* pMenuInfo);
    void sltCancelExit();
    void sltSave();
    void sltReceiveValue(QString value);
    void sltExitKeyboard();
    void sltSetPasscode();
    void sltApplyDefault();
    void sletApplyOperatorMode(bool bOn);
    void sltPasscodeTypeChange(int index, QString text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void Refresh();

    bool mbOperatorMode = true;
    bool mbSavedOperatorMode = true;
    bool mbChanged = false;
    uint8_t muLocked = 0;
    uint8_t muDisabled = 0;
    QString msPasscode;
    QByteArray mMenuInfoText;
    MenuInfo_s mSaved{};
    SwitchButton* mpSwitch = nullptr;
    TextSlider* mpType = nullptr;
    QList<cButtonMain*> mButtons;
    cPasswordKeyboard* mpKeypad = nullptr;
    std::unique_ptr<cJsonPublishAppSettings> mpPublisher;
};

} // namespace touchdeck
