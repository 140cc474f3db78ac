#pragma once
// Records the hardware manager hands to the SFP manager (filled from the
// application server's requests and a preset's flow configuration), and the
// write-status record a cage reports back.

#include <cstdint>

// Filter-enable byte of a flow (the module's register layout).
enum SfpFilterBits_e : uint8_t {
    SFP_FILTER_SRC_IP = 0x01,
    SFP_FILTER_SRC_PORT = 0x02,
    SFP_FILTER_DST_IP = 0x08,
    SFP_FILTER_DST_PORT = 0x10,
    SFP_FILTER_DST_MAC = 0x20,
    SFP_FILTER_VLAN = 0x40,
};

// The video flow and the reference it is played against. IP texts are
// zero-terminated dotted texts.
struct SfpVideoFlowReq_t {
    uint16_t vlanId;
    char srcIp[16];
    char dstIp[16];
    char igmpSrcIp[16];
    uint16_t srcPort;
    uint16_t dstPort;
    int32_t senderType; // 0 Narrow, 1 Narrow_Linear, 2 Wide
    uint8_t enable;
    char videoFormat[32]; // an SdiDictionary name
    uint8_t filter;       // SfpFilterBits_e
    uint8_t offsetMode;   // bit 0: 1 = video lines, 0 = microseconds
    uint32_t microseconds;
    uint16_t videoLines;
    uint16_t videoPixels;
    uint32_t audioDelay;
};

struct SfpAudioFlowReq_t {
    uint16_t vlanId;
    char srcIp[16];
    char dstIp[16];
    char igmpSrcIp[16];
    uint16_t srcPort;
    uint16_t dstPort;
    uint8_t channels;
    uint8_t packetTime; // 0 1 ms, 1 125 us, 2 250 us, 3 333 us, 5 500 us
    uint8_t compressed;
    uint8_t enable;
    uint8_t filter;
};

constexpr int kSfpAudioFlows = 4;

// PTP reference-clock settings.
struct SfpRefClockReq_t {
    uint8_t manual; // 1 = manual master control
    uint8_t mode;   // 0 multicast, 2 otherwise
    uint8_t domainNumber;
    uint8_t dscp;
    uint16_t vlanId;
    uint8_t grandmasterId[8]; // carried, not written
};

// Progress of an IP-settings or firmware request (SfpWriteStatusCode_e).
struct SfpWriteStatus_s {
    int64_t requestTs; // as received with the request
    uint8_t statusCode;
};
