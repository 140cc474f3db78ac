#pragma once
// The "Factory Reset" page (page PAGE_FACTORY_RESET): "Yes" sends
// "FpCommandRequest" {"Action":"FactoryReset"} and waits for the restart.
// GUI thread only.

#include "ConfirmPage.h"

namespace touchdeck {

class cResetFactory : public cConfirmPage
{
    Q_OBJECT

public:
    explicit cResetFactory(QWidget* parent = nullptr);

public slots:
    // What "Yes" does, without the request.
    void slotWebFactoryReset();

private slots:
    void slotFactoryReset();

protected:
    void Confirmed() override { slotFactoryReset(); }
};

} // namespace touchdeck
