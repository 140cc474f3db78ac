#pragma once
// The numbered states and status codes of an SFP cage. Their texts are in
// SfpTexts.h; the numbers are published and logged, keep them as they are.

#include <cstdint>

// Read cycle of a cage (cSfp::SfpUpdate).
enum SfpState_e : int32_t {
    SFP_WAITING_FOR_MSA_STATUS_SETTLE = 0,
    SFP_DETERMINE_IF_PRESENT,
    SFP_SET_NOT_PRESENT,
    SFP_GET_HARDWARE,
    SFP_GET_VITALS,
    SFP_SWITCH_PAGE_CONTROLLER,
    SFP_WAIT_CONTROLLER_PAGE_SWITCH,
    SFP_PARSE_CONTROLLER_PAGE,
    SFP_SWITCH_PAGE_PROGRAM,
    SFP_WAIT_PROGRAM_PAGE_SWITCH,
    SFP_PARSE_PROGRAM_PAGE, // 10
    SFP_SWITCH_PAGE_REFCL,
    SFP_WAIT_REFCLK_PAGE_SWITCH,
    SFP_PARSE_REFCLK_PAGE,
    SFP_SWITCH_PAGE_VIDFLOW,
    SFP_WAIT_VIDFLOW_PAGE_SWITCH,
    SFP_PARSE_VIDFLOW_PAGE,
    SFP_SWITCH_PAGE_AUDFLOW0, // 17; each audio flow takes three states
    SFP_WAIT_AUDFLOW0_PAGE_SWITCH,
    SFP_PARSE_AUDFLOW0_PAGE,
    SFP_SWITCH_PAGE_AUDFLOW1,
    SFP_WAIT_AUDFLOW1_PAGE_SWITCH,
    SFP_PARSE_AUDFLOW1_PAGE,
    SFP_SWITCH_PAGE_AUDFLOW2,
    SFP_WAIT_AUDFLOW2_PAGE_SWITCH,
    SFP_PARSE_AUDFLOW2_PAGE,
    SFP_SWITCH_PAGE_AUDFLOW3,
    SFP_WAIT_AUDFLOW3_PAGE_SWITCH,
    SFP_PARSE_AUDFLOW3_PAGE,
    SFP_SWITCH_PAGE_DECOUTPUT, // 29
    SFP_WAIT_DECOUTPUT_PAGE_SWITCH,
    SFP_PARSE_DECOUTPUT_PAGE,
    SFP_SWITCH_PAGE_2022DEC,
    SFP_WAIT_2022DEC_PAGE_SWITCH,
    SFP_PARSE_2022DEC_PAGE,
    SFP_PUBLISH, // 35
    SFP_POST_PUBLISH_WAIT,
    SFP_POLL,
    SFP_FINISH, // 38
    SFP_STATE_COUNT
};

// Page switch (cSfpPageSwitch).
enum SfpPageState_e : int32_t {
    SFP_PC_CHANGE_PAGE = 0,
    SFP_PC_WAIT_FOR_PAGE_SWITCH,
    SFP_PC_WAIT_FOR_PAGE_VALID,
    SFP_PC_WAIT_A_BIT_LONGER,
    SFP_PC_READ_PAGE,
    SFP_PC_SUCCESS,
    SFP_PC_ERROR,
    SFP_PC_STATE_COUNT
};

// One page write (cSfpPageWriter).
enum SfpPageWriteState_e : int32_t {
    SFP_WRITE_FLASH_UNLOCK = 0,
    SFP_WAIT_FLASH_UNLOCK,
    SFP_UPDATE_PAGE_INFO,
    SFP_WAIT_FOR_PAGE_INFO_UPDATE,
    SFP_COMMIT_CHANGES,
    SFP_WAIT_FOR_COMMIT_DONE,
    SFP_RELOAD_PAGE_DATA,
    SFP_WRITE_PAGE_SUCCESS,
    SFP_PAGE_WRITE_STATE_COUNT
};

