#pragma once
// The "Speaker Options" page (page PAGE_SPEAKER_OPTIONS): volume reference
// (0 to -255), treble and bass (-12 to 12 dB in 2 dB steps) and "Set to
// Flat"; the source knob edits the focused slider while the page is shown.
// Every change goes at once to the state page (sigSetToneInfoData with
// PAGE_SPEAKER_OPTIONS), which sends "FpReqSpeakerOptions"; "Back" sends
// with Save 1. GUI thread only.

#include "SpeakerPageBase.h"

#include "JsonParseHwmMessages.h"

class TextSlider;
class cButtonMain;
class cOptionButton;
class cSlider;

namespace touchdeck {

class cPageToneMeters : public cSpeakerPageBase
{
    Q_OBJECT

public:
    static constexpr int kVolumeReferences = 256;

    explicit cPageToneMeters(QWidget* parent = nullptr);

    cSlider* Treble() const { return mpTreble; }
    cSlider* Bass() const { return mpBass; }
    TextSlider* VolumePicker() const { return mpVolume; }
    cOptionButton* MuteOptions() const { return mpMute; }
    cButtonMain* BackButton() const { return mpBack; }
    cButtonMain* FlatButton() const { return mpFlat; }
    QWidget* Focused() const { return mpFocused; }

signals:
    // What the page was asked, for the program's test probe (off by default).
    void sigProbeNote(const QString& note);

public slots:
    void sltSetValues(ToneControl_s* pTone);
    void sltSetFlatTone(bool bChecked = false);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);

private slots:
    void sltCancelExit();
    void sltSetTreble(int position);
    void sltSetBass(int position);
    void sltSetVolumeReference(int index, QString text);
    void sltSetSpeakerOption(int option);
    void sltWidgetPressed(QWidget* pWidget);
    void sltSetDelay(int delayMs);
    void sltSetLowCutOption(int option);

protected:
    void FillRecord(ToneControl_s& tone) const override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildLayout();
    void Focus(cSlider* slider);

    int miTreble = 0;
    int miBass = 0;
    int miDelay = 0;
    int miVolumeIndex = 0;
    uint8_t muLowCut = 0;
    QWidget* mpFocused = nullptr;
    cButtonMain* mpBack = nullptr;
    TextSlider* mpVolume = nullptr;
    cSlider* mpTreble = nullptr;
    cSlider* mpBass = nullptr;
    cOptionButton* mpMute = nullptr;
    cButtonMain* mpFlat = nullptr;
};

} // namespace touchdeck
