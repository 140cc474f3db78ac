/*
 * Builds two JSON texts: the state of all cages with their flows, and the progress of one write
 * request. The flow message is assembled from the inside out: small helpers turn register records
 * into objects, Signals2110 or Signals2022 groups them, and CageObject decides how much of a cage
 * is shown. Nothing is read from a module here; the data comes from the records that the manager
 * and its cages already hold. Each value is created with the allocator of the one document it ends
 * up in, and the document is serialised before it goes out of scope.
 */
#include "SfpStatusJson.h"

#include "MqPreset.h"
#include "MqSfp.h"
#include "NetworkUtils.h"
#include "Sfp.h"
#include "SfpApprovalTables.h"
#include "SfpJson.h"
#include "SfpManager.h"
#include "SfpNetworkConfigJson.h"
#include "SfpPersonality.h"
#include "SfpTexts.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <exception>

using rapidjson::Value;

namespace {

std::string Compact(const Value& doc)
{
    // The characters belong to sb, so they are copied into the returned string before sb is
    // destroyed.
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    doc.Accept(w);
    return std::string(sb.GetString(), sb.GetSize());
}

Value IpText(const uint8_t bytes[4], SfpJsonAlloc& a)
{
    char text[16];
    CreateIpStringFromBytes(text, bytes);
    return SfpJsonText(text, a);
}

Value NetworkObject(const SfpFlowNet_s& net, SfpJsonAlloc& a)
{
    char mac[18];
    GetMacStringFromBytes(mac, net.dstMac);
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqsfp::kSourceIp), IpText(net.srcIp, a), a);
    o.AddMember(SfpJsonKey(mqsfp::kDestinationIp), IpText(net.dstIp, a), a);
    o.AddMember(SfpJsonKey(mqsfp::kIgmpSrcIp), IpText(net.igmpIp, a), a);
    o.AddMember(SfpJsonKey(mqsfp::kDestinationMac), SfpJsonText(mac, a), a);
    o.AddMember(SfpJsonKey(mqsfp::kDestinationPort), Value(unsigned(net.dstPort)), a);
    o.AddMember(SfpJsonKey(mqsfp::kSourcePort), Value(unsigned(net.srcPort)), a);
    o.AddMember(SfpJsonKey(mqsfp::kVlanTag), Value(unsigned(net.vlanId)), a);
    o.AddMember(SfpJsonKey(mqsfp::kPacketCount), Value(net.pktCount), a);
    return o;
}

// Spells out the filter byte as one boolean per criterion. For example 0x48 gives true for
// destination IP (0x08) and VLAN (0x40) and false for the other four. Bits 0x04 and 0x80 have no
// member and are dropped.
Value FilterObject(uint8_t filter, SfpJsonAlloc& a)
{
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqsfp::kSourceIp), Value((filter & SFP_FILTER_SRC_IP) != 0), a);
    o.AddMember(SfpJsonKey(mqsfp::kSourcePort), Value((filter & SFP_FILTER_SRC_PORT) != 0), a);
    o.AddMember(SfpJsonKey(mqsfp::kDestinationIp), Value((filter & SFP_FILTER_DST_IP) != 0), a);
    o.AddMember(SfpJsonKey(mqsfp::kDestinationPort), Value((filter & SFP_FILTER_DST_PORT) != 0), a);
    o.AddMember(SfpJsonKey(mqsfp::kDestinationMac), Value((filter & SFP_FILTER_DST_MAC) != 0), a);
    o.AddMember(SfpJsonKey(mqsfp::kVlanTag), Value((filter & SFP_FILTER_VLAN) != 0), a);
    return o;
}

// A cleared record (0xFF) is not an enabled flow.
bool Enabled(uint8_t flowEnable) { return flowEnable != 0 && flowEnable != 0xFF; }

