#include "EmsetNetworkSettings.h"

#include "JsonHelpers.h"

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
    ReadBool(value, "EnableIGMP", mbEnableIGMP);
    ReadString(value, "SourceIP", msSourceIP);
    ReadUint(value, "SourcePort", mlSourcePort);
    ReadString(value, "IGMPSrcIP", msIGMPSrcIP);
    ReadString(value, "DestinationIP", msDestinationIP);
    ReadUint(value, "DestinationPort", mlDestinationPort);
    ReadUint(value, "VLANTag", mlVLANTag);
    return true;
}
