#pragma once
// What both on-screen keypads share: the frame (KeypadPanel.h) with its
// title, text keys and Backspace, Clear, Cancel and Enter; the set-up record's
// title, validator and limit; Enter enabled exactly when the validator
// accepts the shown text; Cancel hides, resets and says so
// (sigExitKeyboard). Each keypad brings its own value widget and keys, and
// what Enter, a key, Backspace and Clear do with them. GUI thread only.

#include "KeyboardData.h"
#include "KeypadPanel.h"
#include "pages/PageBase.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class cButtonStyled;

namespace touchdeck {

class cKeypadBase : public cPageBase
{
    Q_OBJECT

public:
    // Enables Enter exactly when the validator accepts the shown text.
    void ValidateText();

    QString Value() const { return Shown(); }
    QString Title() const;
    uint8_t Limit() const { return mLimit; }
    cButtonStyled* Key(const QString& text) const;
    cButtonStyled* EnterButton() const { return mpEnter; }
    cButtonStyled* FunctionButton(const QString& text) const;

signals:
    void sigNewValue(QString value);
    void sigExitKeyboard();

protected:
    explicit cKeypadBase(QWidget* parent);

    // Builds the frame; the owner adds its value widget to the header and
    // its keys with AddKey, then calls Connect once.
    KeypadPanel_s BuildFrame();
    void AddKey(const KeypadPanel_s& keypad, const QString& text, int row, int column, int columnSpan = 1);
    void Connect();
    // The record's title, validator (null: every text) and limit (at most
    // maxLength).
    void TakeData(const KeyboardData_s& keyboard, uint8_t maxLength);
    // Title "Name", every text accepted, limit maxLength.
    void ResetCommon(uint8_t maxLength);

    virtual QString Shown() const = 0;
    virtual void ResetData() = 0;
    virtual void KeyPressed(const QString& key) = 0;
    virtual void Backspace() = 0;
    virtual void Clear() = 0;
    virtual void Enter() = 0;

private slots:
    void sltTextButtonClicked(QAbstractButton* button);
    void sltExit();

private:
    QLabel* mpTitle = nullptr;
    QButtonGroup* mpKeys = nullptr;
    cButtonStyled* mpEnter = nullptr;
    QList<cButtonStyled*> mFunctions;
    int (*mValidator)(const char*) = &AcceptAllTexts;
    uint8_t mLimit = 15;
};

} // namespace touchdeck
