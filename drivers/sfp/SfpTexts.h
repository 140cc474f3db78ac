#pragma once
// Texts of the SFP states, status codes and register values, as logged and
// published. Lookups outside a table give null (the state names) or the
// empty text (WriteStateName, StatusCodeName); they never fail otherwise.

#include "SfpCageInfo.h"

#include <cstdint>

const char* SfpStateName(int state);
const char* SfpPageStateName(int state);
const char* SfpPageWriteStateName(int state);
const char* SfpWriteStateName(int state);

// The empty text outside the table.
const char* WriteStateName(int state);
const char* StatusCodeName(int code);

// Register value texts used in the status messages.
const char* SfpSenderTypeText(int32_t type);
const char* SfpPacketTimeText(uint8_t code);
const char* SfpAudioFormatText(uint8_t format);
const char* SfpPtpLockText(uint8_t lock);
const char* SfpServerModeText(uint8_t mode);
const char* SfpPtpModeText(uint8_t mode);
const char* SfpPtpPresenceText(uint8_t presence);
const char* SfpMasterControlText(uint8_t manual);
const char* SfpOffsetModeText(uint8_t mode);
// "%02x-...-%02x" over the 8 bytes; out holds 24 bytes.
void SfpGrandmasterText(char* out, const uint8_t id[8]);

// The text form of an IpStatusBinary_s.
struct IpStatusText_s {
    char name[18];
    char mac[18];
    char ip[16];
    char netmask[16];
    char gateway[16];
    char dns[16]; // stays empty
    uint8_t dhcp;
    uint8_t dhcpSuccess;
};
void FormatIpStatusText(IpStatusText_s* out, const IpStatusBinary_s& ipStatus);
