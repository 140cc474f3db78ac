#pragma once
// The "System Reboot" page (page PAGE_SYSTEM_REBOOT): "Yes" sends
// "FpCommandRequest" {"Action":"Reboot"} and waits for the restart in
// front (the web slot first asks for the page when another one is shown).
// GUI thread only.

#include "ConfirmPage.h"

namespace touchdeck {

class cSystemReboot : public cConfirmPage
{
    Q_OBJECT

public:
    explicit cSystemReboot(QWidget* parent = nullptr);

public slots:
    // What "Yes" does, without the request.
    void slotWebSystemReboot();

private slots:
    void slotSystemReboot();

protected:
    void Confirmed() override { slotSystemReboot(); }
};

} // namespace touchdeck
