#pragma once
// The SFP flow requests a preset's flow configuration asks for: the
// dispatcher builds them for every cage that has a configuration and hands
// them to the SFP manager when a preset is applied.

#include "SfpRequests.h"

class cEmsetConfParser;
class cEmsetInfo;
class cSfpManager;

namespace rackd {

// Zeroes the records, then fills them from one cage's configuration. A
// missing flow stays disabled; a disabled flow carries only its enable
// flag. Numbers outside their register's range are left 0.
void BuildSfpFlowRequests(const cEmsetInfo& conf, SfpVideoFlowReq_t* video,
                          SfpAudioFlowReq_t audio[kSfpAudioFlows], SfpRefClockReq_t* ptp);

// For cages 1 to 4 of slot 0 with a configuration: the manager's
// SetFlowsAndRefClock with the cage's requests.
void ApplyPresetSfpFlows(const cEmsetConfParser& conf, cSfpManager& manager);

} // namespace rackd
