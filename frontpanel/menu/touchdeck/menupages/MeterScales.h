#pragma once
// The "Meter Scales" page (page 10): the operator picks the meter displays'
// scale (EBU, AES, DIN, BBC, VU, EXTVU, NORDIC) and moves its yellow
// ("Middle") and red ("Upper") segment boundaries with the knob while a
// preview bar shows the scale; Save sends the choice to the application
// server (kTopicMeterScalesSelect), Back drops every unsaved boundary. A
// selection from the application server that did not come from a front
// panel becomes the saved one. The knob acts only while the page is shown;
// a press restores the default boundaries and the saved scale.
//
// Records passed to the slots are read during the call only; indexes and
// levels from them are range-checked before use. GUI thread only.

#include "pages/PageBase.h"

#include "JsonParseHwmMessages.h"
#include "ScaleInfo.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class TextSlider;
class cButtonMain;
class cJsonPublishAppSettings;
class cJsonPublishFpAppSettings;
class cLabelMenu;
class cZmqQtPublisher;

namespace touchdeck {

class AreaScalesMeter;

class cMeterScales : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kEditYellow = 0;
    static constexpr int kEditRed = 1;

    explicit cMeterScales(QWidget* parent = nullptr);
    ~cMeterScales() override;

    // The page's settings writer on this publisher ("TouchdeckPub.ipc"); the
    // page sends nothing through it.
    void InitPublisher(cZmqQtPublisher* pPublisher);

    int SavedScale() const { return miSavedScale; }
    int PreviewScale() const { return miPreviewScale; }
    int Red() const { return miRed; }
    int Yellow() const { return miYellow; }
    int SavedRed() const { return miSavedRed; }
    int SavedYellow() const { return miSavedYellow; }
    int Editing() const { return miEditing; }
    int16_t DemoLevel() const { return miDemo; }
    const QString& SavedName() const { return msSavedName; }
    AreaScalesMeter* Preview() const { return mpPreview; }
    TextSlider* ScalePicker() const { return mpScalePicker; }
    TextSlider* BoundaryPicker() const { return mpBoundaryPicker; }
    QLabel* FloatLabel() const { return mpFloat; }
    QLabel* BarLabel() const { return mpBar; }
    QLabel* BoundaryLabel() const { return mpBoundaryValue; }
    cButtonMain* BackButton() const { return mpBack; }
    cButtonMain* SaveButton() const { return mpSave; }

    // The ballistics texts of a scale (0..6; "Undefined" otherwise).
    static QString FloatBallistics(int scale);
    static QString BarBallistics(int scale);

signals:
    // Declared for the shell; never emitted.
    void sigMinimizeApp();

public slots:
    void sltSetMeterScale(ScaleInfo_t* pScale);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void sltCancelExit();
    void sltTextSliderChange(int index, QString text);
    void sltSaveAndSetScale();
    void sltColorBoundaryChange(int index, QString text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildWidgets();
    void RefreshBoundaryLabel();
    void ShowPreviewScale(int index);

    int miSavedScale = 1;
    int miPreviewScale = 1;
    // The saved boundaries start as AES's defaults.
    int miSavedRed = -20;
    int miSavedYellow = -30;
    int miRed = -20;
    int miYellow = -30;
    int miGreen = 0;
    float mfMinimum = 0.0F;
    float mfMaximum = 0.0F;
    int miEditing = kEditRed;
    int16_t miDemo = 0;
    QString msSavedName;
    cLabelMenu* mpTitle = nullptr;
    cButtonMain* mpBack = nullptr;
    cButtonMain* mpSave = nullptr;
    TextSlider* mpScalePicker = nullptr;
    TextSlider* mpBoundaryPicker = nullptr;
    QLabel* mpFloat = nullptr;
    QLabel* mpBar = nullptr;
    QLabel* mpBoundaryValue = nullptr;
    AreaScalesMeter* mpPreview = nullptr;
    std::unique_ptr<cJsonPublishAppSettings> mpScalePub;
    cJsonPublishFpAppSettings* mpSettings = nullptr;
};

} // namespace touchdeck
