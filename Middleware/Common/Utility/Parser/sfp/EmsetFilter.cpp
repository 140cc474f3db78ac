#include "EmsetFilter.h"

#include "JsonHelpers.h"

#include <iostream>

using namespace jsonhelpers;

void cEmsetFilter::ResetFilter()
{
    mbVLAN = false;
    mbDSTMac = false;
    mbDSTPort = false;
    mbDSTIP = false;
    mbSrcPort = false;
    mbSrcIP = false;
}

bool cEmsetFilter::ParseFilter(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ReadBool(value, "VLAN", mbVLAN);
    ReadBool(value, "DSTMac", mbDSTMac);
    ReadBool(value, "DSTPort", mbDSTPort);
    ReadBool(value, "DSTIP", mbDSTIP);
    ReadBool(value, "SrcPort", mbSrcPort);
    ReadBool(value, "SrcIP", mbSrcIP);
    return true;
}

void cEmsetFilter::PrintFilter() const
{
    std::cout << "\n\t\tVLAN: " << mbVLAN << "\n\t\tDSTMac: " << mbDSTMac
              << "\n\t\tDSTPort: " << mbDSTPort << "\n\t\tDSTIP: " << mbDSTIP
              << "\n\t\tSrcPort: " << mbSrcPort << "\n\t\tSrcIP: " << mbSrcIP << std::endl;
}
