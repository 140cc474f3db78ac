/*
 * Turns slider, picker and button input into tone values and hands each change to the base class
 * through Send. The members hold decibels and a table index, while the sliders count in steps of 2
 * dB, so values are halved on the way to a slider and doubled on the way back. sltSetValues loads
 * a received record into members and widgets; FillRecord copies the members into an outgoing one.
 * mpFocused remembers which slider the rotary knob edits.
 */
#include "PageToneMeters.h"

#include "FpConnect.h"

#include "SettingsPageParts.h"

#include "OptionButton.h"
#include "Slider.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextSlider.h"

namespace touchdeck {

namespace {

// Index i stands for -i: 0 gives "0" and 255 gives "-255". The record carries the index, not the
// negative number.
QMap<int, QString> VolumeReferenceTable()
{
    QMap<int, QString> table;
    for (int i = 0; i < cPageToneMeters::kVolumeReferences; ++i)
        table.insert(i, QString::number(-i));
    return table;
}

// Positions run from -6 to 6 and the slots double them, hence the labels -12 and 12. Range, labels
// and the factor of 2 in the slots must change together.
cSlider* ToneSlider(QWidget* parent, const char* title, const QRect& geometry, bool rangeLabels)
{
    auto* slider = new cSlider(parent);
    slider->setGeometry(geometry);
    slider->SetTitle(QString::fromLatin1(title));
    slider->SetUnit(QStringLiteral("dB"));
    slider->SetRange(-6, 6);
    slider->SetStep(2);
    if (rangeLabels)
        slider->SetRangeLabels(QStringLiteral("-12"), QStringLiteral("12"));
    slider->SetFontSize(12);
    slider->SetGradientColors(QStringLiteral("Green"), QStringLiteral("GreenDark"));
    slider->SetValue(0);
    slider->UpdateGeometry();
    slider->SetDefaultStyle();
    return slider;
}

} // namespace

cPageToneMeters::cPageToneMeters(QWidget* parent)
    : cSpeakerPageBase(parent, PAGE_SPEAKER_OPTIONS)
{
    BuildLayout();
    bool ok = true;
    FpConnect(ok, mpBack, &cButtonMain::clicked, this, &cPageToneMeters::sltCancelExit);
    FpConnect(ok, mpTreble, &cSlider::valueChanged, this, &cPageToneMeters::sltSetTreble);
    FpConnect(ok, mpBass, &cSlider::valueChanged, this, &cPageToneMeters::sltSetBass);
    FpConnect(ok, mpVolume, &TextSlider::sigButtonClicked, this, &cPageToneMeters::sltSetVolumeReference);
    FpConnect(ok, mpMute, &cOptionButton::buttonClicked, this, &cPageToneMeters::sltSetSpeakerOption);
    FpConnect(ok, mpFlat, &cButtonMain::clicked, this, &cPageToneMeters::sltSetFlatTone);
    FpConnect(ok, mpTreble, &cSlider::sigSliderPressed, this, &cPageToneMeters::sltWidgetPressed);
    FpConnect(ok, mpBass, &cSlider::sigSliderPressed, this, &cPageToneMeters::sltWidgetPressed);
    FpConnect(ok, mpMute, &cOptionButton::sigSliderPressed, this, &cPageToneMeters::sltWidgetPressed);
    if (!ok)
        FpZevError("Sig/slot connections in Page Tone Meters.");
}

void cPageToneMeters::BuildLayout()
{
    auto* title = new cLabelMenu(this);
    title->setText(QStringLiteral("Speaker Options"));
    title->setGeometry(10, 5, 200, 28);
    mpBack = HeaderButton(this, QStringLiteral("Back"));
    auto* caption = SkyCaption(this, QStringLiteral("Volume \nReference"), 30, 12);
    caption->setGeometry(15, 40, 75, 40);
    mpVolume = MakePicker(this, QSize(220, 40), VolumeReferenceTable(), "PinkRedSquare", "GreenWhiteYellowSq");
    mpVolume->AddExtraScrollBtns(10);
    mpVolume->SetStyleSheetExtraArrows(cButtonStyle::Get(QStringLiteral("OliveWhite")));
    mpVolume->move(92, 40);
    mpTreble = ToneSlider(this, "Treble", QRect(10, 85, 306, 60), true);
    mpBass = ToneSlider(this, "Bass", QRect(10, 140, 306, 45), false);
    mpMute = new cOptionButton(this);
    mpMute->SetThreeOptions(QStringLiteral("Speakers"), QStringLiteral("Never \nMute"), QStringLiteral("Mute \nw/ HP"),
                            QStringLiteral("Always \nMute"));
    mpMute->SetStyleSheets(cButtonStyle::Get(QStringLiteral("YellowLightBlack")),
                           cButtonStyle::Get(QStringLiteral("YellowDarkYellow")),
                           cButtonStyle::Get(QStringLiteral("YellowDarkYellow")),
                           cButtonStyle::Get(QStringLiteral("YellowDarkYellow")));
    mpMute->SetFontSize(14);
    mpMute->SetMinimumHeight(60);
    mpMute->setGeometry(10, 165, 300, 60);
    mpMute->UpdateLayout();
    // Hidden, but still filled by sltSetValues. Its rectangle spans 165 to 225 vertically and
    // overlaps the bass slider and the flat button, so showing it needs a new layout.
    mpMute->hide();
    mpFlat = HeaderButton(this, QStringLiteral("Set to Flat"), "GreenWhiteGreen");
    mpFlat->setGeometry(10, 190, 300, 30);
}

void cPageToneMeters::FillRecord(ToneControl_s& tone) const
{
    tone.TrebleDb = miTreble;
    tone.BassDb = miBass;
    tone.DelayMs = miDelay;
    tone.VolumeReference = miVolumeIndex;
    tone.LowCutOn = muLowCut;
}

// The style only marks the slider for the user; mpFocused decides what the knob edits, so both are
// set together here.
void cPageToneMeters::Focus(cSlider* slider)
{
    cSlider* other = slider == mpTreble ? mpBass : mpTreble;
    other->SetDefaultStyle();
    slider->SetFocusStyle();
    mpFocused = slider;
}

void cPageToneMeters::sltSetValues(ToneControl_s* pTone)
{
    if (pTone == nullptr)
        return;
    // Stays false until the widgets are set, so that loading a record can be told from a user's
    // edit. Keep new widget updates before the line that raises it again.
    mbReady = false;
    miDelay = pTone->DelayMs;
    miTreble = pTone->TrebleDb;
    miBass = pTone->BassDb;
    // The index picks a table entry: one outside the table is not taken.
    if (pTone->VolumeReference >= 0 && pTone->VolumeReference < kVolumeReferences)
        miVolumeIndex = pTone->VolumeReference;
    miAlwaysOn = pTone->AlwaysOn;
    // Decibels become positions: 6 dB is position 3 and -12 dB is -6. Integer division truncates,
    // so 5 dB is shown at position 2.
    mpTreble->SetValue(miTreble / 2);
    mpBass->SetValue(miBass / 2);
    (void)mpVolume->SetIndexValue(miVolumeIndex);
    // If the last byte is not zero the text may lack a terminator, so an empty text is passed
    // instead of one that could be read past the field.
    TakeMuteText(pTone->SpeakerMute[kSpeakerMuteTextSize - 1] == '\0' ? pTone->SpeakerMute : "", mpMute);
    mbReady = true;
}

void cPageToneMeters::sltSetTreble(int position)
{
    Focus(mpTreble);
    miTreble = 2 * position;
    Send();
}

void cPageToneMeters::sltSetBass(int position)
{
    Focus(mpBass);
    miBass = 2 * position;
    Send();
}

void cPageToneMeters::sltSetVolumeReference(int index, QString)
{
    miVolumeIndex = index;
    Send();
}

void cPageToneMeters::sltSetSpeakerOption(int option)
{
    mpTreble->SetDefaultStyle();
    mpBass->SetDefaultStyle();
    ChooseMuteOption(option);
    Send();
}

void cPageToneMeters::sltSetDelay(int delayMs)
{
    miDelay = delayMs;
    Send();
}

void cPageToneMeters::sltSetLowCutOption(int option)
{
    muLowCut = option == 1 ? 1 : 0;
    Send();
}

// Only treble and bass go to 0; volume reference, delay and low cut keep their values. mbReady is
// raised again before the one Send that reports the result.
void cPageToneMeters::sltSetFlatTone(bool)
{
    mbReady = false;
    mbSave = false;
    miTreble = 0;
    miBass = 0;
    mpTreble->SetValue(0);
    mpBass->SetValue(0);
    (void)mpVolume->SetIndexValue(miVolumeIndex);
    mbReady = true;
    Send();
}

void cPageToneMeters::sltCancelExit()
{
    LeaveSaving();
}

void cPageToneMeters::sltWidgetPressed(QWidget* pWidget)
{
    if (pWidget == mpTreble || pWidget == mpBass) {
        Focus(static_cast<cSlider*>(pWidget));
        return;
    }
    mpTreble->SetDefaultStyle();
    mpBass->SetDefaultStyle();
    if (pWidget == mpMute)
        mpFocused = mpMute;
}

void cPageToneMeters::showEvent(QShowEvent* event)
{
    cSpeakerPageBase::showEvent(event);
    Focus(mpTreble);
}

// A press on the bare page only removes the highlight. mpFocused keeps its slider, so the next
// knob step still edits that one and highlights it again.
void cPageToneMeters::mousePressEvent(QMouseEvent* event)
{
    mpTreble->SetDefaultStyle();
    mpBass->SetDefaultStyle();
    cSpeakerPageBase::mousePressEvent(event);
}

// An event counts if the knob turned or its switch was pressed. A press alone, with a count of 0,
// only brings the highlight back.
void cPageToneMeters::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    if (pRoEvent != nullptr)
        emit sigProbeNote(QStringLiteral("cPageToneMeters::sltLeftBottomRotEncEvt %1").arg(pRoEvent->CountChange));
    if (pRoEvent == nullptr || (pRoEvent->CountChange == 0 && pRoEvent->SwitchChange != mqencoder::kSwitchPressed))
        return;
    // Without the visibility test the knob would change the tone while another page is shown. The
    // focus test also makes the cast below valid, since mpFocused can hold the mute options.
    if (!isVisible() || (mpFocused != mpTreble && mpFocused != mpBass))
        return;
    auto* target = static_cast<cSlider*>(mpFocused);
    Focus(target);
    update();
    if (pRoEvent->CountChange == -1)
        target->Decrement();
    else if (pRoEvent->CountChange == 1)
        target->Increment();
}

} // namespace touchdeck
