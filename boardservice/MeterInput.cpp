#include "boardservice/MeterInput.h"

#include "MeterSet.h"

namespace rackd {

bool IsRoutableMeter(const cMeterSet& set, int meter)
{
    const int type = set.GetInputType(meter);
    return set.GetChannel(meter, 0) != 0 && type >= SIT_MADI && type <= SIT_TOSLINK;
}

FpgaMeterInput_t MeterInput(const cMeterSet& set, int meter, int channelIndex)
{
    return FpgaMeterInput_t{0, set.GetInputType(meter), set.GetConnectorType(meter), set.GetCage(meter, 0),
                            set.GetInputNo(meter, 0), channelIndex};
}

} // namespace rackd
