/*
 * Fills the sub-menu base with five buttons in a grid and forwards each click as sigExitToPage
 * with a page number. Two further slots emit page numbers that have no button here.
 */
#include "UnitSettings.h"

#include "FpConnect.h"
#include "menupages/PageIndex.h"
#include "widgets/ButtonMain.h"

#include <QGridLayout>

namespace touchdeck {

// No ignored id is passed, so the default -1 applies and the lock can disable each of the five
// buttons.
cUnitSettings::cUnitSettings(QWidget* parent)
    : cSubMenuPage(parent, QStringLiteral("Unit Settings"))
{
    QGridLayout* grid = GridLayout();
    cButtonMain* speakers = AddTarget(QStringLiteral("Speaker \nOptions"), PAGE_SPEAKER_OPTIONS);
    cButtonMain* scales = AddTarget(QStringLiteral("Meter \nScales"), PAGE_METER_SCALES);
    cButtonMain* unit = AddTarget(QStringLiteral("Unit \nConfig"), PAGE_UNIT_CONFIG);
    cButtonMain* phase = AddTarget(QStringLiteral("Phase \nConfig"), PAGE_PHASE_CONFIG);
    cButtonMain* analog = AddTarget(QStringLiteral("Analog \nConfig"), PAGE_ANALOG_CONFIG);
    // Buttons occupy columns 1 and 2, leaving column 0 without widgets. With five buttons, the
    // cell at row 2, column 2 stays empty.
    grid->addWidget(speakers, 0, 1);
    grid->addWidget(scales, 0, 2);
    grid->addWidget(unit, 1, 1);
    grid->addWidget(phase, 1, 2);
    grid->addWidget(analog, 2, 1);
    bool ok = true;
    FpConnect(ok, speakers, &cButtonMain::clicked, this, &cUnitSettings::sltSwitchSpeakers);
    FpConnect(ok, unit, &cButtonMain::clicked, this, &cUnitSettings::sltExitToLcdSettings);
    FpConnect(ok, phase, &cButtonMain::clicked, this, &cUnitSettings::sltExitToPhaseConfig);
    FpConnect(ok, analog, &cButtonMain::clicked, this, &cUnitSettings::sltExitToOutputConfig);
    FpConnect(ok, scales, &cButtonMain::clicked, this, &cUnitSettings::sltExitToMeterScales);
    CheckConnections(ok, "Could not make sig/slot connect in Unit  Settings Page.");
}

void cUnitSettings::sltSwitchSpeakers()
{
    emit sigExitToPage(PAGE_SPEAKER_OPTIONS);
}

// Not connected in the constructor, so it runs only when called or connected from elsewhere.
void cUnitSettings::sltSwitchSpeakerSettings()
{
    emit sigExitToPage(PAGE_SPEAKER_SETTINGS);
}

void cUnitSettings::sltExitToMeterScales()
{
    emit sigExitToPage(PAGE_METER_SCALES);
}

// Despite its name it opens the unit configuration page, the target of the "Unit Config" button.
void cUnitSettings::sltExitToLcdSettings()
{
    emit sigExitToPage(PAGE_UNIT_CONFIG);
}

void cUnitSettings::sltExitToPhaseConfig()
{
    emit sigExitToPage(PAGE_PHASE_CONFIG);
}

void cUnitSettings::sltExitToHDMISettings()
{
    emit sigExitToPage(PAGE_HDMI_SETTINGS);
}

// Opens the analog configuration page; the button is registered under that same id.
void cUnitSettings::sltExitToOutputConfig()
{
    emit sigExitToPage(PAGE_ANALOG_CONFIG);
}

} // namespace touchdeck
