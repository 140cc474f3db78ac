#pragma once
// The SFP IP-flow configuration and SFP request family in one include.

#include "EmsetConfParser.h"
#include "EmsetFilter.h"
#include "EmsetInfo.h"
#include "EmsetNetworkSettings.h"
#include "EmsetPrimaryFlow.h"
#include "EmsetReference.h"
#include "EmsetSfpFirmwareLoadOptions.h"
#include "EmsetSfpIpSettings.h"
#include "EmsetSfpPTPSettings.h"
#include "EmsetSignals.h"
