#pragma once
// The "Speaker Settings" page (page PAGE_SPEAKER_SETTINGS): the speaker
// mute mode and the low-cut filter. Every change goes at once to the state
// page (sigSetToneInfoData with PAGE_SPEAKER_SETTINGS), which sends
// "FpReqSpeakerOptions"; "Back" sends with Save 1. GUI thread only.

#include "SpeakerPageBase.h"

class cButtonMain;
class cOptionButton;

namespace touchdeck {

class cPageToneSettings : public cSpeakerPageBase
{
    Q_OBJECT

public:
    explicit cPageToneSettings(QWidget* parent = nullptr);

    cOptionButton* MuteOptions() const { return mpMute; }
    cOptionButton* LowCutOptions() const { return mpLowCut; }
    cButtonMain* BackButton() const { return mpBack; }
    cButtonMain* FlatButton() const { return mpFlat; }

public slots:
    void sltSetValues(ToneControl_s* pTone);
    void sltSetFlatTone(bool bChecked = false);

private slots:
    void sltCancelExit();
    void sltSetSpeakerOption(int option);
    void sltSetLowCutOption(int option);

protected:
    void FillRecord(ToneControl_s& tone) const override;

private:
    uint8_t muLowCut = 0;
    cButtonMain* mpBack = nullptr;
    cOptionButton* mpMute = nullptr;
    cOptionButton* mpLowCut = nullptr;
    cButtonMain* mpFlat = nullptr;
};

} // namespace touchdeck
