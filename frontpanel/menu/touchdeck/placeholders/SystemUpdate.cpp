/*
 * Stands in for the page and reports update messages and package counts through Note.
 */
#include "SystemUpdate.h"

namespace touchdeck {

cSystemUpdate::cSystemUpdate(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_SYSTEM_UPDATE, QStringLiteral("cSystemUpdate"))
{
}

void cSystemUpdate::slotSetUpdateMessage(const char* pMessage)
{
    // Null becomes an empty string, which Note leaves out.
    Note("slotSetUpdateMessage", QString::fromUtf8(pMessage != nullptr ? pMessage : ""));
}

void cSystemUpdate::slotSetSUInfo(SystemUpdate_t* pInfo)
{
    Note("slotSetSUInfo", pInfo != nullptr ? QString::number(pInfo->PackageCount) : QString());
}

} // namespace touchdeck
