#pragma once
// Enumerations of the shared settings model: inputs, connectors, speaker
// positions, output sides, cluster layouts, output kinds and clock sources.
// The values travel between programs and reach the drivers: never renumber.

#include <cstdint>

enum SysInputType_e : int32_t {
    SIT_NONE = 0,
    SIT_MADI = 1,
    SIT_SDI = 2,
    SIT_AOIP = 3,
    SIT_DOLBY = 4,
    SIT_AES = 5,
    SIT_ANALOG = 6,
    SIT_ASI = 7,
    SIT_TS_OVER_IP = 8,
    SIT_TOSLINK = 9,
    SIT_NUM_TYPES = 10,
    SIT_UNKNOWN = 11,
};

enum SysInputOutputConnectorType_e : int32_t {
    SIOCT_NONE = 0,
    SIOCT_BNC = 1,
    SIOCT_SFP = 2,
    SIOCT_OPTICAL = 3,
    SIOCT_XLR = 4,
    SIOCT_DB25 = 5,
    SIOCT_HD15 = 6,
    SIOCT_RJ45 = 7,
    SIOCT_6_35mm = 8,
    SIOCT_HDMI = 9,
    SIOCT_DOLBY_DECODER = 10,
    SIOCT_MAX = 11,
    SIOCT_UNKNOWN = 12,
};
typedef SysInputOutputConnectorType_e SysIOConnectorType_e;

enum AudioSpeakerType_e : int32_t {
    AST_NONE = 0,
    AST_SPEAKER_LEFT = 1,
    AST_SPEAKER_RIGHT = 2,
    AST_SPEAKER_CENTER = 3,
    AST_SPEAKER_LFE = 4,
    AST_SPEAKER_LS = 5,
    AST_SPEAKER_RS = 6,
    AST_SPEAKER_BSL = 7,
    AST_SPEAKER_BSR = 8,
    AST_SPEAKER_MS = 9,
    AST_SPEAKER_LRS = 10,
    AST_SPEAKER_RRS = 11,
    AST_SPEAKER_LTR = 12,
    AST_SPEAKER_RTR = 13,
    AST_SPEAKER_LHP = 14,
    AST_SPEAKER_RHP = 15,
    AST_SPEAKER_LTF = 16,
    AST_SPEAKER_RTF = 17,
    AST_SPEAKER_LTM = 18,
    AST_SPEAKER_RTM = 19,
    AST_SPEAKER_MAX = 20,
    AST_SPEAKER_INVALID = 21,
};

// Which output side a channel feeds. Right is 1 and left is 2;
// OPA_BOTH == OPA_LEFT | OPA_RIGHT.
enum OutputAssignments_e : int32_t {
    OPA_NONE = 0,
    OPA_RIGHT = 1,
    OPA_LEFT = 2,
    OPA_BOTH = 3,
    OPA_UNKNOWN = 255,
};

enum AudioChannelsClusterType_e : int32_t {
    ACCT_NONE = 0,
    ACCT_MONO = 1,
    ACCT_STEREO = 2,
    ACCT_5_1 = 3,
    ACCT_7_1 = 4,
    ACCT_CUSTOM = 5,
    ACCT_MAX = 6,
    ACCT_UNKNOWN = 7,
};

// Output kinds; those that also exist in SysInputType_e share its numbers.
enum SysOutputType_e : int32_t {
    SOT_NONE = 0,
    SOT_MADI = 1,
    SOT_SDI = 2,
    SOT_AOIP = 3,
    SOT_AES = 5,
    SOT_ANALOG = 6,
    SOT_SPEAKERS = 10,
    SOT_HDMI = 11,
    SOT_HP = 12,
    SOT_UNKNOWN = 13,
};

enum SystemClockType_e : int32_t {
    SCT_NONE = 0,
    SCT_MADI = 1,
    SCT_SDI = 2,
    SCT_AES = 3,
    SCT_AOIP = 4,
    SCT_INTERNAL = 5,
    SCT_TOSLINK = 6,
    SCT_NUM_CLOCKS = 7,
    SCT_UNKNOWN = 8,
};
