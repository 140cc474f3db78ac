#pragma once
// The JSON form of an SFP module's network port, shared by the version
// information and the SFP status message.

#include "SfpCageInfo.h"
#include "SfpJson.h"

// Adds "Network Config" = {"Name", "Mac", "Address", "Mask", "Gateway",
// "Dhcp", "DhcpSuccess"} of the cage's IP status to object.
void AddSfpNetworkConfigJson(const SfpCageInfo_s& cage, rapidjson::Value& object, SfpJsonAlloc& alloc);
