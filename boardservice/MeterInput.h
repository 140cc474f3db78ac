#pragma once
// The input a meter of a preset or input matrix takes, as the logic's matrix
// names it. The meter routing and the stream routes both read a meter's
// audio through these, so a stream carries the channels its meters show.

#include "FpgaMatrix.h"

class cMeterSet;

namespace rackd {

// True when the meter names a channel (1-based, 0 none) of a source input
// (types MADI to TOSLINK; internal and unassigned meters take none).
bool IsRoutableMeter(const cMeterSet& set, int meter);

// The meter's own input (type, connector, cage, input number) with
// channelIndex, numbered from 0 within that input.
FpgaMeterInput_t MeterInput(const cMeterSet& set, int meter, int channelIndex);

} // namespace rackd
