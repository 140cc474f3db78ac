/*
 * Turns the state numbers of the player's two machines into text by indexing one constant table,
 * so a lookup allocates nothing and the returned pointers stay valid for the whole run.
 */
#include "boardservice/WxPlayerStates.h"

namespace rackd {

namespace {

constexpr int kPresetStates = 12;
constexpr int kIoMatrixStates = 10;

// The order must follow the enum values in both halves: the index alone ties a state to its text.
const char* const kStateNames[kPresetStates + kIoMatrixStates] = {
    "WX_PS_UNKNOWN",
    "WX_PS_INIT",
    "WX_PS_PRE_SYS_OK",
    "WX_PS_WAIT_FOR_SYS_OK",
    "WX_PS_WAIT_FOR_PRESET_RECALL",
    "WX_PS_POST_PRESET_RECALL",
    "WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED",
    "WX_PS_PROCESS_SDI_INDEXES",
    "WX_PS_WAIT_FOR_LOCK",
    "WX_PS_PROCESS_MUTE_CMD",
    "WX_PS_SET_MUTE_UNMUTE",
    "WX_PS_MONITOR_CLOCK",
    "MX_PS_UNKNOWN",
    "MX_PS_INIT",
    "MX_PS_PRE_SYS_OK",
    "MX_PS_WAIT_FOR_SYS_OK",
    "MX_PS_WAIT_FOR_NEW_IO_MATRIX",
    "MX_PS_POST_IO_MATRIX_RECALL",
    "MX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED",
    "MX_PS_PROCESS_SDI_INDEXES",
    "MX_PS_WAIT_FOR_LOCK",
    "MX_PS_MONITOR_CLOCK",
};

} // namespace

const char* PresetStateName(int state)
{
    return kStateNames[(state >= 0 && state < kPresetStates) ? state : WX_PS_UNKNOWN];
}

const char* IoMatrixStateName(int state)
{
    // State 4 reads entry 16, "MX_PS_WAIT_FOR_NEW_IO_MATRIX"; state 10 is out of range and reads
    // entry 12.
    return kStateNames[kPresetStates + ((state >= 0 && state < kIoMatrixStates) ? state : MX_PS_UNKNOWN)];
}

} // namespace rackd
