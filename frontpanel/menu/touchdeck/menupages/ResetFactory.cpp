/*
 * Supplies the texts of a confirmation page and what follows its "Yes": the page goes into its
 * waiting state, then the reset command is published, or an error is logged when there is no
 * command publisher.
 */
#include "ResetFactory.h"

#include "JsonPublishSysCommands.h"
#include "FpConsole.h"

namespace touchdeck {

namespace {

const cConfirmPage::Texts_s kTexts = {
    "Factory Reset",
    "<span style='font-size:18pt; font-weight:600; color:#FF0000;'>Set system to factory <br> default settings ?</span>"
    "<br>Note: Resetting will delete all information stored in the system, create a factory Database, set default "
    "network configuration, and automatically reboot the system.",
    "<span style='font-size:18pt; font-weight:600; color:#aa0000;'>Please wait... <br> Setting system to factory "
    "default.</span><br><br> <span style='font-size:22pt; font-weight:600; color:#00aaaa;'> The system will reboot "
    "now.</span>",
    80,
    "Could not make sig/slot connect in Factory Reset Page.",
};

} // namespace

cResetFactory::cResetFactory(QWidget* parent)
    : cConfirmPage(parent, kTexts)
{
}

void cResetFactory::slotFactoryReset()
{
    // Waiting is entered before the publisher is checked, so the page also shows its waiting state
    // when nothing could be sent.
    slotWebFactoryReset();
    if (Commands() != nullptr)
        Commands()->PublishFactoryReset();
    else
        FpZevError("Factory Reset : no command publisher; nothing sent.\n");
}

void cResetFactory::slotWebFactoryReset()
{
    EnterWaiting();
}

} // namespace touchdeck
