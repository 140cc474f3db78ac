#pragma once
// What the two speaker pages share: the speaker mute modes (option 1
// "Never Mute" AlwaysOn 1, 2 "Mute with Headphone Insertion" 0, 3 "Always
// Mute" 2), the ready flag (cleared while incoming values are applied, so
// nothing is sent back) and the save flag (set only while leaving by
// "Back"), and the sending: every change emits a fresh ToneControl_s built
// from the page's working values, with OriginFromFp 1 and Save from the
// save flag, with the page's index to the state page. The record lives
// only during the emission. GUI thread only.

#include "pages/PageBase.h"
#include "PageIndex.h"

#include "UnitRecords.h"

#include <QString>

class cOptionButton;

namespace touchdeck {

class cSpeakerPageBase : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kMuteModes = 3;

    cSpeakerPageBase(QWidget* parent, PageIndex_e page);

    // The option (1..3) of a mute text, 0 for any other text.
    static int MuteOptionOfText(const char* text);
    static int AlwaysOnOfOption(int option);
    static const char* MuteTextOfOption(int option);

    int MuteMode() const { return miMuteMode; }
    const QString& MuteText() const { return msMuteText; }

signals:
    void sigSetToneInfoData(ToneControl_s* pTone, touchdeck::PageIndex_e ePage);

protected:
    // The page's part of the record (the base fills the mute fields, the
    // origin and Save).
    virtual void FillRecord(ToneControl_s& tone) const = 0;
    // Emits the record when the values are ready.
    void Send();
    // Mute option chosen by the operator: 1..3 follow the table, any other
    // number leaves the mode with an empty text.
    void ChooseMuteOption(int option);
    // Incoming mute text: the mode and the option buttons follow the table;
    // the text is cleared when it is none of the three.
    void TakeMuteText(const char* text, cOptionButton* options);
    // "Back": sends with Save 1, then back to the Unit Settings page.
    void LeaveSaving();

    bool mbReady = true;
    bool mbSave = false;
    int miAlwaysOn = 0;

private:
    PageIndex_e mePage;
    int miMuteMode = 0;
    QString msMuteText;
};

} // namespace touchdeck
