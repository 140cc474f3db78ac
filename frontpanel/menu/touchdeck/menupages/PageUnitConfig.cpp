/*
 * Edits a working copy of the unit settings, held in members, beside mStored, the record that a
 * cancel returns to. Received settings refresh both. A brightness change is sent at once with Save
 * 0 so that it can be seen, while the switches and the knob choice only alter the members until a
 * record is next sent. Save stores the working copy and sends it with Save 1; Cancel reloads the
 * members from mStored and sends them with Save 0. Both then leave for PAGE_UNIT_SETTINGS.
 */
#include "PageUnitConfig.h"

#include "FpConnect.h"

#include "SettingsPageParts.h"
#include "PageIndex.h"

#include "SwitchButton.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace touchdeck {

namespace {

constexpr int kMaxBrightness = 100;

// The size before each insert is the next free key, so the texts get keys 0, 1, 2 and so on in the
// order given.
QMap<int, QString> Texts(std::initializer_list<const char*> texts)
{
    QMap<int, QString> map;
    for (const char* text : texts)
        map.insert(map.size(), QString::fromLatin1(text));
    return map;
}

} // namespace

cPageUnitConfig::cPageUnitConfig(QWidget* parent)
    : cPageBase(parent)
{
    BuildPickerTables();
    BuildLayout();
    // Until settings arrive, a cancel takes back to the starting values
    // (never to an all-zero record: brightness 0 would darken the panel).
    mStored = Working(0);
    bool ok = true;
    FpConnect(ok, mpBrightness, &TextSlider::sigButtonClicked, this, &cPageUnitConfig::sltBrightnessSliderChange);
    FpConnect(ok, mpKnob, &TextSlider::sigButtonClicked, this, &cPageUnitConfig::sltSourceSelectChange);
    FpConnect(ok, mpAes, &SwitchButton::valueChanged, this, &cPageUnitConfig::sltAesTermination);
    FpConnect(ok, mpSave, &cButtonMain::clicked, this, &cPageUnitConfig::sltSaveExit);
    FpConnect(ok, mpCancel, &cButtonMain::clicked, this, &cPageUnitConfig::sltCancelExit);
    FpConnect(ok, mpEightMeters, &SwitchButton::valueChanged, this, &cPageUnitConfig::sltSetEightMeters);
    if (!ok)
        FpZevError("Sig/slot connections in Page App Settings.");
}

// Brightness is kept as a table index, not a percentage; with a step of 10, say, index 7 would
// read "70". The position of a knob text is the value sent as RotarySourceSelect, so reordering
// the texts changes their meaning.
void cPageUnitConfig::BuildPickerTables()
{
    for (int i = 0; i <= kMaxBrightness / kBrightnessStep; ++i)
        mBrightnessTexts.insert(i, QString::number(i * kBrightnessStep));
    mKnobTexts = Texts({"Source Select", "All Presets", "Preset\nFavorites", "No Operation"});
}

void cPageUnitConfig::BuildLayout()
{
    const SettingsColumn_s parts = BuildSettingsColumn(this, QStringLiteral("Unit Config"));
    mpCancel = HeaderButton(this, QStringLiteral("Cancel && Exit"), "PinkRed", 12);
    mpSave = HeaderButton(this, QStringLiteral("Save && Exit"), nullptr, 12);
    parts.header->addWidget(mpCancel);
    parts.header->addWidget(mpSave);
    auto picker = [this](const QMap<int, QString>& texts) {
        return MakePicker(this, QSize(190, 40), texts, "PinkRedSquare", "GreenWhiteYellowSq", 10);
    };
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("Brightness"), 40, 16, false), 2, 0);
    mpBrightness = picker(mBrightnessTexts);
    parts.grid->addWidget(mpBrightness, 2, 1, 1, 2);
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("AES\nTermination"), 40, 16), 3, 0);
    mpAes = new SwitchButton(this, 1, QRect(120, 140, 150, 42));
    mpAes->SetValue(true);
    parts.grid->addWidget(mpAes, 3, 1, 1, 2);
    cLabelStyled* eightCaption = SkyCaption(this, QStringLiteral("8 Meters\n Mode"), 40, 16);
    parts.grid->addWidget(eightCaption, 4, 0);
    // Has the same rectangle as the AES switch because the grid places both; the position given
    // here does not last.
    mpEightMeters = new SwitchButton(this, 1, QRect(120, 140, 150, 42));
    parts.grid->addWidget(mpEightMeters, 4, 1, 1, 2);
    // Caption and switch are hidden together. The value behind them is still received and sent.
    eightCaption->hide();
    mpEightMeters->hide();
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("Source Knob\nSelection"), 40, 16), 5, 0);
    mpKnob = picker(mKnobTexts);
    parts.grid->addWidget(mpKnob, 5, 1, 1, 2);
    parts.column->addStretch();
    (void)mpBrightness->SetIndexValue(miBrightness);
}

