#pragma once
// The "HDMI Settings" page (page PAGE_HDMI_SETTINGS): the HDMI display
// output on or off, whether it follows the display's EDID, and otherwise
// its pixel format ("RGB", "YCbCr444", "YCbCr422"). With the output off,
// EDID is off and the format is "RGB"; with EDID on the format is not
// chosen here. "Save and Exit" hands the state page a UnitSettings_s with
// PAGE_HDMI_SETTINGS (it sends "FpUnitSettings"); "Back" sends nothing.
// Settings echoed from the front panel (OriginFromFp) are ignored. Records
// passed to the slots are read during the call only. GUI thread only.

#include "pages/PageBase.h"

#include "UnitRecords.h"

#include <QString>

class SwitchButton;
class TextSlider;
class cButtonMain;

namespace touchdeck {

class cPageHDMISettings : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kPixelFormats = 3;

    explicit cPageHDMISettings(QWidget* parent = nullptr);

    // The format's table index; 0 for any other text.
    static int PixelFormatIndex(const QString& text);

    SwitchButton* HdmiSwitch() const { return mpHdmi; }
    SwitchButton* EdidSwitch() const { return mpEdid; }
    TextSlider* FormatPicker() const { return mpFormat; }
    cButtonMain* SaveButton() const { return mpSave; }
    cButtonMain* BackButton() const { return mpBack; }

signals:
    void sigSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);

public slots:
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);

private slots:
    void sltHDMIDisplayValueChanged(bool bOn);
    void sltEdidValueChanged(bool bOn);
    void sltPixelFormatSliderChange(int index, QString text);
    void sltSaveExit();
    void sltCancelExit();

private:
    void ApplyDependencies();
    void TakeStored();

    UnitSettings_s mStored{};
    bool mbHdmi = false;
    bool mbEdid = false;
    int miFormat = 0;
    SwitchButton* mpHdmi = nullptr;
    SwitchButton* mpEdid = nullptr;
    TextSlider* mpFormat = nullptr;
    cButtonMain* mpSave = nullptr;
    cButtonMain* mpBack = nullptr;
};

} // namespace touchdeck
