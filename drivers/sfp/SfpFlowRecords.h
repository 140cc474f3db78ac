#pragma once
// What a software-defined module's flow pages hold, decoded. Each cage keeps
// its own set of these records (cSfpVideoFlow and the other flow classes);
// numbers are host order, addresses and MAC addresses page (network) order.

#include <cstdint>

// Fields every flow page carries at the same offsets.
struct SfpFlowNet_s {
    uint8_t flowIndex;
    uint8_t dstMac[6];
    uint16_t vlanId;
    uint8_t srcIp[4];
    uint8_t dstIp[4];
    uint8_t igmpIp[4];
    uint16_t srcPort;
    uint16_t dstPort;
    uint32_t ssrc;
    uint32_t pktCount;
};

struct SfpVideoFlowRec_s {
    SfpFlowNet_s net;
    uint8_t sdiA;
    uint8_t sdiB;
    uint16_t sequenceErrors;
    int32_t flowType;
    uint8_t rtpPayloadType;
    int32_t senderType;
    uint8_t flowEnable;
    uint8_t sdiC;
    uint8_t flowFilter;
};

struct SfpAudioFlowRec_s {
    SfpFlowNet_s net;
    uint16_t samplingRate;
    uint8_t numChannels;
    uint8_t packetTime;
    uint8_t audioFormat;
    int32_t flowType;
    uint8_t rtpPayloadType;
    uint8_t flowEnable;
    uint8_t flowFilter;
};

constexpr int kSfpDecoderChannels = 16;

struct SfpDecoderChannel_s {
    uint8_t enabled;
    uint8_t flow;
    uint8_t channel;
};

struct SfpDecoderConfigRec_s {
    SfpDecoderChannel_s channels[kSfpDecoderChannels];
    uint8_t offsetMode;
    uint32_t microseconds;
    uint16_t videoLines;
    uint16_t videoPixels;
    uint32_t audioDelay;
    uint8_t status;
};

struct SfpRefClkConfigRec_s {
    uint8_t status;
    uint8_t presence;
    uint8_t lock;
    uint8_t control;
    uint8_t domainNumber;
    uint8_t dscp;
    uint16_t vlanId;
    uint8_t grandmasterId[8];
};

struct Sfp2022FlowRec_s {
    SfpFlowNet_s net;
    uint8_t sdiA;
    uint8_t sdiB;
    uint8_t enabled;
    uint8_t sdiC;
    uint32_t word; // carried as read (native order)
    uint8_t alive;
    uint32_t datagramRate;
    uint8_t flowFilter;
};
