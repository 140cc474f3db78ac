/*
 * Edits three linked settings, HDMI output, EDID use and pixel format, in working fields apart
 * from the stored record mStored. Each switch change goes through ApplyDependencies, which forces
 * the combination into an allowed one and updates the widgets. Save turns the fields into a new
 * stored record and sends it; Cancel loads the fields from the stored record again. Incoming unit
 * settings replace the stored values and the edits together.
 */
#include "PageHDMISettings.h"

#include "FpConnect.h"

#include "SettingsPageParts.h"
#include "PageIndex.h"

#include "FieldText.h"
#include "SwitchButton.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstring>

namespace touchdeck {

namespace {

// The position is the picker index, and entry 0 doubles as the fallback for unknown text.
constexpr const char* kPixelFormatTexts[cPageHDMISettings::kPixelFormats] = {"RGB", "YCbCr444", "YCbCr422"};

SwitchButton* OnSwitch(QWidget* parent)
{
    auto* toggle = new SwitchButton(parent, 1, QRect(120, 140, 150, 42));
    toggle->SetValue(true);
    return toggle;
}

} // namespace

cPageHDMISettings::cPageHDMISettings(QWidget* parent)
    : cPageBase(parent)
{
    const SettingsColumn_s parts = BuildSettingsColumn(this, QStringLiteral("HDMI Settings"));
    mpBack = HeaderButton(this, QStringLiteral("Back"));
    mpBack->setFixedWidth(140);
    parts.header->addWidget(mpBack);
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("HDMI \nDisplay"), 40, 16), 2, 0);
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("Use EDID"), 40, 16), 3, 0);
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("Pixel \nFormat"), 40, 16), 4, 0);
    mpHdmi = OnSwitch(this);
    mpEdid = OnSwitch(this);
    parts.grid->addWidget(mpHdmi, 2, 1, 1, 2);
    parts.grid->addWidget(mpEdid, 3, 1, 1, 2);
    QMap<int, QString> formats;
    for (int i = 0; i < kPixelFormats; ++i)
        formats.insert(i, QString::fromLatin1(kPixelFormatTexts[i]));
    mpFormat = MakePicker(this, QSize(198, 40), formats, "PinkRedSquare", "GreenWhiteYellowSq");
    parts.grid->addWidget(mpFormat, 4, 1, 1, 2);
    mpSave = HeaderButton(this, QStringLiteral("Save and Exit"));
    parts.grid->addWidget(mpSave, 5, 0, 1, 3);
    parts.column->addStretch();
    bool ok = true;
    // Connected after OnSwitch has set its initial value, so building the page runs none of these
    // slots.
    FpConnect(ok, mpHdmi, &SwitchButton::valueChanged, this, &cPageHDMISettings::sltHDMIDisplayValueChanged);
    FpConnect(ok, mpEdid, &SwitchButton::valueChanged, this, &cPageHDMISettings::sltEdidValueChanged);
    FpConnect(ok, mpFormat, &TextSlider::sigButtonClicked, this, &cPageHDMISettings::sltPixelFormatSliderChange);
    FpConnect(ok, mpSave, &cButtonMain::clicked, this, &cPageHDMISettings::sltSaveExit);
    FpConnect(ok, mpBack, &cButtonMain::clicked, this, &cPageHDMISettings::sltCancelExit);
    if (!ok)
        FpZevError("Sig/slot connections in Page HDMI Settings.");
}

int cPageHDMISettings::PixelFormatIndex(const QString& text)
{
    for (int i = 0; i < kPixelFormats; ++i)
        if (text == QLatin1String(kPixelFormatTexts[i]))
            return i;
    // Text that matches no entry exactly, case included, counts as "RGB".
    return 0;
}

void cPageHDMISettings::ApplyDependencies()
{
    if (mbHdmi) {
        mpEdid->SetEnabled(true);
    } else {
        // Turning HDMI off discards the dependent choices. With EDID off and format 2 selected,
        // switching HDMI off and on again leaves format 0, not 2.
        mbEdid = false;
        mpEdid->SetEnabled(false);
        miFormat = 0;
        mpFormat->setEnabled(false);
    }
    mpEdid->SetValue(mbEdid);
    // With EDID in use the picker is locked but miFormat keeps its value, so the earlier choice is
    // there again when EDID is switched off.
    if (mbEdid)
        mpFormat->setEnabled(false);
    else if (mbHdmi)
        mpFormat->setEnabled(true);
    (void)mpFormat->SetIndexValue(miFormat);
}

void cPageHDMISettings::TakeStored()
{
    // All three fields are loaded before a widget is touched, so a slot run by SetValue would find
    // the new values.
    mbHdmi = mStored.HdmiDisplay != 0;
    mbEdid = mStored.UseEdid != 0;
    miFormat = PixelFormatIndex(QString::fromStdString(FieldText(mStored.PixelFormat)));
    mpHdmi->SetValue(mbHdmi);
    mpEdid->SetValue(mbEdid);
    ApplyDependencies();
}

void cPageHDMISettings::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint)
{
    if (pUnitSettings == nullptr || pUnitSettings->OriginFromFp != 0)
        return;
    mStored.HdmiDisplay = pUnitSettings->HdmiDisplay;
    mStored.UseEdid = pUnitSettings->UseEdid;
    // The whole field is copied and its last byte then set to zero, so a text that fills it
    // without a terminator is cut by one character.
    std::memcpy(mStored.PixelFormat, pUnitSettings->PixelFormat, kPixelFormatSize);
    mStored.PixelFormat[kPixelFormatSize - 1] = '\0';
    TakeStored();
}

void cPageHDMISettings::sltHDMIDisplayValueChanged(bool bOn)
{
    mbHdmi = bOn;
    ApplyDependencies();
}

void cPageHDMISettings::sltEdidValueChanged(bool bOn)
{
    mbEdid = bOn;
    ApplyDependencies();
}

void cPageHDMISettings::sltPixelFormatSliderChange(int index, QString)
{
    // Keeps miFormat a valid index, which sltSaveExit relies on when it reads kPixelFormatTexts.
    if (index >= 0 && index < kPixelFormats)
        miFormat = index;
}

void cPageHDMISettings::sltSaveExit()
{
    // Starting from a zeroed record leaves the last byte of PixelFormat at zero, which strncpy
    // with size - 1 would not write itself.
    mStored = UnitSettings_s{};
    mStored.HdmiDisplay = mbHdmi ? 1 : 0;
    mStored.UseEdid = mbEdid ? 1 : 0;
    std::strncpy(mStored.PixelFormat, kPixelFormatTexts[miFormat], kPixelFormatSize - 1);
    mStored.Save = 1;
    // The signal carries a plain pointer, so receivers get a local copy and cannot alter mStored.
    // The copy ends with this function and must not be kept.
    UnitSettings_s sent = mStored;
    emit sigSetUnitSettings(&sent, PAGE_HDMI_SETTINGS);
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

void cPageHDMISettings::sltCancelExit()
{
    // Goes back to the last record received or saved, so the page shows those values when opened
    // again.
    TakeStored();
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

} // namespace touchdeck