// Starts the object of a video, audio or 2022 flow; the caller adds the members special to its
// kind. A flow that is not enabled gets its name and the enable flag alone. This matters because
// the video parser leaves the other fields at older values when a flow is disabled, and those must
// not be published as current.
Value FlowHead(const char* name, bool enabled, const SfpFlowNet_s& net, uint8_t filter, SfpJsonAlloc& a)
{
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqsfp::kFlow), SfpJsonLiteral(name), a);
    o.AddMember(SfpJsonKey(mqsfp::kEnableFlow), Value(enabled), a);
    if (enabled) {
        o.AddMember(SfpJsonKey(mqsfp::kNetworkSettings), NetworkObject(net, a), a);
        o.AddMember(SfpJsonKey(mqsfp::kFilter), FilterObject(filter, a), a);
    }
    return o;
}

Value VideoObject(const cSfpVideoFlow& video, SfpJsonAlloc& a)
{
    const SfpVideoFlowRec_s& r = video.mRecord;
    Value o = FlowHead("Video", Enabled(r.flowEnable), r.net, r.flowFilter, a);
    // Same test as for FlowHead, so the format and error count appear exactly when the network
    // settings do.
    if (Enabled(r.flowEnable)) {
        o.AddMember(SfpJsonKey(mqsfp::kSenderType), SfpJsonLiteral(SfpSenderTypeText(r.senderType)), a);
        o.AddMember(SfpJsonKey(mqsfp::kSequenceError), Value(unsigned(r.sequenceErrors)), a);
        o.AddMember(SfpJsonKey(mqsfp::kVideoFormat), SfpJsonText(video.VideoFormatText(), a), a);
    }
    return o;
}

// n is the zero-based flow number and indexes names directly, so it must lie in 0 to
// kSfpAudioFlows - 1, as the loop in Signals2110 ensures.
Value AudioObject(const SfpAudioFlowRec_s& r, int n, SfpJsonAlloc& a)
{
    static const char* const names[kSfpAudioFlows] = {"Audio 1", "Audio 2", "Audio 3", "Audio 4"};
    Value o = FlowHead(names[n], Enabled(r.flowEnable), r.net, r.flowFilter, a);
    if (Enabled(r.flowEnable)) {
        o.AddMember(SfpJsonKey(mqsfp::kNumberOfSdiChannels), Value(unsigned(r.numChannels)), a);
        o.AddMember(SfpJsonKey(mqsfp::kSamplingRate), Value(unsigned(r.samplingRate)), a);
        o.AddMember(SfpJsonKey(mqsfp::kAudioPacketTime), SfpJsonLiteral(SfpPacketTimeText(r.packetTime)), a);
        o.AddMember(SfpJsonKey(mqsfp::kAudioFormat), SfpJsonLiteral(SfpAudioFormatText(r.audioFormat)), a);
    }
    return o;
}

Value PtpObject(const SfpRefClkConfigRec_s& r, SfpJsonAlloc& a)
{
    char gm[24];
    SfpGrandmasterText(gm, r.grandmasterId);
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqsfp::kPtpStatus), SfpJsonLiteral(SfpPtpLockText(r.lock)), a);
    // The control byte carries two settings: bits 1 and 2 are the mode, bit 0 is manual master
    // control. With 0x05 the mode is (5 >> 1) & 3 = 2, "Unicast", and bit 0 gives "Manual".
    o.AddMember(SfpJsonKey(mqsfp::kPtpMode), SfpJsonLiteral(SfpPtpModeText(uint8_t((r.control >> 1) & 0x03))), a);
    o.AddMember(SfpJsonKey(mqsfp::kPtpPresence), SfpJsonLiteral(SfpPtpPresenceText(r.presence)), a);
    o.AddMember(SfpJsonKey(mqsfp::kPtpMaster), SfpJsonLiteral(SfpMasterControlText(r.control & 0x01)), a);
    o.AddMember(SfpJsonKey(mqsfp::kGmid), SfpJsonText(gm, a), a);
    o.AddMember(SfpJsonKey(mqsfp::kDomainNumber), Value(unsigned(r.domainNumber)), a);
    o.AddMember(SfpJsonKey(mqsfp::kDscp), Value(unsigned(r.dscp)), a);
    o.AddMember(SfpJsonKey(mqsfp::kVlanId), Value(unsigned(r.vlanId)), a);
    return o;
}

