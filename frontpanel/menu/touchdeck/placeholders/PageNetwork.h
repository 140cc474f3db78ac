#pragma once
// Placeholder of cPageNetwork, page PAGE_NETWORK: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "SystemSettings.h"

class cJpnIpSet;

namespace touchdeck {

class cPageNetwork : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageNetwork(QWidget* parent = nullptr);
    // The program's network-settings request, kept for the save.
    void SetIpSetPublisher(cJpnIpSet* pPublisher);

public slots:
    void sltNewConfigReceived(const IpStatusString_s* pSettings);

private:
    cJpnIpSet* mpIpSet = nullptr;
};

} // namespace touchdeck
