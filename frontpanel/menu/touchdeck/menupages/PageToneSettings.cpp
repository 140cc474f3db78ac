/*
 * Edits the speaker mute mode and the low-cut flag, and hands each change to the base class
 * through Send. The mute mode is handled by the base through ChooseMuteOption and TakeMuteText,
 * while the low-cut flag lives here and reaches the outgoing record through FillRecord.
 * sltSetValues goes the other way and sets both option groups from a received record, with mbReady
 * lowered meanwhile.
 */
#include "PageToneSettings.h"

#include "FpConnect.h"

#include "SettingsPageParts.h"

#include "OptionButton.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"

namespace touchdeck {

namespace {

cOptionButton* Options(QWidget* parent, const QRect& geometry)
{
    auto* options = new cOptionButton(parent);
    options->setGeometry(geometry);
    return options;
}

void Style(cOptionButton* options)
{
    const QString option = cButtonStyle::Get(QStringLiteral("YellowDarkYellow"));
    options->SetStyleSheets(cButtonStyle::Get(QStringLiteral("YellowLightBlack")), option, option, option);
    options->SetFontSize(14);
    options->SetMinimumHeight(60);
}

} // namespace

cPageToneSettings::cPageToneSettings(QWidget* parent)
    : cSpeakerPageBase(parent, PAGE_SPEAKER_SETTINGS)
{
    auto* title = new cLabelMenu(this);
    title->setText(QStringLiteral("Speaker Settings"));
    title->setGeometry(10, 5, 200, 28);
    mpBack = HeaderButton(this, QStringLiteral("Back"));
    mpMute = Options(this, QRect(10, 40, 300, 80));
    mpMute->SetThreeOptions(QStringLiteral("Speakers"), QStringLiteral("Never \nMute"), QStringLiteral("Mute \nw/ HP"),
                            QStringLiteral("Always \nMute"));
    Style(mpMute);
    mpMute->UpdateLayout();
    mpLowCut = Options(this, QRect(10, 125, 200, 80));
    mpLowCut->SetTwoOptions(QStringLiteral("Low Cut"), QStringLiteral("On"), QStringLiteral("Off"));
    Style(mpLowCut);
    mpFlat = HeaderButton(this, QStringLiteral("Set to \n Flat"), "GreenWhiteGreen");
    mpFlat->setGeometry(210, 125, 80, 70);
    bool ok = true;
    FpConnect(ok, mpBack, &cButtonMain::clicked, this, &cPageToneSettings::sltCancelExit);
    FpConnect(ok, mpMute, &cOptionButton::buttonClicked, this, &cPageToneSettings::sltSetSpeakerOption);
    FpConnect(ok, mpLowCut, &cOptionButton::buttonClicked, this, &cPageToneSettings::sltSetLowCutOption);
    FpConnect(ok, mpFlat, &cButtonMain::clicked, this, &cPageToneSettings::sltSetFlatTone);
    if (!ok)
        FpZevError("Sig/slot connections in Page Tone Settings.");
}

// Writes only the low-cut flag; tone and volume fields are not this page's to set.
void cPageToneSettings::FillRecord(ToneControl_s& tone) const
{
    tone.LowCutOn = muLowCut;
}

void cPageToneSettings::sltSetValues(ToneControl_s* pTone)
{
    if (pTone == nullptr)
        return;
    miAlwaysOn = pTone->AlwaysOn;
    muLowCut = pTone->LowCutOn != 0 ? 1 : 0;
    mbReady = false;
    // The text is passed on only if its last byte is zero, which guarantees a terminator inside
    // the field.
    TakeMuteText(pTone->SpeakerMute[kSpeakerMuteTextSize - 1] == '\0' ? pTone->SpeakerMute : "", mpMute);
    // Options count from 1 in the order given to SetTwoOptions: 1 is "On", 2 is "Off".
    // sltSetLowCutOption maps them back the same way, so reordering the texts would invert the
    // filter.
    mpLowCut->SetChecked(muLowCut != 0 ? 1 : 2);
    mbReady = true;
}

void cPageToneSettings::sltSetSpeakerOption(int option)
{
    ChooseMuteOption(option);
    Send();
}

void cPageToneSettings::sltSetLowCutOption(int option)
{
    muLowCut = option == 1 ? 1 : 0;
    Send();
}

// Leaves the low-cut flag as it is and shows it again. mbReady must be true again before Send, as
// in the other slots that send.
void cPageToneSettings::sltSetFlatTone(bool)
{
    mbReady = false;
    mbSave = false;
    mpLowCut->SetChecked(muLowCut != 0 ? 1 : 2);
    mbReady = true;
    Send();
}

void cPageToneSettings::sltCancelExit()
{
    LeaveSaving();
}

} // namespace touchdeck
