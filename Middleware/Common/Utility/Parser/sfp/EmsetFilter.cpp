/*
 * Holds six switches that tell which packet fields a flow's filter compares. ResetFilter turns
 * them all off and runs from the constructor, because the members have no initial values of their
 * own. ParseFilter then changes only the switches it finds.
 */
#include "EmsetFilter.h"

#include "JsonHelpers.h"
#include "MqSfp.h"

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
    ReadBool(value, mqsfp::kFilterVlan, mbVLAN);
    ReadBool(value, mqsfp::kFilterDstMac, mbDSTMac);
    ReadBool(value, mqsfp::kFilterDstPort, mbDSTPort);
    ReadBool(value, mqsfp::kFilterDstIp, mbDSTIP);
    ReadBool(value, mqsfp::kFilterSrcPort, mbSrcPort);
    ReadBool(value, mqsfp::kFilterSrcIp, mbSrcIP);
    return true;
}

// The switches print as 1 or 0 unless boolalpha has been set on std::cout.
void cEmsetFilter::PrintFilter() const
{
    std::cout << "\n\t\tVLAN: " << mbVLAN << "\n\t\tDSTMac: " << mbDSTMac
              << "\n\t\tDSTPort: " << mbDSTPort << "\n\t\tDSTIP: " << mbDSTIP
              << "\n\t\tSrcPort: " << mbSrcPort << "\n\t\tSrcIP: " << mbSrcIP << std::endl;
}