Value ReferenceObject(const SfpDecoderConfigRec_s& r, SfpJsonAlloc& a)
{
    // Bit 0 alone selects the unit, and the other bits are ignored. Just the fields of the
    // selected unit are published, so a reader has to look at the offset mode before expecting
    // lines and pixels or microseconds.
    const bool lines = (r.offsetMode & 0x01) != 0;
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqsfp::kOffsetMode), SfpJsonLiteral(SfpOffsetModeText(lines ? 1 : 0)), a);
    if (lines) {
        o.AddMember(SfpJsonKey(mqsfp::kVideoPixels), Value(unsigned(r.videoPixels)), a);
        o.AddMember(SfpJsonKey(mqsfp::kVideoLines), Value(unsigned(r.videoLines)), a);
    } else {
        o.AddMember(SfpJsonKey(mqsfp::kMicroseconds), Value(int64_t(r.microseconds)), a);
    }
    o.AddMember(SfpJsonKey(mqsfp::kAudioDelay), Value(int64_t(r.audioDelay)), a);
    return o;
}

// Combines four separate records of the cage: video, audio, reference clock and decoder. The PTP
// and reference sections are added even when no flow is enabled.
Value Signals2110(const cSfp& cage, SfpJsonAlloc& a)
{
    Value primary(rapidjson::kArrayType);
    // Video comes first and the audio flows follow in number order, so the array has five entries
    // whether or not the flows are enabled.
    primary.PushBack(VideoObject(cage.Video(), a), a);
    for (int n = 0; n < kSfpAudioFlows; ++n)
        primary.PushBack(AudioObject(cage.Audio().mRecords[n], n, a), a);
    Value flows(rapidjson::kObjectType);
    // AddMember moves its value: primary is null after this line, and so is flows after it joins
    // s. Fill a container completely before attaching it.
    flows.AddMember(SfpJsonKey(mqsfp::kPrimary), primary, a);
    Value s(rapidjson::kObjectType);
    s.AddMember(SfpJsonKey(mqsfp::kFlows), flows, a);
    s.AddMember(SfpJsonKey(mqsfp::kPtp), PtpObject(cage.RefClk().mRecord, a), a);
    s.AddMember(SfpJsonKey(mqsfp::kReference), ReferenceObject(cage.Decoder().mRecord, a), a);
    return s;
}

// Has the same outer shape as the 2110 form, a primary array inside the flows object, but with a
// single flow and no PTP or reference section.
Value Signals2022(const cSfp& cage, SfpJsonAlloc& a)
{
    const Sfp2022FlowRec_s& r = cage.Flow2022().mRecord;
    const bool enabled = r.enabled != 0;
    Value flow = FlowHead("2022", enabled, r.net, r.flowFilter, a);
    if (enabled) {
        flow.AddMember(SfpJsonKey(mqsfp::kVideoFormat), SfpJsonText(cage.Flow2022().VideoFormatText(), a), a);
        flow.AddMember(SfpJsonKey(mqsfp::kIsAlive), Value(r.alive != 0), a);
        flow.AddMember(SfpJsonKey(mqsfp::kDataGramRate), Value(int64_t(r.datagramRate)), a);
    }
    Value primary(rapidjson::kArrayType);
    primary.PushBack(flow, a);
    Value flows(rapidjson::kObjectType);
    flows.AddMember(SfpJsonKey(mqsfp::kPrimary), primary, a);
    Value s(rapidjson::kObjectType);
    s.AddMember(SfpJsonKey(mqsfp::kFlows), flows, a);
    return s;
}

