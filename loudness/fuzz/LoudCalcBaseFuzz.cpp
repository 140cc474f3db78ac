// The loudness engine on arbitrary block streams: each 10 bytes are one
// block (8 power, 2 peak); a power of all ones asks for a reset. Readings
// must stay numbers within the record's range.

#include "LoudCalcBase.h"
#include "LoudConfigUser.h"
#include "PowerScale.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LoudConfigUser_t config;
    static cLoudCalcBase engine(cPowerScale::Card(), config);
    static const bool ready = engine.LoudCalcInit() == 0;
    if (!ready || size < 1)
        return 0;
    config.IntegWinSecs = 1 + data[0] % 20;
    config.LraWinTime = 9 + data[0] % 7;
    engine.LoudCalcReset();
    for (size_t i = 1; i + 10 <= size; i += 10) {
        uint64_t power;
        uint16_t peak;
        std::memcpy(&power, data + i, sizeof(power));
        std::memcpy(&peak, data + i + 8, sizeof(peak));
        if (power == UINT64_MAX)
            engine.LoudCalcReset();
        else
            engine.LoudCalcUpdate(power, peak);
    }
    const LoudCalcResultsAll_s& r = engine.GetResults();
    for (float v : {r.MaxMomentary, r.Momentary, r.ShortTerm, r.Integrated, r.Program, r.LRA, r.TruePeak,
                    r.MaxTruePeak}) {
        if (std::isnan(v) || v > 200.0f || v < -200.0f)
            __builtin_trap();
    }
    if (r.LRA < 0.0f || r.LRA > 80.02f)
        __builtin_trap();
    return 0;
}
