/*
 * Fills the sub-menu base with six buttons and turns each click into a request to open one page. A
 * click runs a slot here, which emits sigExitToPage with the page number; the page change itself
 * is left to whoever receives that signal.
 */
#include "SysOptions.h"

#include "FpConnect.h"
#include "menupages/PageIndex.h"
#include "widgets/ButtonMain.h"

#include <QGridLayout>

namespace touchdeck {

// Passing the passcode page as the ignored id keeps its button usable while others are disabled,
// so the passcode settings stay reachable.
cSysOptions::cSysOptions(QWidget* parent)
    : cSubMenuPage(parent, QStringLiteral("System Options"), PAGE_PASSCODE_SETTINGS)
{
    QGridLayout* grid = GridLayout();
    // The page id given here must match the one emitted by the connected slot. The lock slots look
    // buttons up by this id, so a mismatch would lock one page's button and open another page.
    cButtonMain* network = AddTarget(QStringLiteral("Network \nSettings"), PAGE_NETWORK);
    cButtonMain* reboot = AddTarget(QStringLiteral("System \nReboot"), PAGE_SYSTEM_REBOOT);
    cButtonMain* update = AddTarget(QStringLiteral("System \nUpdate"), PAGE_SYSTEM_UPDATE);
    cButtonMain* reset = AddTarget(QStringLiteral("Factory \nReset"), PAGE_FACTORY_RESET);
    cButtonMain* details = AddTarget(QStringLiteral("System \nDetails"), PAGE_SYSTEM_INFO);
    cButtonMain* passcode = AddTarget(QStringLiteral("Passcode \nSettings"), PAGE_PASSCODE_SETTINGS);
    grid->addWidget(network, 0, 0);
    grid->addWidget(reboot, 0, 1);
    grid->addWidget(update, 1, 0);
    grid->addWidget(reset, 1, 1);
    grid->addWidget(details, 2, 0);
    grid->addWidget(passcode, 2, 1);
    // One flag runs through all six connections and is checked once, so the printed line does not
    // tell which of them failed.
    bool ok = true;
    FpConnect(ok, network, &cButtonMain::clicked, this, &cSysOptions::sltExitToNetworkSettings);
    FpConnect(ok, reset, &cButtonMain::clicked, this, &cSysOptions::sltExitToFactoryReset);
    FpConnect(ok, update, &cButtonMain::clicked, this, &cSysOptions::sltExitToSystemUpdate);
    FpConnect(ok, reboot, &cButtonMain::clicked, this, &cSysOptions::sltExitToSystemReboot);
    FpConnect(ok, details, &cButtonMain::clicked, this, &cSysOptions::sltExitToSysInfo);
    FpConnect(ok, passcode, &cButtonMain::clicked, this, &cSysOptions::sltExitToPasscodeSettings);
    CheckConnections(ok, "Could not make sig/slot connect in System Options Page.");
}

void cSysOptions::sltExitToNetworkSettings()
{
    emit sigExitToPage(PAGE_NETWORK);
}

void cSysOptions::sltExitToFactoryReset()
{
    emit sigExitToPage(PAGE_FACTORY_RESET);
}

void cSysOptions::sltExitToSystemUpdate()
{
    emit sigExitToPage(PAGE_SYSTEM_UPDATE);
}

void cSysOptions::sltExitToSystemReboot()
{
    emit sigExitToPage(PAGE_SYSTEM_REBOOT);
}

void cSysOptions::sltExitToSysInfo()
{
    emit sigExitToPage(PAGE_SYSTEM_INFO);
}

void cSysOptions::sltExitToPasscodeSettings()
{
    emit sigExitToPage(PAGE_PASSCODE_SETTINGS);
}

} // namespace touchdeck