// Builds a full record from the members, turning the brightness index back into a percentage.
// miMuteRetention is inverted: 0 means the mutes are retained and becomes RetainUserMutes 1. No
// widget here edits it or miOsd; they are carried along so that sending does not reset them.
UnitSettings_s cPageUnitConfig::Working(uint8_t save) const
{
    UnitSettings_s s{};
    s.Brightness = miBrightness * kBrightnessStep;
    s.RetainUserMutes = miMuteRetention == 0 ? 1 : 0;
    s.AesTermination = mbAes ? 1 : 0;
    s.EightMetersMode = mbEightMeters ? 1 : 0;
    s.OSDVideoInfo = miOsd;
    s.RotarySourceSelect = miKnob;
    s.Save = save;
    return s;
}

void cPageUnitConfig::EmitWorking(uint8_t save)
{
    // The signal carries the address of this local, which is gone after the emit. Receivers must
    // read it during the call, so a queued connection would not work.
    UnitSettings_s sent = Working(save);
    emit sigSetUnitSettings(&sent, PAGE_UNIT_CONFIG);
}

void cPageUnitConfig::ShowWorking()
{
    (void)mpBrightness->SetIndexValue(miBrightness);
    (void)mpKnob->SetIndexValue(miKnob);
    mpAes->SetValue(mbAes);
    mpEightMeters->SetValue(mbEightMeters);
}

void cPageUnitConfig::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint)
{
    if (pUnitSettings == nullptr)
        return;
    // The cast turns a negative value into a huge one, -1 into 4294967295, so one comparison
    // refuses both ends. The whole record is dropped before any member changes.
    if (static_cast<uint32_t>(pUnitSettings->Brightness) > kMaxBrightness) {
        // The settings come from the application server.
        FP_CONSOLE_LIMITED(FpZevError, "Error : Brightness Value is Invalid.");
        return;
    }
    // A record with this flag set must not overwrite the working values or the state a cancel
    // returns to.
    if (pUnitSettings->OriginFromFp != 0)
        return;
    mStored.Brightness = pUnitSettings->Brightness;
    miBrightness = pUnitSettings->Brightness / kBrightnessStep;
    miMuteRetention = pUnitSettings->RetainUserMutes != 0 ? 0 : 1;
    mbAes = pUnitSettings->AesTermination != 0;
    mbEightMeters = pUnitSettings->EightMetersMode != 0;
    mbLastEightMeters = mbEightMeters;
    // Values that pick a table entry are taken only inside the table.
    if (pUnitSettings->OSDVideoInfo >= 0 && pUnitSettings->OSDVideoInfo < kOsdModes)
        miOsd = pUnitSettings->OSDVideoInfo;
    if (pUnitSettings->RotarySourceSelect >= 0 && pUnitSettings->RotarySourceSelect < kKnobModes)
        miKnob = pUnitSettings->RotarySourceSelect;
    ShowWorking();
    // The OSD and knob values are stored from the checked members, not from the record, so a
    // cancel cannot bring back an index outside its table.
    mStored.RetainUserMutes = pUnitSettings->RetainUserMutes != 0 ? 1 : 0;
    mStored.AesTermination = mbAes ? 1 : 0;
    mStored.EightMetersMode = mbEightMeters ? 1 : 0;
    mStored.OSDVideoInfo = miOsd;
    mStored.RotarySourceSelect = miKnob;
}

void cPageUnitConfig::sltSetEightMeters(bool bOn)
{
    mbEightMeters = bOn;
}

void cPageUnitConfig::sltBrightnessSliderChange(int index, QString)
{
    if (index < 0 || index > kMaxBrightness / kBrightnessStep)
        return;
    // The record sent is complete, so switch and knob choices not yet saved travel with the new
    // brightness.
    miBrightness = index;
    EmitWorking(0);
}

void cPageUnitConfig::sltSourceSelectChange(int index, QString)
{
    if (index >= 0 && index < kKnobModes)
        miKnob = index;
}

void cPageUnitConfig::sltAesTermination(bool bOn)
{
    mbAes = bOn;
}

void cPageUnitConfig::sltSaveExit()
{
    // The saved values become the new point of return, so a later cancel does not undo them.
    mStored = Working(1);
    EmitWorking(1);
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

void cPageUnitConfig::sltCancelExit()
{
    if (mbEightMeters != mbLastEightMeters) {
        mbLastEightMeters = mbEightMeters;
        emit sigSetNumMeters(mbEightMeters ? 8 : 16);
    }
    // Integer division picks the entry at or below the stored brightness: with a step of 10, 75
    // would give index 7 and be sent as 70.
    miBrightness = mStored.Brightness / kBrightnessStep;
    miMuteRetention = mStored.RetainUserMutes != 0 ? 0 : 1;
    mbAes = mStored.AesTermination != 0;
    miOsd = mStored.OSDVideoInfo;
    miKnob = mStored.RotarySourceSelect;
    ShowWorking();
    // Needed because brightness changes were already sent while editing; restoring only the
    // widgets would leave the last tried value in force.
    EmitWorking(0);
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

} // namespace touchdeck
