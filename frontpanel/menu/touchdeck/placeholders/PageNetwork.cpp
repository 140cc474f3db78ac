/*
 * Keeps the pointer to the network-settings request and notes each new configuration without
 * reading it; no request is made from here.
 */
#include "PageNetwork.h"

namespace touchdeck {

cPageNetwork::cPageNetwork(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_NETWORK, QStringLiteral("cPageNetwork"))
{
}

void cPageNetwork::SetIpSetPublisher(cJpnIpSet* pPublisher)
{
    mpIpSet = pPublisher;
    Note("SetIpSetPublisher");
}

void cPageNetwork::sltNewConfigReceived(const IpStatusString_s* pSettings)
{
    Note("sltNewConfigReceived");
    (void)pSettings;
}

} // namespace touchdeck
