#pragma once
// The live Dolby metadata page (the page the program starts on): the codec
// in its title, the display lines of the last accepted metadata message, and
// the "Exit Dolby" button. For every accepted message it republishes the
// stream name ("ParamSourceName", not for PCM) and the decoder status record
// ("DolbyDecoderStatus", raw) on the program's peer publisher. Records and
// lists handed to its slots are copied. GUI thread only.

#include "pages/PageBase.h"

#include <QList>
#include <QString>

#include <memory>

class QPushButton;
class cJsonPublishFpAppSettings;
class cLabelMenu;
class cZmqQtPublisher;
struct DecoderStatus_t;
struct DolbyDecoderSettings_s;
struct PresetRecall_s;
struct RotaryEncEvent_t;

namespace metaview {

class cDolbyMetaData;

class cPageDolbyMetaData : public cPageBase
{
    Q_OBJECT

public:
    explicit cPageDolbyMetaData(QWidget* parent = nullptr);
    ~cPageDolbyMetaData() override;

    // The peer publisher on the program's bound socket; required before
    // any message arrives (a null publisher stops the program).
    void InitPeerPublisher(cZmqQtPublisher* publisher);

    cLabelMenu* Title() const { return mpTitle; }
    QPushButton* ExitButton() const { return mpExit; }
    cDolbyMetaData* List() const { return mpList; }
    const QString& StreamType() const { return msStreamType; }
    int CurrentProgram() const { return miCurrentProgram; }
    int ProgramCount() const { return miProgramCount; }
    bool TopView() const { return mbTopView; }
    bool VideoShown() const { return mbVideo; }

signals:
    void sigChangedPresentationProgram();

public slots:
    void sltSetDolbyStreamType(const char* pStreamType);
    void sltSetDolbyMetaData(QList<QString>* pLines);
    void sltDolbyVideoLines(const char* pLines);
    void sltDolbyDDEPrograms(int current, int total);
    void sltKespSDobytatus(DecoderStatus_t* pStatus);
    void sltCancelExit();
    void sltWebRecalledPreset(const PresetRecall_s* pRecall);
    // Slots the Dolby meter program's variant of this page connects; here
    // they keep the view and video state of the decoder settings and knobs.
    void sltSetDolbyDecoderMode(DolbyDecoderSettings_s* pSettings);
    void sltRightBottomRotEncEvt(RotaryEncEvent_t* pEvent);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pEvent);
    void sltExitingDolby();
    void sltShowHideVideo();

private:
    cJsonPublishFpAppSettings* Publisher() const;
    // Sets the title in the menu title font, or smaller where the text
    // would not fit between the box's edges.
    void ShowTitle(const QString& text);

    cLabelMenu* mpTitle = nullptr;
    int miTitlePixels = 0; // the menu title's own size, before any fitting
    QPushButton* mpExit = nullptr;
    cDolbyMetaData* mpList = nullptr;
    std::unique_ptr<cJsonPublishFpAppSettings> mpPeer;
    QString msStreamType;
    int miCurrentProgram = 0;
    int miProgramCount = 0;
    bool mbTopView = true;     // the view the knob toggles
    bool mbSettingsTop = true; // the view of the decoder settings
    bool mbAtmosDecode = false;
    bool mbVideo = true;
    bool mbTurnPending = false;
};

} // namespace metaview
