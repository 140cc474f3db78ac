#pragma once
// Request of the network page: "FpReqNetworkSettings" to the application
// server. With DHCP on the document is {"Dhcp":true}; with it off
// {"Dhcp":false,"IpAddress","Netmask","Gateway","Dns"} from the record's
// texts (at most 15 characters each). Failures are lines on standard output
// ("MPub ERROR: ..."). GUI thread only.

#include "JsonPublishWeb.h"

struct IpStatusString_s;

class cJpnIpSet : public cJsonPublishWeb
{
    Q_OBJECT

public:
    explicit cJpnIpSet(QObject* parent = nullptr);

    void PublishNetworkSettings(const IpStatusString_s* pSettings);
};
