#include "SystemReboot.h"

#include "PageIndex.h"

#include "JsonPublishSysCommands.h"
#include "FpConsole.h"

namespace touchdeck {

namespace {

const cConfirmPage::Texts_s kTexts = {
    "System Reboot",
    "<span style='font-size:18pt; font-weight:600; color:#FF0000;'>Are you sure?<br><br>You wish to Reboot the "
    "System? </span>",
    "<span style='font-size:22pt; font-weight:600; color:#aa0000;'>Please wait... <br> </span><span "
    "style='font-size:22pt; font-weight:600; color:#00aaaa;'> The system will reboot now.</span>",
    70,
    "Could not make sig/slot connect in System Reboot Page.",
};

} // namespace

cSystemReboot::cSystemReboot(QWidget* parent)
    : cConfirmPage(parent, kTexts)
{
}

void cSystemReboot::slotSystemReboot()
{
    slotWebSystemReboot();
    if (Commands() != nullptr)
        Commands()->PublishReboot();
    else
        FpZevError("System Reboot : no command publisher; nothing sent.\n");
}

void cSystemReboot::slotWebSystemReboot()
{
    // Brought to the front only when another page is shown: asking for the
    // page shown would send a locked page back behind the passcode gate.
    if (!isVisible())
        emit sigExitToPage(PAGE_SYSTEM_REBOOT);
    EnterWaiting();
}

} // namespace touchdeck
