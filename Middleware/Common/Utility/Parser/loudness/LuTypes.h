#pragma once
// Loudness enumerations shared by the loudness configuration, the loudness
// command and their JSON readers and writers. Values travel between
// programs: never renumber.

#include <cstdint>

enum LuCmd_e : int32_t {
    LU_CMD_NONE = 0,
    LU_CMD_STOP = 1,
    LU_CMD_PAUSE = 2,
    LU_CMD_START = 3,
    LU_CMD_PLAY = 4,
    LU_CMD_RESET = 5,
    LU_CMD_PRINT = 6,
    // Bookkeeping states of the loudness programs; no text converts to them.
    LU_CMD_WAIT4CONF = 7,
    LU_CMD_PROCESS_PROGRAM = 8,
    LU_CMD_PROCESS_LUCONF = 9,
    LU_CMD_NUM_STATES = 10,
};

enum LoudStandards_e : int32_t {
    BS1770_3 = 0,
    EBU_R128_9 = 1,
    EBU_R128_18 = 2,
    NUM_LOUD_STANDARDS = 3,
    LOUD_STD_DEFAULT = BS1770_3,
};

enum LoudWinType_e : int32_t {
    LOUD_WIN_TYPE_MOMENTARY = 0,
    LOUD_WIN_TYPE_SHORT = 1,
    // The integrating window whose length is the configured window time.
    LOUD_WIN_TYPE_INTEGRATED = 2,
    NUM_LOUD_WIN_TYPES = 3,
    DEFAULT_LOUD_WIN_TYPE = LOUD_WIN_TYPE_MOMENTARY,
};

enum LuAlarm_e : int32_t {
    LU_ALARM_NONE = 0,
    LU_ALARM_OVER = 1,
    LU_ALARM_UNDER = 2,
    LU_ALARM_BOTH = 3,
    LU_ALARM_OFF = 4,
    LU_ALARM_MAX = 5,
};

enum teLoudModes : int32_t {
    LOUD_MODE_CONTINUOUS = 0,
    LOUD_MODE_START_STOP = 1,
    NUM_LOUD_MODES = 2,
    LOUD_MODE_DEFAULT = LOUD_MODE_CONTINUOUS,
};
typedef teLoudModes LoudModes_e;
