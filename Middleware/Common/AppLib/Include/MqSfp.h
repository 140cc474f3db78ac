#pragma once
// The SFP modules' documents, one JSON object per message:
//   - the IP flows the preset configures (its "EmsetConfig": one object per
//     module) and the application server's SFP requests ("AppSfpIpSettings",
//     "AppSfpPTPSettings", "AppSfpLoadFirmWare", "AppSfpModuleConfStatus"),
//     read by Rackd (the sfp/ parsers);
//   - the flow status Rackd reports in the same structure ("HwmSfpFlowStatus":
//     kSfpInfo, one object per cage; "HwmSfpWriteReqStatus"), written by
//     SfpStatusJson.cpp with the module's personality and network settings.
// A module is named by mqpreset::kSlot and mqpreset::kCage.

namespace mqsfp {

// A module and its signals.
constexpr const char* kSfpInfo = "SfpInfo"; // the status: an array of the cages' objects
constexpr const char* kDisplayName = "DisplayName";
constexpr const char* kEnable = "Enable";
constexpr const char* kPresent = "Present";
constexpr const char* kSoftwareDefined = "Software-Defined";
constexpr const char* kPersonality = "Personality";
constexpr const char* kSignals = "Signals";
constexpr const char* kFlows = "Flows";
constexpr const char* kPrimary = "Primary"; // an array of flows
constexpr const char* kReference = "Reference";
constexpr const char* kPtp = "PTP";

// A flow.
constexpr const char* kFlow = "Flow";
constexpr const char* kEnableFlow = "EnableFlow";
constexpr const char* kSenderType = "SenderType";
constexpr const char* kVideoFormat = "VideoFormat";
constexpr const char* kAudioPacketTime = "AudioPacketTime";
constexpr const char* kAudioFormat = "AudioFormat";
constexpr const char* kNumberOfSdiChannels = "NumberOfSDIChannels";
constexpr const char* kNetworkSettings = "NetworkSettings";
constexpr const char* kFilter = "Filter";
// Only in the status.
constexpr const char* kSequenceError = "SequenceError";
constexpr const char* kSamplingRate = "SamplingRate";
constexpr const char* kIsAlive = "isAlive";
constexpr const char* kDataGramRate = "DataGramRate";

// A flow's network settings (the status's filter has the same keys, as
// booleans).
constexpr const char* kEnableIgmp = "EnableIGMP";
constexpr const char* kSourceIp = "SourceIP";
constexpr const char* kSourcePort = "SourcePort";
constexpr const char* kIgmpSrcIp = "IGMPSrcIP";
constexpr const char* kDestinationIp = "DestinationIP";
constexpr const char* kDestinationPort = "DestinationPort";
constexpr const char* kDestinationMac = "DestinationMAC"; // only in the status
constexpr const char* kVlanTag = "VLANTag";
constexpr const char* kPacketCount = "PacketCount"; // only in the status
// The configuration's filter spells its flags otherwise.
constexpr const char* kFilterVlan = "VLAN";
constexpr const char* kFilterDstMac = "DSTMac";
constexpr const char* kFilterDstPort = "DSTPort";
constexpr const char* kFilterDstIp = "DSTIP";
constexpr const char* kFilterSrcPort = "SrcPort";
constexpr const char* kFilterSrcIp = "SrcIP";

// The reference (video timing) and PTP.
constexpr const char* kVideoLines = "VideoLines";
constexpr const char* kVideoPixels = "VideoPixels";
constexpr const char* kMicroseconds = "uSecondUnits";
constexpr const char* kOffsetMode = "OffsetMode";
constexpr const char* kAudioDelay = "AudioDelay"; // only in the status
constexpr const char* kPtpStatus = "PTPStatus";   // only in the status
constexpr const char* kPtpMode = "PTPMode";
constexpr const char* kPtpPresence = "PTPPresence"; // only in the status
constexpr const char* kPtpMaster = "PTPMaster";
constexpr const char* kGmid = "GMID";
constexpr const char* kDomainNumber = "DomainNumber";
constexpr const char* kDscp = "DSCP";
constexpr const char* kVlanId = "VlanID";

// The words of the preset's flows and reference that Rackd acts on, compared
// without regard to case; a PTP mode or master by its beginning. Any other
// sender type is the narrow one.
constexpr const char* kSenderNarrowLinear = "Narrow_Linear";
constexpr const char* kSenderWide = "Wide";
constexpr const char* kAudioCompressed = "Compressed"; // anything else is uncompressed
constexpr const char* kOffsetVideoLines = "Video lines"; // anything else counts microseconds
constexpr const char* kPtpModeMulticast = "Multicast";
constexpr const char* kPtpMasterManual = "Manual";

// The application server's requests.
constexpr const char* kSfpCageNo = "SfpCageNo";
constexpr const char* kCount = "Count";
constexpr const char* kRequestTs = "RequestTS";
constexpr const char* kIp = "IP";
constexpr const char* kGateway = "Gateway";
constexpr const char* kNetmask = "Netmask";
constexpr const char* kElementId = "ElementId";
constexpr const char* kMakeDefault = "MakeDefault";

// A write request's status ("HwmSfpWriteReqStatus").
constexpr const char* kStatusCode = "StatusCode";
constexpr const char* kStatusCodeStr = "StatusCodeStr";
constexpr const char* kCmdTs = "CmdTS";

// The module's personality and network settings in the status.
constexpr const char* kPersonalityId = "Id";
constexpr const char* kApproved = "Approved";
constexpr const char* kPersonalityVersion = "Version";
constexpr const char* kTag = "Tag";
constexpr const char* kNetworkName = "Name";
constexpr const char* kMac = "Mac";
constexpr const char* kAddress = "Address";
constexpr const char* kMask = "Mask";
constexpr const char* kDhcp = "Dhcp";
constexpr const char* kDhcpSuccess = "DhcpSuccess";
constexpr const char* kNetworkConfig = "Network Config"; // an object of the six above

} // namespace mqsfp
