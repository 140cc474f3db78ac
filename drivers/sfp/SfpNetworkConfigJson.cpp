#include "SfpNetworkConfigJson.h"

#include "SfpTexts.h"

void AddSfpNetworkConfigJson(const SfpCageInfo_s& cage, rapidjson::Value& object, SfpJsonAlloc& alloc)
{
    IpStatusText_s text;
    FormatIpStatusText(&text, cage.ipStatus);
    rapidjson::Value net(rapidjson::kObjectType);
    net.AddMember("Name", SfpJsonText(text.name, alloc), alloc);
    net.AddMember("Mac", SfpJsonText(text.mac, alloc), alloc);
    net.AddMember("Address", SfpJsonText(text.ip, alloc), alloc);
    net.AddMember("Mask", SfpJsonText(text.netmask, alloc), alloc);
    net.AddMember("Gateway", SfpJsonText(text.gateway, alloc), alloc);
    net.AddMember("Dhcp", rapidjson::Value(text.dhcp != 0), alloc);
    net.AddMember("DhcpSuccess", rapidjson::Value(text.dhcpSuccess != 0), alloc);
    object.AddMember("Network Config", net, alloc);
}
