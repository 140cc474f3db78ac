#pragma once
// The SFP status documents, compact, keys in their published order:
// "HwmSfpFlowStatus" {"SfpInfo": [cage 1 .. cage 4]} from the manager's
// record copies and each cage's own flow records, and
// "HwmSfpWriteReqStatus" for one request. Both return the empty text when
// building failed (logged); an empty document is never sent.

#include "SfpRequests.h"

#include <string>

class cSfpManager;

std::string GetFlowStatusMessageStr(const cSfpManager& manager);
std::string SfpWriteStatusJson(int cageIndex, const SfpWriteStatus_s& status);
