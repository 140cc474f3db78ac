#pragma once
// The register blocks a write job sends, built from a page image just read
// and the desired settings, and the comparisons that decide whether a page
// needs writing at all. Each Apply/Build function changes only the page bytes
// that differ (in the page copy it is given; null only compares) and tells
// whether anything differed.

#include "SfpCageInfo.h"
#include "SfpFlowRecords.h"
#include "SfpRequests.h"

struct IpSet_s;

namespace sfpwrite {

// Register blocks: {start register, page bytes start .. start + len - 2}.
constexpr uint8_t kIpBlockStart = 0x97, kIpBlockLen = 31;
constexpr uint8_t kPtpBlockStart = 0x86, kPtpBlockLen = 26;
constexpr uint8_t kFlowBlockStart = 0x83, kFlowBlockLen = 76;
constexpr uint8_t kDecoderBlockStart = 0x82, kDecoderBlockLen = 70;

// Copies the page bytes of a block into it.
void MakeBlock(const uint8_t* page, uint8_t start, uint8_t len, SfpRegBlock* block);

// IP configuration of the controller page against the module's current
// status. DHCP requested: only 0xB4 = 8, when the module does not use DHCP.
bool ApplyIp(const IpSet_s& want, const IpStatusBinary_s& current, uint8_t* page);
// Program page: load (and with makeDefault set as default) element R.
// False (nothing to write) when R already runs and, if asked, is default.
bool BuildProgramBlock(uint8_t requested, uint8_t active, uint8_t defaultIndex, bool makeDefault,
                       SfpRegBlock* block);

bool PtpChanged(const SfpRefClockReq_t& want, const SfpRefClkConfigRec_s& current);
void ApplyPtp(const SfpRefClockReq_t& want, uint8_t* page);

// Against the flow records parsed from the module.
bool ApplyVideo(const SfpVideoFlowReq_t& want, const SfpVideoFlowRec_s& current, uint8_t* page);
bool ApplyAudio(const SfpAudioFlowReq_t& want, const SfpAudioFlowRec_s& current, uint8_t* page);

// The decoder output the requests ask for: the video request's reference,
// and the 16 output channels taken in order by the enabled audio flows.
void DesiredDecoder(const SfpVideoFlowReq_t& video, const SfpAudioFlowReq_t audio[kSfpAudioFlows],
                    SfpDecoderConfigRec_s* out);
// Offset mode, offsets of that mode and audio delay.
bool DecoderChanged(const SfpDecoderConfigRec_s& want, const SfpDecoderConfigRec_s& current);
// The same fields and every output channel byte, against the page.
bool ApplyDecoder(const SfpDecoderConfigRec_s& want, uint8_t* page);

} // namespace sfpwrite
