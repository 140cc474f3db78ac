#pragma once
// The Dolby meter page's ten-meter layouts: which meters form which cluster,
// the clusters' names and each meter's loudspeaker route, for what the Dolby
// decoder is decoding. Dolby Digital and Dolby Digital Plus are laid out by
// their audio coding mode (acmod), Dolby E by its program configuration,
// anything else as PCM. Every layout covers meters 1 to 10 once, in meter
// order, and ends with the two-meter "Downmix" cluster on meters 9 and 10.
// The tables are constant data; the functions return pointers into them.

#include <cstddef>
#include <cstdint>

typedef int32_t acmodT;      // Dolby Digital audio coding mode, 0..7
typedef int32_t progConfigT; // Dolby E program configuration, 0..23

// A meter's route, one byte each in the layouts.
enum OutputAssign_e : uint8_t {
    OA_LEFT = 0,
    OA_RIGHT = 1,
    OA_CENTER = 2,
    OA_LFE = 3,
    OA_LEFT_SURROUND = 4,
    OA_RIGHT_SURROUND = 5,
    OA_BACK_SURROUND_LEFT = 6,
    OA_BACK_SURROUND_RIGHT = 7,
    OA_MONO_SURROUND = 8,
    OA_NONE = 9,
};

constexpr int kDolbyMeters = 10;
constexpr int kOutputAssignCount = 10;
constexpr int kDolbyDModes = 8;
constexpr int kDolbyEModes = 24;

// The route texts, indexed by OutputAssign_e.
extern const char JsonOutputAssignStrings[kOutputAssignCount][24];

// One cluster of a layout: meters firstMeter .. firstMeter + meterCount - 1.
struct DolbyClusterDef_t
{
    uint8_t firstMeter; // 1..10
    uint8_t meterCount;
    uint8_t muteOnRecall; // 1 or 0, copied into each slot
    char name[16];        // NUL-terminated
};
static_assert(sizeof(DolbyClusterDef_t) == 19, "cluster definitions are 19 bytes, back to back");

struct DolbyModeConfig_t
{
    const uint8_t* routes; // kDolbyMeters route values, meter 1 first
    uint32_t clusterCount;
    const DolbyClusterDef_t* clusters; // in the order cluster ids are given out
};

extern const DolbyModeConfig_t DolbyDModes[kDolbyDModes];
extern const DolbyModeConfig_t DolbyEModes[kDolbyEModes];
extern const DolbyModeConfig_t PcmMode;

// The Dolby Digital layout of an acmod; one outside 0..7 prints a console
// line and gives acmod 7 (3/2).
const DolbyModeConfig_t* GetDolbyDModeFromAcmod(acmodT acmod);
// The Dolby E layout of a program configuration; one outside 0..23 prints a
// console line and gives configuration 0. The current program does not
// change the layout.
const DolbyModeConfig_t* GetDolbyEModeFromProgramConfig(progConfigT config, unsigned char program);
const DolbyModeConfig_t* GetPcmConfig();
// The text of a route; a value outside 0..9 prints a console line and gives
// "Center".
const char* GetDzOutputAssignStringFromEnum(OutputAssign_e route);
