// The card's raw loudness block from arbitrary frames: the first byte
// chooses where the input is cut into up to three frames.

#include "cardloud/RawLoudnessBlock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t frames = data[0] % 4;
    const uint8_t* rest = data + 1;
    size_t left = size - 1;
    MqFrames msg;
    for (size_t f = 0; f < frames; ++f) {
        const size_t take = f + 1 == frames ? left : (left * (f + 1)) / (frames + 1);
        if (!msg.Append(rest, take))
            return 0;
        rest += take;
        left -= take;
    }
    cardloud::cRawLoudnessBlock block;
    if (block.Read(msg)) {
        double weights[16];
        for (int c = 0; c < 16; ++c)
            weights[c] = (c % 3) * 0.75;
        const uint32_t channels = 0xFFFFu ^ static_cast<uint32_t>(data[0]);
        if (block.WeightedPower(channels, weights) == 0 || block.TruePeak(channels) == 0)
            __builtin_trap();
    }
    return 0;
}
