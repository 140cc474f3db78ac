/*
 * Placeholder page that makes its own command publisher in InitPublisher.
 */
#include "SystemReboot.h"

#include "JsonPublishSysCommands.h"

namespace touchdeck {

cSystemReboot::cSystemReboot(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_SYSTEM_REBOOT, QStringLiteral("cSystemReboot"))
{
}

// Defined here because unique_ptr needs the complete cJsonPublishSysCommands to delete it.
cSystemReboot::~cSystemReboot() = default;

void cSystemReboot::InitPublisher()
{
    mpCommands = std::make_unique<cJsonPublishSysCommands>();
    Note("InitPublisher");
}

} // namespace touchdeck
