#pragma once
// Placeholder of cSystemReboot, page PAGE_SYSTEM_REBOOT: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include <memory>

class cJsonPublishSysCommands;

namespace touchdeck {

class cSystemReboot : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cSystemReboot(QWidget* parent = nullptr);
    // Creates the page's own system-command request publisher.
    void InitPublisher();
    ~cSystemReboot() override;

private:
    std::unique_ptr<cJsonPublishSysCommands> mpCommands;
};

} // namespace touchdeck
