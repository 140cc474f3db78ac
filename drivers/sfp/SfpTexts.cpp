/*
 * Translates state numbers, status codes and register values into the fixed texts used for logs
 * and JSON, and formats addresses and identities. The numbered names sit in constant tables that
 * go through one bounds-checked Lookup, while settings with few values are decided by short
 * comparisons. Apart from the two functions that fill a caller's buffer, results point to string
 * literals, so they stay valid for the whole run and must not be freed.
 */
#include "SfpTexts.h"

#include "NetworkUtils.h"
#include "SfpStates.h"

#include <cstdio>

namespace {

// Position is the state number, so the order must match SfpState_e: entry 17 has to be
// SFP_SWITCH_PAGE_AUDFLOW0. The explicit size rejects surplus names at compile time, but a
// forgotten one just leaves a null entry at the end and shifts the names behind the gap.
const char* const kStates[SFP_STATE_COUNT] = {
    "SFP_WAITING_FOR_MSA_STATUS_SETTLE", "SFP_DETERMINE_IF_PRESENT", "SFP_SET_NOT_PRESENT",
    "SFP_GET_HARDWARE", "SFP_GET_VITALS", "SFP_SWITCH_PAGE_CONTROLLER", "SFP_WAIT_CONTROLLER_PAGE_SWITCH",
    "SFP_PARSE_CONTROLLER_PAGE", "SFP_SWITCH_PAGE_PROGRAM", "SFP_WAIT_PROGRAM_PAGE_SWITCH",
    "SFP_PARSE_PROGRAM_PAGE", "SFP_SWITCH_PAGE_REFCL", "SFP_WAIT_REFCLK_PAGE_SWITCH", "SFP_PARSE_REFCLK_PAGE",
    "SFP_SWITCH_PAGE_VIDFLOW", "SFP_WAIT_VIDFLOW_PAGE_SWITCH", "SFP_PARSE_VIDFLOW_PAGE",
    "SFP_SWITCH_PAGE_AUDFLOW0", "SFP_WAIT_AUDFLOW0_PAGE_SWITCH", "SFP_PARSE_AUDFLOW0_PAGE",
    "SFP_SWITCH_PAGE_AUDFLOW1", "SFP_WAIT_AUDFLOW1_PAGE_SWITCH", "SFP_PARSE_AUDFLOW1_PAGE",
    "SFP_SWITCH_PAGE_AUDFLOW2", "SFP_WAIT_AUDFLOW2_PAGE_SWITCH", "SFP_PARSE_AUDFLOW2_PAGE",
    "SFP_SWITCH_PAGE_AUDFLOW3", "SFP_WAIT_AUDFLOW3_PAGE_SWITCH", "SFP_PARSE_AUDFLOW3_PAGE",
    "SFP_SWITCH_PAGE_DECOUTPUT", "SFP_WAIT_DECOUTPUT_PAGE_SWITCH", "SFP_PARSE_DECOUTPUT_PAGE",
    "SFP_SWITCH_PAGE_2022DEC", "SFP_WAIT_2022DEC_PAGE_SWITCH", "SFP_PARSE_2022DEC_PAGE", "SFP_PUBLISH",
    "SFP_POST_PUBLISH_WAIT", "SFP_POLL", "SFP_FINISH",
};

const char* const kPageStates[SFP_PC_STATE_COUNT] = {
    "SFP_PC_CHANGE_PAGE", "SFP_PC_WAIT_FOR_PAGE_SWITCH", "SFP_PC_WAIT_FOR_PAGE_VALID", "SFP_PC_WAIT_A_BIT_LONGER",
    "SFP_PC_READ_PAGE", "SFP_PC_SUCCESS", "SFP_PC_ERROR",
};

const char* const kPageWriteStates[SFP_PAGE_WRITE_STATE_COUNT] = {
    "SFP_WRITE_FLASH_UNLOCK", "SFP_WAIT_FLASH_UNLOCK", "SFP_UPDATE_PAGE_INFO", "SFP_WAIT_FOR_PAGE_INFO_UPDATE",
    "SFP_COMMIT_CHANGES", "SFP_WAIT_FOR_COMMIT_DONE", "SFP_RELOAD_PAGE_DATA", "SFP_WRITE_PAGE_SUCCESS",
};

// Indexed by SfpWriteStatusCode_e; code 7, SFP_STATUS_BUSY, gives "Another command is still in
// progress". SfpWriteStatusJson publishes these texts, so a change here changes the message.
const char* const kStatusCodes[SFP_STATUS_COUNT] = {
    "OK", "In Progress", "Invalid Cmd", "Invalid Sfp", "Sfp Not Ready", "Sfp I2C Error", "Sfp Page Error",
    "Another command is still in progress", "Invalid Params for Cmd",
};

const char* const kWriteStates[SFP_WRITE_STATE_COUNT] = {
    "SFP_WRITE_WAITING_FOR_CMD", "SFP_WRITE_IP_INFO", "SFP_WRITE_WAIT_CONTROLLER_PAGE_SWITCH",
    "SFP_WRITE_DECIDE_TO_WRITE_IP", "SFP_WRITE_LOAD_FIRMWARE", "SFP_WRITE_WAIT_PROGRAM_PAGE_SWITCH",
    "SFP_WRITE_PROGRAM_PAGE", "SFP_WRITE_PTP_SETTINGS", "SFP_WRITE_WAIT_REFCLK_PAGE_SWITCH",
    "SFP_WRITE_REFCLK_PAGE", "SFP_WRITE_LOAD_FLOW", "SFP_WRITE_WAIT_VIDFLOW_PAGE_SWITCH", "SFP_WRITE_VIDFLOW",
    "SFP_SWITCH_TO_AUDFLOW0", "SFP_WRITE_WAIT_AUDFLOW0_PAGE_SWITCH", "SFP_WRITE_AUDFLOW0",
    "SFP_SWITCH_TO_AUDFLOW1", "SFP_WRITE_WAIT_AUDFLOW1_PAGE_SWITCH", "SFP_WRITE_AUDFLOW1",
    "SFP_SWITCH_TO_AUDFLOW2", "SFP_WRITE_WAIT_AUDFLOW2_PAGE_SWITCH", "SFP_WRITE_AUDFLOW2",
    "SFP_SWITCH_TO_AUDFLOW3", "SFP_WRITE_WAIT_AUDFLOW3_PAGE_SWITCH", "SFP_WRITE_AUDFLOW3",
    "SFP_SWITCH_TO_DECOUTPUT_PAGE", "SFP_WAIT_FOR_DECOUTPUT_PAGE", "SFP_WRITE_DECOUTPUT", "SFP_WRITE_PUBLISH",
};

// N is deduced from the array itself, so the bound follows the table. With the six packet times,
// index 5 gives "500us", while -1 and 6 give null.
template <size_t N> const char* Lookup(const char* const (&table)[N], int index)
{
    return index >= 0 && size_t(index) < N ? table[index] : nullptr;
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

} // namespace

// These four can return null, so a caller has to check before handing the result to a %s format.
const char* SfpStateName(int state) { return Lookup(kStates, state); }
const char* SfpPageStateName(int state) { return Lookup(kPageStates, state); }
const char* SfpPageWriteStateName(int state) { return Lookup(kPageWriteStates, state); }
const char* SfpWriteStateName(int state) { return Lookup(kWriteStates, state); }
// Reads the same table as SfpWriteStateName, but its result can be printed without a null check.
const char* WriteStateName(int state) { return OrEmpty(Lookup(kWriteStates, state)); }
const char* StatusCodeName(int code) { return OrEmpty(Lookup(kStatusCodes, code)); }

const char* SfpSenderTypeText(int32_t type)
{
    static const char* const texts[] = {"Narrow", "Narrow Linear", "Wide"};
    return OrEmpty(Lookup(texts, type));
}

const char* SfpPacketTimeText(uint8_t code)
{
    // The "invalid" entry fills the unused code 4 and keeps "500us" at index 5. Codes from 6
    // upward become "unknown" below.
    static const char* const texts[] = {"1ms", "125us", "250us", "333us", "invalid", "500us"};
    const char* text = Lookup(texts, code);
    return text != nullptr ? text : "unknown";
}

const char* SfpAudioFormatText(uint8_t format) { return format == 1 ? "Compressed" : "UnCompressed"; }

const char* SfpPtpLockText(uint8_t lock)
{
    // Bit 1 is tested first because it outranks bit 0: a value of 0x03 reads as "Fine Locked",
    // 0x01 as "Coarse Locked".
    if (lock & 0x02)
        return "Fine Locked";
    return (lock & 0x01) ? "Coarse Locked" : "UnLocked";
}

// Knows two modes, so 1 gives "Unicast" here but "Hybrid" in SfpPtpModeText; the two are not
// interchangeable.
const char* SfpServerModeText(uint8_t mode) { return mode == 0 ? "Multicast" : "Unicast"; }

const char* SfpPtpModeText(uint8_t mode)
{
    if (mode == 0)
        return "Multicast";
    return mode == 1 ? "Hybrid" : "Unicast";
}

const char* SfpPtpPresenceText(uint8_t presence) { return presence != 0 ? "Present" : "No Presence"; }
// Compares with exactly 1, so the caller must mask out the other control bits first, as PtpObject
// does.
const char* SfpMasterControlText(uint8_t manual) { return manual == 1 ? "Manual" : "Automatic"; }
const char* SfpOffsetModeText(uint8_t mode) { return mode == 1 ? "Video Lines" : "uSecond units"; }

void SfpGrandmasterText(char* out, const uint8_t id[8])
{
    // Eight pairs of digits, seven dashes and the terminator make 16 + 7 + 1 = 24 bytes, the full
    // size the caller must provide.
    std::snprintf(out, 24, "%02x-%02x-%02x-%02x-%02x-%02x-%02x-%02x", id[0], id[1], id[2], id[3], id[4], id[5],
                  id[6], id[7]);
}

void FormatIpStatusText(IpStatusText_s* out, const IpStatusBinary_s& ipStatus)
{
    // Clearing the whole struct is what leaves dns empty, since no later line fills it.
    SfpZero(*out);
    SfpSetText(out->name, ipStatus.hostName);
    GetMacStringFromBytes(out->mac, ipStatus.mac);
    CreateIpStringFromBytes(out->ip, ipStatus.ip);
    CreateIpStringFromBytes(out->netmask, ipStatus.netmask);
    CreateIpStringFromBytes(out->gateway, ipStatus.gateway);
    out->dhcp = ipStatus.dhcp;
    out->dhcpSuccess = ipStatus.dhcpSuccess;
}
