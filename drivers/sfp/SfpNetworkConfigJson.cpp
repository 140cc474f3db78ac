/*
 * Builds the module's network settings as one JSON object, in the text form that
 * FormatIpStatusText makes from the binary IP status, and attaches it to the caller's object.
 */
#include "SfpNetworkConfigJson.h"

#include "MqSfp.h"
#include "SfpTexts.h"

void AddSfpNetworkConfigJson(const SfpCageInfo_s& cage, rapidjson::Value& object, SfpJsonAlloc& alloc)
{
    IpStatusText_s text;
    FormatIpStatusText(&text, cage.ipStatus);
    rapidjson::Value net(rapidjson::kObjectType);
    net.AddMember(SfpJsonKey(mqsfp::kNetworkName), SfpJsonText(text.name, alloc), alloc);
    net.AddMember(SfpJsonKey(mqsfp::kMac), SfpJsonText(text.mac, alloc), alloc);
    net.AddMember(SfpJsonKey(mqsfp::kAddress), SfpJsonText(text.ip, alloc), alloc);
    net.AddMember(SfpJsonKey(mqsfp::kMask), SfpJsonText(text.netmask, alloc), alloc);
    net.AddMember(SfpJsonKey(mqsfp::kGateway), SfpJsonText(text.gateway, alloc), alloc);
    net.AddMember(SfpJsonKey(mqsfp::kDhcp), rapidjson::Value(text.dhcp != 0), alloc);
    net.AddMember(SfpJsonKey(mqsfp::kDhcpSuccess), rapidjson::Value(text.dhcpSuccess != 0), alloc);
    // RapidJSON's AddMember moves net into object and leaves it null, so add further fields above
    // this line.
    object.AddMember(SfpJsonKey(mqsfp::kNetworkConfig), net, alloc);
}
