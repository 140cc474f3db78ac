#pragma once
// Placeholder of cSystemUpdate, page PAGE_SYSTEM_UPDATE: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "JsonParseSystemUpdate.h"

namespace touchdeck {

class cSystemUpdate : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cSystemUpdate(QWidget* parent = nullptr);

public slots:
    void slotSetUpdateMessage(const char* pMessage);
    void slotSetSUInfo(SystemUpdate_t* pInfo);
};

} // namespace touchdeck
