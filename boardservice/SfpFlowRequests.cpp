/*
 * Turns a cage's parsed flow configuration into the video, audio and reference clock records the
 * SFP manager takes. ApplyPresetSfpFlows walks the cages; BuildSfpFlowRequests clears the records
 * and then runs one filler per kind, with the video and audio fillers sharing FillNetwork for
 * addressing. The clearing has to come first, because the fillers return early or skip fields and
 * rely on the zeroes already there.
 */
#include "boardservice/SfpFlowRequests.h"

#include "EmsetConfParser.h"
#include "MqSfp.h"
#include "SfpCageInfo.h"
#include "SfpManager.h"

#include <cstdio>
#include <strings.h>

namespace rackd {

namespace {

// Out-of-range values become 0 rather than the limit: with a maximum of 4095, 4095 is kept and
// 4096 gives 0.
uint16_t Bounded16(uint32_t v, uint32_t max) { return v <= max ? uint16_t(v) : 0; }
uint8_t Bounded8(int v, int max) { return v >= 0 && v <= max ? uint8_t(v) : 0; }

bool Is(const char* text, const char* word) { return strcasecmp(text, word) == 0; }
bool Begins(const char* text, const char* word) { return strncasecmp(text, word, std::strlen(word)) == 0; }

int32_t SenderType(const char* text)
{
    if (Is(text, mqsfp::kSenderNarrowLinear))
        return 1;
    return Is(text, mqsfp::kSenderWide) ? 2 : 0; // narrow: "Narrow" and anything else
}

// Packet times outside this list, such as 1000, give code 0.
uint8_t PacketTimeCode(uint32_t us)
{
    switch (us) {
    case 125: return 1;
    case 250: return 2;
    case 333: return 3;
    case 500: return 5;
    default: return 0;
    }
}

// The destination IP is matched in every filter; the other bits are added only where the flow asks
// for them.
uint8_t Filter(const cEmsetFilter& f)
{
    return uint8_t(SFP_FILTER_DST_IP | (f.GetDSTPort() ? SFP_FILTER_DST_PORT : 0) |
                   (f.GetDSTMac() ? SFP_FILTER_DST_MAC : 0) | (f.GetVLAN() ? SFP_FILTER_VLAN : 0) |
                   (f.GetSrcPort() ? SFP_FILTER_SRC_PORT : 0) | (f.GetSrcIP() ? SFP_FILTER_SRC_IP : 0));
}

// A template because the video and audio records are separate types that share these field names.
template <class Req> void FillNetwork(const cEmsetPrimaryFlow& flow, Req* r)
{
    r->vlanId = Bounded16(flow.GetVLANTag(), 4095);
    SfpSetText(r->srcIp, flow.GetSourceIP());
    SfpSetText(r->dstIp, flow.GetDestinationIP());
    SfpSetText(r->igmpSrcIp, flow.GetIGMPSrcIP());
    r->srcPort = Bounded16(flow.GetSourcePort(), 65535);
    r->dstPort = Bounded16(flow.GetDestinationPort(), 65535);
    r->filter = Filter(flow);
}

void FillVideo(const cEmsetInfo& conf, SfpVideoFlowReq_t* v)
{
    const cEmsetPrimaryFlow* flow = conf.GetPrimaryFlow(EmsetFlow_VIDEO);
    if (flow == nullptr)
        return;
    v->enable = flow->GetEnableFlow() ? 1 : 0;
    if (!v->enable)
        return;
    FillNetwork(*flow, v);
    v->senderType = SenderType(flow->GetSenderType());
    SfpSetText(v->videoFormat, flow->GetVideoFormat());
    // Any other text selects mode 0. The microseconds, lines and pixels are filled in whichever
    // mode is chosen.
    v->offsetMode = Is(conf.GetOffsetMode(), mqsfp::kOffsetVideoLines) ? 1 : 0;
    v->microseconds = conf.GetuSecondUnits();
    v->videoLines = Bounded16(conf.GetVideoLines(), 65535);
    v->videoPixels = Bounded16(conf.GetVideoPixels(), 65535);
    v->audioDelay = 0;
}

void FillAudio(const cEmsetPrimaryFlow* flow, SfpAudioFlowReq_t* a)
{
    if (flow == nullptr)
        return;
    a->enable = flow->GetEnableFlow() ? 1 : 0;
    if (!a->enable)
        return;
    FillNetwork(*flow, a);
    // Unlike the bounded numbers, the channel count is held at 16. The limit is applied before
    // narrowing, since 260 cast straight to 8 bits would turn into 4.
    a->channels = uint8_t(flow->GetNumberOfSDIChannels() <= 16 ? flow->GetNumberOfSDIChannels() : 16);
    a->packetTime = PacketTimeCode(flow->GetAudioPacketTime());
    a->compressed = Is(flow->GetAudioFormat(), mqsfp::kAudioCompressed) ? 1 : 0;
}

void FillPtp(const cEmsetInfo& conf, SfpRefClockReq_t* p)
{
    p->manual = Begins(conf.GetPTPMaster(), mqsfp::kPtpMasterManual) ? 1 : 0;
    p->mode = Begins(conf.GetPTPMode(), mqsfp::kPtpModeMulticast) ? 0 : 2;
    p->domainNumber = Bounded8(conf.GetDomainNumber(), 255);
    p->dscp = Bounded8(conf.GetDSCP(), 63);
    // A negative VLAN is replaced by 65536, which lies above the 4095 limit and so ends up as 0.
    p->vlanId = Bounded16(uint32_t(conf.GetVlanID() >= 0 ? conf.GetVlanID() : 65536), 4095);
    uint8_t gm[8] = {};
    // Parsed into a local array and copied only when all eight hex bytes are read, so a partial
    // identity leaves the record's zeroes whole.
    if (std::sscanf(conf.GetGMID(), "%02hhx-%02hhx-%02hhx-%02hhx-%02hhx-%02hhx-%02hhx-%02hhx", &gm[0], &gm[1], &gm[2],
                    &gm[3], &gm[4], &gm[5], &gm[6], &gm[7]) == 8)
        std::memcpy(p->grandmasterId, gm, sizeof gm);
}

} // namespace

void BuildSfpFlowRequests(const cEmsetInfo& conf, SfpVideoFlowReq_t* video,
                          SfpAudioFlowReq_t audio[kSfpAudioFlows], SfpRefClockReq_t* ptp)
{
    SfpZero(*video);
    for (int n = 0; n < kSfpAudioFlows; ++n)
        SfpZero(audio[n]);
    SfpZero(*ptp);
    FillVideo(conf, video);
    // Relies on the audio flow values following EmsetFlow_AUDIO_1 without gaps.
    for (int n = 0; n < kSfpAudioFlows; ++n)
        FillAudio(conf.GetPrimaryFlow(EmsetFlow_e(EmsetFlow_AUDIO_1 + n)), &audio[n]);
    FillPtp(conf, ptp);
}

void ApplyPresetSfpFlows(const cEmsetConfParser& conf, cSfpManager& manager)
{
    for (uint32_t cage = 1; cage <= kSfpCages; ++cage) {
        const cEmsetInfo* info = conf.GetEmsetInfoForSFP(0, cage);
        // The manager is not called for a cage without a configuration, so this pass sends it
        // nothing.
        if (info == nullptr)
            continue;
        SfpVideoFlowReq_t video;
        SfpAudioFlowReq_t audio[kSfpAudioFlows];
        SfpRefClockReq_t ptp;
        BuildSfpFlowRequests(*info, &video, audio, &ptp);
        // Cages count from 1 in the configuration and from 0 in the manager, so cage 4 is passed
        // as 3.
        manager.SetFlowsAndRefClock(int(cage) - 1, video, audio, ptp);
    }
}

} // namespace rackd
