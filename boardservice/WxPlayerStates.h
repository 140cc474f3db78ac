#pragma once
// States of the player's two machines and their names as the transition log
// lines show them: one table of 22 texts, the preset machine's 12 (index =
// state) followed by the input-matrix machine's 10 (index 12 + state).

namespace rackd {

enum WxPresetState_e {
    WX_PS_UNKNOWN = 0,
    WX_PS_INIT = 1,
    WX_PS_PRE_SYS_OK = 2,
    WX_PS_WAIT_FOR_SYS_OK = 3,
    WX_PS_WAIT_FOR_PRESET_RECALL = 4,
    WX_PS_POST_PRESET_RECALL = 5,
    WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED = 6,
    WX_PS_PROCESS_SDI_INDEXES = 7,
    WX_PS_WAIT_FOR_LOCK = 8,
    WX_PS_PROCESS_MUTE_CMD = 9,
    WX_PS_SET_MUTE_UNMUTE = 10,
    WX_PS_MONITOR_CLOCK = 11,
};

enum MxState_e {
    MX_PS_UNKNOWN = 0,
    MX_PS_INIT = 1,
    MX_PS_PRE_SYS_OK = 2,
    MX_PS_WAIT_FOR_SYS_OK = 3,
    MX_PS_WAIT_FOR_NEW_IO_MATRIX = 4,
    MX_PS_POST_IO_MATRIX_RECALL = 5,
    MX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED = 6,
    MX_PS_PROCESS_SDI_INDEXES = 7,
    MX_PS_WAIT_FOR_LOCK = 8,
    MX_PS_MONITOR_CLOCK = 9,
};

// Name of a preset state; "WX_PS_UNKNOWN" for a value outside 0..11.
const char* PresetStateName(int state);
// Name of an input-matrix state; "MX_PS_UNKNOWN" for a value outside 0..9.
const char* IoMatrixStateName(int state);

} // namespace rackd
