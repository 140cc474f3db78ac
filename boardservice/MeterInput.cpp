/*
 * Translates a meter's settings into the input address the logic's matrix uses. MeteredInput makes
 * the choice: the meter's own input, or for a Dolby meter with decoderPair the plain pair found
 * through DecoderSourceInput. Presets count channels and pairs from 1, the logic from 0, and the
 * conversion happens here.
 */
#include "boardservice/MeterInput.h"

#include "MeterSet.h"
#include "PresetParser.h"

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

namespace {

FpgaMeterInput_t DecoderPairInput(const cPresetParser& model, int channel)
{
    if (channel != 1 && channel != 2 && channel != 9 && channel != 10)
        return FpgaMeterInput_t{};
    FpgaMeterInput_t in = DecoderSourceInput(model);
    // Odd channels read the left of the pair, even ones the right: with Dolby pair 3 the source
    // starts at 4, so channel 9 reads 4 and channel 10 reads 5.
    in.channel += channel % 2 == 1 ? 0 : 1;
    return in;
}

} // namespace

FpgaMeterInput_t DecoderSourceInput(const cPresetParser& model)
{
    // Pairs count from 1: pair 1 starts at channel 0, pair 2 at channel 2.
    return FpgaMeterInput_t{0, model.GetDolbyInputType(), model.GetDolbyConnectorType(), model.GetDolbyCage(),
                            model.GetDolbyInputNo(), 2 * model.GetDolbyPair() - 2};
}

bool SameInput(const FpgaMeterInput_t& a, const FpgaMeterInput_t& b)
{
    return a.slot == b.slot && a.inputType == b.inputType && a.connectorType == b.connectorType &&
           a.cage == b.cage && a.inputNo == b.inputNo && a.channel == b.channel;
}

FpgaMeterInput_t MeteredInput(const cPresetParser& model, int meter, bool decoderPair)
{
    const int channel = model.GetChannel(meter, 0);
    if (decoderPair && model.GetInputType(meter) == SIT_DOLBY)
        return DecoderPairInput(model, channel);
    // A meter without a channel (0) would give -1 here, hence the need for a routable meter.
    return MeterInput(model, meter, channel - 1);
}

} // namespace rackd
