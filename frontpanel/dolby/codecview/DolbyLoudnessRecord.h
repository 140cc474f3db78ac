#pragma once
// The Dolby decoder's loudness readings as the Dolby pages take them: the
// twelve figures of the metadata page's loudness tab (in its order) and the
// two gating codes that name which integrated and short-term readings the
// meter page's loudness rows show. Loudness in LKFS, peaks in dBFS/dBTP,
// range in LU, speech share in percent, dialnorm in whole dB.

#include <cstdint>

struct dlb_pwk_m_loud_meter_callback_data
{
    float integrated_ungated;
    float short_term_10s_ungated;
    float integrated_level_gated;
    float short_term_10s_gated;
    float integrated_speech_gated;
    float short_term_3s_ungated;
    float loudness_range;
    float momentary;
    float speech_percentage;
    float sample_peak;
    float true_peak;
    int32_t dialnorm;
    int32_t integrated_gating; // 0 ungated, 1 speech gated, 2 level gated
    int32_t short_term_gating; // 0 ungated, 1 speech gated
};
