/*
 * Placeholder page that makes its own command publisher in InitPublisher.
 */
#include "ResetFactory.h"

#include "JsonPublishSysCommands.h"

namespace touchdeck {

cResetFactory::cResetFactory(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_FACTORY_RESET, QStringLiteral("cResetFactory"))
{
}

// Defined here because unique_ptr needs the complete cJsonPublishSysCommands to delete it.
cResetFactory::~cResetFactory() = default;

void cResetFactory::InitPublisher()
{
    mpCommands = std::make_unique<cJsonPublishSysCommands>();
    Note("InitPublisher");
}

} // namespace touchdeck
