#pragma once
// Offsets of the fields on a software-defined module's pages (byte offsets
// into the 256-byte page image, equal to the register addresses of device
// B), and big-endian accessors. Multi-byte numbers are big-endian; IP and MAC
// addresses stay in page order.

#include "SfpFlowRecords.h"

#include <cstdint>

namespace sfppage {

// Any flow page.
constexpr uint8_t kFlowIndex = 0x82;
constexpr uint8_t kDstMac = 0x83;
constexpr uint8_t kVlanId = 0x89;
constexpr uint8_t kSrcIp = 0x8B;
constexpr uint8_t kDstIp = 0x8F;
constexpr uint8_t kSrcPort = 0x93;
constexpr uint8_t kDstPort = 0x95;
constexpr uint8_t kSsrc = 0x97;
constexpr uint8_t kPktCount = 0x9B;
constexpr uint8_t kFlowType = 0xAA;
constexpr uint8_t kRtpPayloadType = 0xAB;
constexpr uint8_t kSenderType = 0xAC;
constexpr uint8_t kFlowEnable = 0xAD;
constexpr uint8_t kFlowFilter = 0xBE;
constexpr uint8_t kIgmpIp = 0xC9;

// Video (2110) and 2022 flow page.
constexpr uint8_t kSdiA = 0xA0;
constexpr uint8_t kSdiB = 0xA1;
constexpr uint8_t kSdiC = 0xAE;
constexpr uint8_t kSequenceErrors = 0xA5;
constexpr uint8_t k2022Word = 0xA5;
constexpr uint8_t k2022DatagramRate = 0xD1;
constexpr uint8_t k2022Alive = 0xD4;

// Audio flow pages.
constexpr uint8_t kSamplingRate = 0xA0;
constexpr uint8_t kNumChannels = 0xA2;
constexpr uint8_t kPacketTime = 0xA4;
constexpr uint8_t kAudioFormat = 0xB2;

// Decoder-output page.
constexpr uint8_t kDecChannels = 0x82;
constexpr uint8_t kDecOffsetMode = 0xB2;
constexpr uint8_t kDecMicroseconds = 0xB3;
constexpr uint8_t kDecVideoLines = 0xB7;
constexpr uint8_t kDecVideoPixels = 0xB9;
constexpr uint8_t kDecStatus = 0xBB;
constexpr uint8_t kDecAudioDelay = 0xC2;

// Reference-clock page.
constexpr uint8_t kRefStatus = 0x83;
constexpr uint8_t kRefLock = 0x84;
constexpr uint8_t kRefPresence = 0x85;
constexpr uint8_t kRefControl = 0x86;
constexpr uint8_t kRefDomain = 0x87;
constexpr uint8_t kRefDscp = 0x88;
constexpr uint8_t kRefGrandmasterLast = 0x90; // 0x89..0x90, stored reversed
constexpr uint8_t kRefVlanId = 0x9D;

// Controller page.
constexpr uint8_t kFpgaFunction = 0x83;
constexpr uint8_t kIpMac = 0x85;
constexpr uint8_t kIpAddressCurrent = 0x8B;
constexpr uint8_t kIpNetmaskCurrent = 0x8F;
constexpr uint8_t kIpGatewayCurrent = 0x93;
constexpr uint8_t kIpConfig = 0x97; // writable configuration 0x97..0xB4
constexpr uint8_t kIpConfigNetmask = 0x9B;
constexpr uint8_t kIpConfigGateway = 0x9F;
constexpr uint8_t kIpHostName = 0xA3;
constexpr uint8_t kIpHostNameLen = 17;
constexpr uint8_t kDhcp = 0xB4;

// Program page.
constexpr uint8_t kCurPersIndex = 0x82;
constexpr uint8_t kLoadPersIndex = 0x83;
constexpr uint8_t kCurDefaultPersIndex = 0x84;
constexpr uint8_t kPers[4] = {0x88, 0x93, 0x9E, 0xA9};

// Diagnostic half page (SFF-8472 A2h).
constexpr uint8_t kTemperature = 0x60;
constexpr uint8_t kSupply = 0x62;
constexpr uint8_t kAlarmFlags = 0x70;
constexpr uint8_t kWarningFlags = 0x74;

inline uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t Be24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
inline uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | Be24(p + 1); }
inline void PutBe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void PutBe32(uint8_t* p, uint32_t v)
{
    PutBe16(p, uint16_t(v >> 16));
    PutBe16(p + 2, uint16_t(v));
}

// Reads the fields every flow page shares.
void ReadFlowNet(const uint8_t* page, SfpFlowNet_s* net);

} // namespace sfppage
