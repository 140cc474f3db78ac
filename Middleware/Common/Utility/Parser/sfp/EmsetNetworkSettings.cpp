/*
 * Holds the addresses, ports and VLAN tag of one flow. ParseNetworkSettings overlays the keys it
 * finds on the current values and stores texts and numbers as read, so starting afresh takes a
 * ResetNetworkSettings first. The constructor relies on that reset for the flag and the numbers.
 */
#include "EmsetNetworkSettings.h"

#include "JsonHelpers.h"
#include "MqSfp.h"

using namespace jsonhelpers;

void cEmsetNetworkSettings::ResetNetworkSettings()
{
    mbEnableIGMP = false;
    mlDestinationPort = 0;
    mlSourcePort = 0;
    mlVLANTag = 0;
    msSourceIP.clear();
    msIGMPSrcIP.clear();
    msDestinationIP.clear();
}

bool cEmsetNetworkSettings::ParseNetworkSettings(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ReadBool(value, mqsfp::kEnableIgmp, mbEnableIGMP);
    ReadString(value, mqsfp::kSourceIp, msSourceIP);
    ReadUint(value, mqsfp::kSourcePort, mlSourcePort);
    ReadString(value, mqsfp::kIgmpSrcIp, msIGMPSrcIP);
    ReadString(value, mqsfp::kDestinationIp, msDestinationIP);
    ReadUint(value, mqsfp::kDestinationPort, mlDestinationPort);
    ReadUint(value, mqsfp::kVlanTag, mlVLANTag);
    return true;
}
