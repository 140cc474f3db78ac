#pragma once
// Placeholder of cResetFactory, page PAGE_FACTORY_RESET: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include <memory>

class cJsonPublishSysCommands;

namespace touchdeck {

class cResetFactory : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cResetFactory(QWidget* parent = nullptr);
    // Creates the page's own system-command request publisher.
    void InitPublisher();
    ~cResetFactory() override;

private:
    std::unique_ptr<cJsonPublishSysCommands> mpCommands;
};

} // namespace touchdeck
