/*
 * Compares wanted module settings with the records parsed from the module, patches the differing
 * values into a 256-byte register page image and cuts the range to send out of that image. The two
 * flow functions work in two modes: a null page just tells whether something differs, so a job can
 * be planned, and a real page also receives the bytes. They are built from small compare-and-set
 * helpers whose results are OR-ed together. Decoder settings are first assembled from the video
 * and audio requests, then compared or applied. Nothing is kept between calls, so the record
 * handed in has to match the page.
 */
#include "SfpWriteBlocks.h"

#include "EmsetSfpIpSettings.h"
#include "NetworkUtils.h"
#include "SdiDictionary.h"
#include "SfpPageLayout.h"

#include <algorithm>
#include <cstring>

using namespace sfppage;

namespace sfpwrite {

namespace {

// Compares against the record, writes into the page when there is one.
template <class T> bool Differs(const T& want, const T& have, uint8_t* page, void (*put)(uint8_t*, const T&))
{
    if (want == have)
        return false;
    if (page != nullptr)
        put(page, want);
    return true;
}

// Text that is no valid address counts as no difference, so an empty or malformed field never
// causes a write. The number from GetUint32FromIpString is compared and copied as raw memory,
// which relies on its bytes already lying in the order the page uses.
bool IpDiffers(const char* text, const uint8_t have[4], uint8_t* page, uint8_t reg, bool mac)
{
    char ip[16] = {};
    SfpSetText(ip, text);
    if (!IpAddrIsValid(ip))
        return false;
    const uint32_t want = GetUint32FromIpString(ip);
    if (std::memcmp(&want, have, 4) == 0)
        return false;
    if (page == nullptr)
        return true;
    std::memcpy(page + reg, &want, 4);
    if (mac) { // the IPv4 multicast MAC of the group
        const uint8_t* b = page + reg;
        const uint8_t m[6] = {0x01, 0x00, 0x5E, uint8_t(b[1] & 0x7F), b[2], b[3]};
        std::memcpy(page + kDstMac, m, 6);
    }
    return true;
}

void PutVlan(uint8_t* page, const uint16_t& v) { PutBe16(page + kVlanId, v); }
void PutSrcPort(uint8_t* page, const uint16_t& v) { PutBe16(page + kSrcPort, v); }
void PutDstPort(uint8_t* page, const uint16_t& v) { PutBe16(page + kDstPort, v); }

// Network fields shared by the video and audio flows (zero ports and
// invalid addresses are left as the module has them).
template <class Req>
bool ApplyFlowNet(const Req& want, const SfpFlowNet_s& have, uint8_t* page)
{
    // The results are joined with |= and not ||, because a short circuit would skip the remaining
    // fields and leave them unset in the page once one had differed.
    bool changed = IpDiffers(want.dstIp, have.dstIp, page, kDstIp, true);
    changed |= Differs<uint16_t>(want.vlanId, have.vlanId, page, PutVlan);
    changed |= IpDiffers(want.igmpSrcIp, have.igmpIp, page, kIgmpIp, false);
    changed |= IpDiffers(want.srcIp, have.srcIp, page, kSrcIp, false);
    if (want.srcPort != 0)
        changed |= Differs<uint16_t>(want.srcPort, have.srcPort, page, PutSrcPort);
    if (want.dstPort != 0)
        changed |= Differs<uint16_t>(want.dstPort, have.dstPort, page, PutDstPort);
    return changed;
}

// Byte fields compared with the record and set in the page.
bool Byte(uint8_t want, uint8_t have, uint8_t* page, uint8_t reg)
{
    if (want == have)
        return false;
    if (page != nullptr)
        page[reg] = want;
    return true;
}

// Enable first: 0 = the flows agree about being off, 1 = only the enable
// byte matters (the request turns the flow off), 2 = go on with the fields.
int EnableStep(uint8_t want, uint8_t have, uint8_t* page, bool* changed)
{
    *changed = Byte(want, have, page, kFlowEnable);
    if (want == 0)
        return *changed ? 1 : 0;
    return 2;
}

} // namespace

// The len counts the leading register number, so len - 1 page bytes follow it and len must be at
// least 1. The IP block with start 0x97 and len 31 carries the 30 bytes 0x97 to 0xB4, which makes
// the DHCP register its last byte.
void MakeBlock(const uint8_t* page, uint8_t start, uint8_t len, SfpRegBlock* block)
{
    block->reg = start;
    block->len = len;
    block->data[0] = start;
    std::memcpy(block->data + 1, page + start, len - 1u);
}

// The page must not be null here, since the bytes are set without a check. For a static request
// the three addresses are copied even when equal, which changes nothing, and the return value
// comes from the comparison with current.
bool ApplyIp(const IpSet_s& want, const IpStatusBinary_s& current, uint8_t* page)
{
    if (want.IsDHCP) {
        if (current.dhcp != 0)
            return false;
        page[kDhcp] = 8;
        return true;
    }
    char ip[16] = {}, mask[16] = {}, gw[16] = {};
    SfpSetText(ip, want.IpAddress);
    SfpSetText(mask, want.Netmask);
    SfpSetText(gw, want.Gateway);
    const uint32_t v[3] = {GetUint32FromIpString(ip), GetUint32FromIpString(mask), GetUint32FromIpString(gw)};
    bool changed = std::memcmp(&v[0], current.ip, 4) != 0 || std::memcmp(&v[1], current.netmask, 4) != 0 ||
                   std::memcmp(&v[2], current.gateway, 4) != 0;
    std::memcpy(page + kIpConfig, &v[0], 4);
    std::memcpy(page + kIpConfigNetmask, &v[1], 4);
    std::memcpy(page + kIpConfigGateway, &v[2], 4);
    // Leaving DHCP is a change of its own: the module may already hold the same three addresses as
    // a lease, and the block still has to go out to clear the DHCP byte.
    if (current.dhcp != 0) {
        page[kDhcp] = 0;
        changed = true;
    }
    return changed;
}

bool BuildProgramBlock(uint8_t requested, uint8_t active, uint8_t defaultIndex, bool makeDefault,
                       SfpRegBlock* block)
{
    // The default is set just when it differs. With element 2 active, default 0 and makeDefault
    // true, the block is {kLoadPersIndex, 2, 0, 2} with len 4; if 2 were the default already,
    // there would be nothing to write and block would stay untouched.
    const bool setDefault = makeDefault && requested != defaultIndex;
    if (requested == active && !setDefault)
        return false;
    block->reg = kLoadPersIndex;
    block->data[0] = kLoadPersIndex;
    block->data[1] = requested;
    block->len = 2;
    if (setDefault) {
        block->data[2] = 0;
        block->data[3] = requested;
        block->len = 4;
    }
    return true;
}

bool PtpChanged(const SfpRefClockReq_t& want, const SfpRefClkConfigRec_s& current)
{
    // The control byte holds manual in bit 0 and mode in bits 1 and 2, so 0x05 reads as manual 1,
    // mode 2.
    return want.domainNumber != current.domainNumber || want.dscp != current.dscp ||
           want.vlanId != current.vlanId || ((current.control >> 1) & 0x03) != want.mode ||
           (current.control & 0x01) != (want.manual & 0x01);
}

void ApplyPtp(const SfpRefClockReq_t& want, uint8_t* page)
{
    // The upper five control bits keep the value read from the module: 0xF8 with mode 2 and manual
    // 1 becomes 0xFD.
    page[kRefControl] = uint8_t((page[kRefControl] & ~0x07) | ((want.mode & 0x03) << 1) | (want.manual & 0x01));
    page[kRefDomain] = want.domainNumber;
    page[kRefDscp] = want.dscp;
    PutBe16(page + kRefVlanId, want.vlanId);
}

bool ApplyVideo(const SfpVideoFlowReq_t& want, const SfpVideoFlowRec_s& have, uint8_t* page)
{
    bool changed = false;
    const int step = EnableStep(want.enable, have.flowEnable, page, &changed);
    if (step < 2)
        return changed;
    changed |= ApplyFlowNet(want, have.net, page);
    // A module whose record shows sender type 3 keeps it, whatever the request says.
    if (have.senderType != 3)
        changed |= Byte(uint8_t(want.senderType), uint8_t(have.senderType), page, kSenderType);
    changed |= Byte(want.filter, have.flowFilter, page, kFlowFilter);
    char format[32] = {};
    SfpSetText(format, want.videoFormat);
    SdiDetails sdi{};
    // An unknown format, or one whose table entry has 255 in a, leaves the three SDI bytes alone,
    // but the changes found so far still count.
    if (!LookupSdiDetails(format, &sdi) || sdi.a == 255)
        return changed;
    // Bits 0 to 3 and 6 belong to the format; bits 4, 5 and 7 stay as read. A page byte of 0xB5
    // with sdi.a 0x42 becomes 0xF2.
    if ((sdi.a & 0x4F) != (have.sdiA & 0x4F)) {
        if (page != nullptr)
            page[kSdiA] = uint8_t((page[kSdiA] & ~0x4F) | (sdi.a & 0x4F));
        changed = true;
    }
    changed |= Byte(sdi.b, have.sdiB, page, kSdiB);
    changed |= Byte(sdi.c, have.sdiC, page, kSdiC);
    return changed;
}

bool ApplyAudio(const SfpAudioFlowReq_t& want, const SfpAudioFlowRec_s& have, uint8_t* page)
{
    bool changed = false;
    const int step = EnableStep(want.enable, have.flowEnable, page, &changed);
    if (step < 2)
        return changed;
    changed |= ApplyFlowNet(want, have.net, page);
    changed |= Byte(want.filter, have.flowFilter, page, kFlowFilter);
    changed |= Byte(want.channels, have.numChannels, page, kNumChannels);
    changed |= Byte(want.packetTime, have.packetTime, page, kPacketTime);
    changed |= Byte(want.compressed, have.audioFormat, page, kAudioFormat);
    return changed;
}

void DesiredDecoder(const SfpVideoFlowReq_t& video, const SfpAudioFlowReq_t audio[kSfpAudioFlows],
                    SfpDecoderConfigRec_s* out)
{
    SfpZero(*out);
    out->offsetMode = video.offsetMode;
    out->microseconds = video.microseconds;
    out->videoLines = video.videoLines;
    out->videoPixels = video.videoPixels;
    out->audioDelay = video.audioDelay;
    int next = 0;
    for (int n = 0; n < kSfpAudioFlows && next < kSfpDecoderChannels; ++n) {
        if (!audio[n].enable)
            continue;
        // The last flow to fit is cut off at the channel limit. With 16 outputs and flows 0 and 2
        // enabled with 8 and 12 channels, outputs 0 to 7 carry flow 0 and outputs 8 to 15 the
        // first 8 channels of flow 2. Outputs left over stay zero from SfpZero.
        const int take = std::min<int>(audio[n].channels, kSfpDecoderChannels - next);
        for (int c = 0; c < take; ++c, ++next)
            out->channels[next] = {1, uint8_t(n), uint8_t(c)};
    }
}

bool DecoderChanged(const SfpDecoderConfigRec_s& want, const SfpDecoderConfigRec_s& have)
{
    if (want.offsetMode != have.offsetMode || want.audioDelay != have.audioDelay)
        return true;
    // Bit 0 of the mode selects lines and pixels, otherwise microseconds count. Offsets of the
    // unselected kind are ignored, so a stale value there causes no write.
    if (want.offsetMode & 0x01)
        return want.videoLines != have.videoLines || want.videoPixels != have.videoPixels;
    return want.microseconds != have.microseconds;
}

bool ApplyDecoder(const SfpDecoderConfigRec_s& want, uint8_t* page)
{
    // The whole page is kept for comparison, so page must be a full 256-byte image. Comparing at
    // the end covers the channel map too, which DecoderChanged does not look at.
    uint8_t before[256];
    std::memcpy(before, page, sizeof before);
    page[kDecOffsetMode] = want.offsetMode;
    if (want.offsetMode & 0x01) {
        PutBe16(page + kDecVideoLines, want.videoLines);
        PutBe16(page + kDecVideoPixels, want.videoPixels);
    } else {
        PutBe32(page + kDecMicroseconds, want.microseconds);
    }
    PutBe32(page + kDecAudioDelay, want.audioDelay);
    for (int i = 0; i < kSfpDecoderChannels; ++i) {
        // Each output takes three bytes in the order flow, channel, enabled; output 5 starts at
        // kDecChannels + 15.
        uint8_t* e = page + kDecChannels + 3 * i;
        e[0] = want.channels[i].flow;
        e[1] = want.channels[i].channel;
        e[2] = want.channels[i].enabled;
    }
    return std::memcmp(before, page, sizeof before) != 0;
}

} // namespace sfpwrite