// Builds the entry of one cage in stages and returns early once the remaining data would have no
// meaning. The index counts from 0, while the published cage number counts from 1.
Value CageObject(const cSfpManager& manager, int index, SfpJsonAlloc& a)
{
    const SfpCageInfo_s& info = manager.CageInfo(index);
    Value o(rapidjson::kObjectType);
    o.AddMember(SfpJsonKey(mqpreset::kSlot), Value(0u), a);
    o.AddMember(SfpJsonKey(mqpreset::kCage), Value(unsigned(index + 1)), a);
    o.AddMember(SfpJsonKey(mqsfp::kPresent), Value(info.present != 0), a);
    o.AddMember(SfpJsonKey(mqsfp::kSoftwareDefined), Value(info.hw.swDefined != 0), a);
    // An empty cage or a plain module ends here with four members: slot, cage, presence and the
    // software-defined flag.
    if (!info.present || !info.hw.swDefined)
        return o;
    // Guards both uses of activePersonality as an array index below. When it is out of range the
    // personality is still published, as an empty object, and the signals are left out.
    const bool indexOk = info.activePersonality < kSfpPersonalities;
    Value pers(rapidjson::kObjectType);
    if (indexOk)
        cSfpPersonality::AddToJson(info.personalities[info.activePersonality], pers, a);
    o.AddMember(SfpJsonKey(mqsfp::kPersonality), pers, a);
    AddSfpNetworkConfigJson(info, o, a);
    const cSfp* cage = manager.Cage(index);
    if (!indexOk || cage == nullptr)
        return o;
    // The id of the active personality decides which flow records apply. An id of neither family
    // yields a cage entry without signals.
    const uint32_t id = info.personalities[info.activePersonality].id;
    if (SfpIs2110Personality(id))
        o.AddMember(SfpJsonKey(mqsfp::kSignals), Signals2110(*cage, a), a);
    else if (SfpIs2022Personality(id))
        o.AddMember(SfpJsonKey(mqsfp::kSignals), Signals2022(*cage, a), a);
    return o;
}

} // namespace

std::string GetFlowStatusMessageStr(const cSfpManager& manager)
{
    // Free functions have no logging members of their own, so the manager's logger and level are
    // brought in under the usual names for SITE_ERROR.
    Logger* const mpLogger = cSfpManager::mpLogger;
    const LogLevel_e mLogLevel = cSfpManager::mLogLevel;
    try {
        rapidjson::Document doc(rapidjson::kObjectType);
        SfpJsonAlloc& a = doc.GetAllocator();
        Value cages(rapidjson::kArrayType);
        // Empty cages get an entry too, so array position i always describes cage i + 1.
        for (int i = 0; i < kSfpCages; ++i)
            cages.PushBack(CageObject(manager, i, a), a);
        doc.AddMember(SfpJsonKey(mqsfp::kSfpInfo), cages, a);
        // The text is an independent copy, so it outlives doc and its allocator.
        return Compact(doc);
    } catch (const std::exception& e) {
        SITE_ERROR("GetFlowStatusMessageStr Exception %s", e.what());
        return std::string();
    }
}

std::string SfpWriteStatusJson(int cageIndex, const SfpWriteStatus_s& status)
{
    Logger* const mpLogger = cSfpManager::mpLogger;
    const LogLevel_e mLogLevel = cSfpManager::mLogLevel;
    try {
        rapidjson::Document doc(rapidjson::kObjectType);
        SfpJsonAlloc& a = doc.GetAllocator();
        doc.AddMember(SfpJsonKey(mqpreset::kSlot), Value(0u), a);
        doc.AddMember(SfpJsonKey(mqpreset::kCage), Value(unsigned(cageIndex + 1)), a);
        doc.AddMember(SfpJsonKey(mqsfp::kStatusCode), Value(unsigned(status.statusCode)), a);
        // A code outside the table gives an empty text here, while the number above is still
        // published as received.
        doc.AddMember(SfpJsonKey(mqsfp::kStatusCodeStr), SfpJsonLiteral(StatusCodeName(status.statusCode)), a);
        doc.AddMember(SfpJsonKey(mqsfp::kCmdTs), Value(status.requestTs), a);
        return Compact(doc);
    } catch (const std::exception& e) {
        SITE_ERROR("cSfpManager::GetWriteStatusMessageStr Exception %s", e.what());
        return std::string();
    }
}
