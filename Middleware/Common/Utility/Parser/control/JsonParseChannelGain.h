#pragma once
// Parser of the per-channel gains ("FpChannelGainDb", "FpChannelGainFlag").
// The object is its own result record, used from its owner's thread only.
// Syntax errors and failures are logged at Error level as in
// JsonParseFpMessages.h; nothing is thrown.

#include "LogSite.h"

#include <cstdint>

class cJsonParseChannelGain : public cLogSite<cJsonParseChannelGain>
{
public:
    static constexpr int kChannels = 16;
    static constexpr int kMinGainDb = -60;
    static constexpr int kMaxGainDb = 12;

    // Returns 1 for any JSON object. Integer keys are taken when int32
    // integers (16-bit members keep the low 16 bits), flags are true only for
    // JSON true, absent keys leave their members. "ChannelGain": element i
    // (i < 16) stores an integer from -60 to +12 dB, anything else 0;
    // channels beyond the array keep their gain. A failure changes nothing.
    int ParseChannelGain(const char* text);

    int16_t mChannelGain[kChannels] = {}; // dB
    int32_t miStartIndex = 0;
    int32_t miEndIndex = 0;
    int16_t miMeterNumber = 0;
    int16_t miChannelGainDB = 0;
    bool mbChannelGainFlag = false;
    bool mbDoPublish = false;
};
