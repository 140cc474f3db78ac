#pragma once
// Placeholder of cPageSysInfo, page PAGE_SYSTEM_INFO: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "ServerRecords.h"
#include "SystemSettings.h"

namespace touchdeck {

class cPageSysInfo : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageSysInfo(QWidget* parent = nullptr);

public slots:
    void sltSystemInfo(const SystemInfo_s* pInfo);
    void sltHwInfo(const HardwareInfo_s* pHwInfo);
};

} // namespace touchdeck