// Write job of a cage (cSfp::WriteStateMachine).
enum SfpWriteState_e : int32_t {
    SFP_WRITE_WAITING_FOR_CMD = 0,
    SFP_WRITE_IP_INFO,
    SFP_WRITE_WAIT_CONTROLLER_PAGE_SWITCH,
    SFP_WRITE_DECIDE_TO_WRITE_IP,
    SFP_WRITE_LOAD_FIRMWARE,
    SFP_WRITE_WAIT_PROGRAM_PAGE_SWITCH,
    SFP_WRITE_PROGRAM_PAGE,
    SFP_WRITE_PTP_SETTINGS,
    SFP_WRITE_WAIT_REFCLK_PAGE_SWITCH,
    SFP_WRITE_REFCLK_PAGE,
    SFP_WRITE_LOAD_FLOW, // 10
    SFP_WRITE_WAIT_VIDFLOW_PAGE_SWITCH,
    SFP_WRITE_VIDFLOW,
    SFP_SWITCH_TO_AUDFLOW0, // 13; each audio flow takes three states
    SFP_WRITE_WAIT_AUDFLOW0_PAGE_SWITCH,
    SFP_WRITE_AUDFLOW0,
    SFP_SWITCH_TO_AUDFLOW1,
    SFP_WRITE_WAIT_AUDFLOW1_PAGE_SWITCH,
    SFP_WRITE_AUDFLOW1,
    SFP_SWITCH_TO_AUDFLOW2,
    SFP_WRITE_WAIT_AUDFLOW2_PAGE_SWITCH,
    SFP_WRITE_AUDFLOW2,
    SFP_SWITCH_TO_AUDFLOW3,
    SFP_WRITE_WAIT_AUDFLOW3_PAGE_SWITCH,
    SFP_WRITE_AUDFLOW3,
    SFP_SWITCH_TO_DECOUTPUT_PAGE, // 25
    SFP_WAIT_FOR_DECOUTPUT_PAGE,
    SFP_WRITE_DECOUTPUT,
    SFP_WRITE_PUBLISH, // 28
    SFP_WRITE_STATE_COUNT
};

// Status of an IP-settings or firmware request ("HwmSfpWriteReqStatus").
enum SfpWriteStatusCode_e : uint8_t {
    SFP_STATUS_OK = 0,
    SFP_STATUS_IN_PROGRESS,
    SFP_STATUS_INVALID_CMD,
    SFP_STATUS_INVALID_SFP,
    SFP_STATUS_NOT_READY,
    SFP_STATUS_I2C_ERROR,
    SFP_STATUS_PAGE_ERROR,
    SFP_STATUS_BUSY,
    SFP_STATUS_INVALID_PARAMS,
    SFP_STATUS_COUNT
};

// Register pages of a software-defined module (device B, register 127).
enum SfpPage_e : uint8_t {
    SFP_PAGE_CONTROLLER = 0x84,
    SFP_PAGE_PROGRAM = 0xFA,
    SFP_PAGE_REFCLK = 0xF0,
    SFP_PAGE_VIDFLOW = 0x90, // also the 2022 decoder flow page
    SFP_PAGE_AUDFLOW0 = 0xA0,
    SFP_PAGE_DECOUTPUT = 0xC0,
};

// Registers of device B shared by every upper page.
constexpr uint8_t kSfpRegPageSelect = 0x7F;
constexpr uint8_t kSfpRegStatus = 0x80;      // SfpPageReadWait, mask 0x63
constexpr uint8_t kSfpStatusMask = 0x63;
constexpr uint8_t kSfpRegFlashControl = 0x81; // mask 0x07
constexpr uint8_t kSfpRegPageId = 0xFF;
// Flash control values: 2 enables flash writes, 3 commits (and locks);
// 0 locks again without committing.
constexpr uint8_t kSfpFlashLock = 0;
constexpr uint8_t kSfpFlashUnlock = 2;
constexpr uint8_t kSfpFlashCommit = 3;
