#pragma once
// The "Unit Config" page (page PAGE_UNIT_CONFIG): LCD brightness (0 to 100
// in steps of 20), the source knob's function and the AES input
// termination. Every change goes to the state page as a UnitSettings_s with
// PAGE_UNIT_CONFIG (it sends "FpUnitSettings"): a brightness move at once
// as a preview (Save 0), "Save && Exit" with Save 1, "Cancel && Exit" the
// stored values again (Save 0, taking back a previewed brightness). The
// OSD and mute-retention values have no picker here: they go back as they
// came. Incoming brightness above 100 is refused; settings echoed from the
// front panel (OriginFromFp) are ignored. Records passed to the slots are
// read during the call only. GUI thread only.

#include "pages/PageBase.h"

#include "UnitRecords.h"

#include <QMap>
#include <QString>

class SwitchButton;
class TextSlider;
class cButtonMain;

namespace touchdeck {

class cPageUnitConfig : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kBrightnessStep = 20;
    static constexpr int kKnobModes = 4;
    static constexpr int kOsdModes = 4;

    explicit cPageUnitConfig(QWidget* parent = nullptr);

    TextSlider* BrightnessPicker() const { return mpBrightness; }
    TextSlider* KnobPicker() const { return mpKnob; }
    SwitchButton* AesSwitch() const { return mpAes; }
    SwitchButton* EightMetersSwitch() const { return mpEightMeters; }
    cButtonMain* SaveButton() const { return mpSave; }
    cButtonMain* CancelButton() const { return mpCancel; }

signals:
    void sigSetNumMeters(int iMeters);
    void sigSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);

public slots:
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);
    void sltSetEightMeters(bool bOn);

private slots:
    void sltBrightnessSliderChange(int index, QString text);
    void sltSourceSelectChange(int index, QString text);
    void sltAesTermination(bool bOn);
    void sltSaveExit();
    void sltCancelExit();

private:
    void BuildPickerTables();
    void BuildLayout();
    UnitSettings_s Working(uint8_t save) const;
    void EmitWorking(uint8_t save);
    void ShowWorking();

    UnitSettings_s mStored{};
    int miBrightness = 50 / kBrightnessStep;
    int miMuteRetention = 0;
    int miKnob = 0;
    bool mbAes = true;
    bool mbEightMeters = false;
    bool mbLastEightMeters = false;
    int miOsd = 0;
    QMap<int, QString> mBrightnessTexts;
    QMap<int, QString> mKnobTexts;
    TextSlider* mpBrightness = nullptr;
    TextSlider* mpKnob = nullptr;
    SwitchButton* mpAes = nullptr;
    SwitchButton* mpEightMeters = nullptr;
    cButtonMain* mpSave = nullptr;
    cButtonMain* mpCancel = nullptr;
};

} // namespace touchdeck
