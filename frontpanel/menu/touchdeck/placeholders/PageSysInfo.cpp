/*
 * Notes the arrival of system and hardware information through separate slots, reading and keeping
 * neither record.
 */
#include "PageSysInfo.h"

namespace touchdeck {

cPageSysInfo::cPageSysInfo(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_SYSTEM_INFO, QStringLiteral("cPageSysInfo"))
{
}

void cPageSysInfo::sltSystemInfo(const SystemInfo_s* pInfo)
{
    Note("sltSystemInfo");
    (void)pInfo;
}

void cPageSysInfo::sltHwInfo(const HardwareInfo_s* pHwInfo)
{
    Note("sltHwInfo");
    (void)pHwInfo;
}

} // namespace touchdeck
