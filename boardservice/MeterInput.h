#pragma once
// The input a meter of a preset or input matrix takes, as the logic's matrix
// names it. The meter routing and the stream routes both read a meter's
// audio through these, so a stream carries the channels its meters show.

#include "FpgaMatrix.h"

class cMeterSet;
class cPresetParser;

namespace rackd {

// True when the meter names a channel (1-based, 0 none) of a source input
// (types MADI to TOSLINK; internal and unassigned meters take none).
bool IsRoutableMeter(const cMeterSet& set, int meter);

// The meter's own input (type, connector, cage, input number) with
// channelIndex, numbered from 0 within that input.
FpgaMeterInput_t MeterInput(const cMeterSet& set, int meter, int channelIndex);

// The input a routable meter of a model reads: its own channel; but with
// decoderPair (the Dolby decoder's source carries PCM, so the decoder gives
// nothing) a Dolby decoder meter reads the plain pair of the decoder's
// source on the decoder's channels 1, 2, 9 and 10 (front pair and stereo
// down-mix) and nothing (inputType SIT_NONE) on the others. The one
// decision for the logic meters and the stream routes alike.
FpgaMeterInput_t MeteredInput(const cPresetParser& model, int meter, bool decoderPair);

// The first channel of the pair the Dolby decoder reads (the model's Dolby
// input source): the decoder's source, as its DMA source and as what a PCM
// or Dolby report on it is about.
FpgaMeterInput_t DecoderSourceInput(const cPresetParser& model);
bool SameInput(const FpgaMeterInput_t& a, const FpgaMeterInput_t& b);

} // namespace rackd
