#pragma once
// Page 3 of the Dolby meter program: Dolby metadata as a list of lines, the
// twelve loudness readouts and, for a Dolby ED2 stream, the beds and objects
// of the current presentation. Its live duties here are the controls it adds
// to the Dolby display: the "Atmos 3D" / "Show Video" button, the
// visualiser's view (right-bottom press), the program selection of the meter
// page (short left-bottom press), and the reaction to a Dolby zoom pair and
// to leaving the Dolby programs. GUI thread only.

#include "DolbyLoudnessRecord.h"
#include "DolbyMetaDataRecord.h"

#include "DolbyDecoderSettings.h"
#include "DolbyPresentation.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseWebRecall.h"
#include "pages/PageBase.h"

#include <QList>
#include <QString>

#include <cstdint>

class QTabWidget;
class cButtonMain;
class cDolbyLoudnessData;
class cDolbyMetaData;
class cDolbyPresentation;
class cJsonPublishFpAppSettings;
class cLabelMenu;
class cZmqQtPublisher;

class cPageDolbyMetaData : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kTopView = 1;
    static constexpr int kFrontView = 0;

    explicit cPageDolbyMetaData(QWidget* parent = nullptr);

    // The program's publisher; a null one stops the program.
    void InitPeerPublisher(cZmqQtPublisher* publisher);
    void SetDualMode(bool dual) { mbDualMode = dual; }

    // "Top View" for 1, "Front View" for 0.
    static const char* ViewName(int view);

    bool IsVideoShown() const { return mbVideoShown; }
    int CurrentView() const { return miCurrentView; }
    int ConfiguredView() const { return miConfiguredView; }
    cButtonMain* AtmosButton() const { return mpAtmosButton; }
    cButtonMain* BackButton() const { return mpBackButton; }
    QTabWidget* Tabs() const { return mpTabs; }
    cDolbyMetaData* MetaDataTab() const { return mpMetaData; }
    cDolbyLoudnessData* LoudnessTab() const { return mpLoudness; }
    cDolbyPresentation* PresentationTab() const { return mpPresentation; }
    bool IsPresentationTabRemoved() const { return mbPresentationTabRemoved; }

signals:
    void sigChangedPresentationProgram();

public slots:
    void sltSetDolbyMetaData(QList<QString>* lines);
    void sltRightBottomRotEncEvt(RotaryEncEvent_t* event);
    void sltSetDolbyData(DolbyMetaData_s* record);
    void sltSetDolbyLoudnessData(dlb_pwk_m_loud_meter_callback_data* meter);
    void sltDolbyZoomPair(uint32_t pair);
    void sltSetDolbyED2Data(dlb_pwk_pa_status* status);
    void sltSetDolbyDecoderMode(DolbyDecoderSettings_s* settings);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* event);
    void sltWebRecalledPreset(const PresetRecall_s* recall);
    void sltExitingDolby();
    void sltCancelExit();
    void sltShowHideVideo();
    void sltExitToMainMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The title takes the size the buttons leave it.
    void resizeEvent(QResizeEvent* event) override;

private:
    void PublishSwitchVideo(bool show);
    void PublishView(int view);
    // Applies a video-shown value: the button text follows it and, when it
    // changes, "FpSwitchVideo" says so.
    void SetDolbyGridButton(bool videoShown);

    cLabelMenu* mpTitle = nullptr;
    cButtonMain* mpAtmosButton = nullptr;
    cButtonMain* mpBackButton = nullptr;
    QTabWidget* mpTabs = nullptr;
    cDolbyMetaData* mpMetaData = nullptr;
    cDolbyLoudnessData* mpLoudness = nullptr;
    cDolbyPresentation* mpPresentation = nullptr;
    int miPresentationTabIndex = 0;
    QString mPresentationTabText;

    bool mbVideoShown = true;
    bool mbAtmosDecode = false;
    int miConfiguredView = kTopView;
    int miCurrentView = kTopView;
    bool mbKnobHeld = false;
    bool mbPresentationTabRemoved = true;
    bool mbHidden = true;
    QString mStreamText;
    bool mbDualMode = false;
    cJsonPublishFpAppSettings* mpPeerPublisher = nullptr;
};
