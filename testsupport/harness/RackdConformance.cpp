/*
 * Describes, as JSON shapes and frame lengths, the messages a hardware manager publishes, and
 * pairs these descriptions with the endpoints they arrive on. Small builders compose JsonShape
 * trees from the leaves up; RackdStatesTable files them under topic names, while four smaller
 * tables describe raw meter and loudness frames. RackdEndpoints joins tables and endpoint names
 * into the list a cStateObserver takes, which checks a message against the table of the endpoint
 * it came in on. The shapes also feed the samples in ValidMessages.cpp, so a change here alters
 * both what is accepted and what is offered as a valid message.
 */
#include "harness/RackdConformance.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <cstdio>

namespace harness {

namespace {

using namespace mqnames;

// "HwmSfpWriteReqStatus" texts of the write status codes 0..8 (empty for
// another code).
JsonShapePtr WriteStatusText()
{
    // Order matters beyond the check: SampleOf picks the first text, so "OK" has to stay in front
    // for generated samples to show a successful write.
    return OneOfTexts({"OK", "In Progress", "Invalid Cmd", "Invalid Sfp", "Sfp Not Ready", "Sfp I2C Error",
                       "Sfp Page Error", "Another command is still in progress", "Invalid Params for Cmd", ""});
}

// Shared by the video, audio and 2022 flows. A flow may leave out NetworkSettings altogether, but
// once the object is there, none of its eight members may be missing.
JsonShapePtr SfpNetworkSettings()
{
    return Object({Member("SourceIP", String()), Member("DestinationIP", String()), Member("IGMPSrcIP", String()),
                   Member("DestinationMAC", String()), Member("DestinationPort", Uint()),
                   Member("SourcePort", Uint()), Member("VLANTag", Uint()), Member("PacketCount", Uint())});
}

// These names repeat those of SfpNetworkSettings with a Bool in place of the value: SourcePort is
// a number there and true or false here. IGMPSrcIP and PacketCount have no counterpart.
JsonShapePtr SfpFilter()
{
    return Object({Member("SourceIP", Bool()), Member("SourcePort", Bool()), Member("DestinationIP", Bool()),
                   Member("DestinationPort", Bool()), Member("DestinationMAC", Bool()), Member("VLANTag", Bool())});
}

// The Flow text tells the flows apart: "Video" is the one text allowed, which keeps an audio flow
// from matching this shape when SfpSignals offers both through AnyOf. Just Flow and EnableFlow are
// required, so a flow of these two passes.
JsonShapePtr SfpVideoFlow()
{
    return Object({Member("Flow", OneOfTexts({"Video"})), Member("EnableFlow", Bool()),
                   Optional("NetworkSettings", SfpNetworkSettings()), Optional("Filter", SfpFilter()),
                   Optional("SenderType", OneOfTexts({"Narrow", "Narrow Linear", "Wide", ""})),
                   Optional("SequenceError", Uint()), Optional("VideoFormat", String())});
}

// Serves four audio flows, told apart by the Flow text alone. AudioPacketTime admits "invalid" and
// "unknown" besides the times, so a reader needs a case for them before it takes the text as a
// duration.
JsonShapePtr SfpAudioFlow()
{
    return Object({Member("Flow", OneOfTexts({"Audio 1", "Audio 2", "Audio 3", "Audio 4"})),
                   Member("EnableFlow", Bool()), Optional("NetworkSettings", SfpNetworkSettings()),
                   Optional("Filter", SfpFilter()), Optional("NumberOfSDIChannels", Uint()),
                   Optional("SamplingRate", Uint()),
                   Optional("AudioPacketTime",
                            OneOfTexts({"1ms", "125us", "250us", "333us", "invalid", "500us", "unknown"})),
                   Optional("AudioFormat", OneOfTexts({"Compressed", "UnCompressed"}))});
}

JsonShapePtr Sfp2022Flow()
{
    return Object({Member("Flow", OneOfTexts({"2022"})), Member("EnableFlow", Bool()),
                   Optional("NetworkSettings", SfpNetworkSettings()), Optional("Filter", SfpFilter()),
                   Optional("VideoFormat", String()), Optional("isAlive", Bool()),
                   Optional("DataGramRate", Int())});
}

JsonShapePtr SfpSignals()
{
    // No member is optional, so a document that reports "No Presence" still has to carry GMID,
    // DomainNumber and the rest. The 2110 form requires this object; the 2022 form has none.
    JsonShapePtr ptp =
        Object({Member("PTPStatus", OneOfTexts({"Fine Locked", "Coarse Locked", "UnLocked"})),
                Member("PTPMode", OneOfTexts({"Multicast", "Hybrid", "Unicast"})),
                Member("PTPPresence", OneOfTexts({"Present", "No Presence"})),
                Member("PTPMaster", OneOfTexts({"Manual", "Automatic"})), Member("GMID", String()),
                Member("DomainNumber", Uint()), Member("DSCP", Uint()), Member("VlanID", Uint())});
    // OffsetMode decides which members go with it: "uSecond units" brings uSecondUnits, "Video
    // Lines" brings VideoPixels and VideoLines, and AudioDelay goes with both. Two alternatives
    // are needed because one object with optional members would also accept a mode without its
    // value.
    JsonShapePtr reference = AnyOf(
        {Object({Member("OffsetMode", OneOfTexts({"uSecond units"})), Member("uSecondUnits", Int()),
                 Member("AudioDelay", Int())}),
         Object({Member("OffsetMode", OneOfTexts({"Video Lines"})), Member("VideoPixels", Uint()),
                 Member("VideoLines", Uint()), Member("AudioDelay", Int())})});
    // Primary holds exactly five flows, room for one video and four audio, but the array has one
    // shape for its elements, so neither the mix nor the order is checked. Five video flows pass
    // too, and SampleOf yields just that, since video is the first choice.
    JsonShapePtr form2110 = Object(
        {Member("Flows", Object({Member("Primary", Array(AnyOf({SfpVideoFlow(), SfpAudioFlow()}), 5, 5))})),
         Member("PTP", ptp), Member("Reference", reference)});
    JsonShapePtr form2022 =
        Object({Member("Flows", Object({Member("Primary", Array(Sfp2022Flow(), 1, 1))}))});
    // With form2110 in front, samples of the SFP flow status show the 2110 form. Swapping the two
    // would accept the same documents but change the sample.
    return AnyOf({form2110, form2022});
}

JsonShapePtr SfpCage()
{
    // An empty object is accepted as well as the full one, unlike in VersionInfo, where a
    // personality has just the full form. As the empty form comes first, it is also the one a
    // sample shows.
    JsonShapePtr personality =
        AnyOf({Object({}), Object({Member("Id", Uint()), Member("Approved", Bool()), Member("Version", String()),
                                   Member("Tag", String()), Member("Tamsk Pn", String()),
                                   Member("Descr Short", String()), Member("Descr Long", String())})});
    JsonShapePtr network =
        Object({Member("Name", String()), Member("Mac", String()), Member("Address", String()),
                Member("Mask", String()), Member("Gateway", String()), Member("Dhcp", Bool()),
                Member("DhcpSuccess", Bool())});
    // An entry can consist of Slot, Cage, Present and Software-Defined alone. The shape does not
    // link the three optional parts to the value of Present.
    return Object({Member("Slot", Uint()), Member("Cage", Uint()), Member("Present", Bool()),
                   Member("Software-Defined", Bool()), Optional("Personality", personality),
                   Optional("Network Config", network), Optional("Signals", SfpSignals())});
}

// The hardware-manager status document; the probe form has "VidHdrStatus"
// and may have "SDIMeterNo", the unit's form ends with the stream texts.
JsonShapePtr HwmMessage(bool probe)
{
    // A vector is used since the two forms differ in the middle and at the end. Members are pushed
    // in document order, and SampleOf writes them in that order, with VidHdrStatus right after
    // HdrStatus for the probe.
    std::vector<JsonMember> m = {
        Member("PresetCount", Int()),         Member("Slot", Int()),
        Member("Type", Int()),                Member("Status", Int()),
        Member("EncodedStatus", Uint()),      Member("VidEncodedStatus", Uint()),
        Member("ClkSrcLockStatus", Uint()),   Member("PresetInputLockStatus", Uint()),
        Member("PaStatus", Uint()),           Member("DolbyChannels", Uint()),
        Member("ZoomableDolbyChannels", Uint()), Member("IsVideoEnabled", Bool()),
        Member("DolbyAutoMute", Bool()),      Member("Request", Int()),
        Member("HdrStatus", Int())};
    if (probe)
        m.push_back(Member("VidHdrStatus", Int()));
    // Pushed outside the test of probe, so SDIMeterNo is accepted as optional in the unit's form
    // too.
    m.push_back(Optional("SDIMeterNo", Uint()));
    m.push_back(Member("StreamIndices3210", Uint()));
    m.push_back(Member("StreamIndices7654", Uint()));
    m.push_back(Member("SignalStatusStr", String()));
    m.push_back(Member("VidSignalStatusStr", String()));
    if (!probe) {
        m.push_back(Member("OutStreamBitRate", String()));
        m.push_back(Member("OutStreamResolution", String()));
    }
    return Object(std::move(m));
}

// Sixteen texts, no fewer and no more; the unit's topic and the probe's direct and republished
// topics share this shape.
JsonShapePtr DolbyChannelArray() { return Array(String(), 16, 16); }

// Filed under both the zoom topic and its update topic, so a member added here becomes required in
// both.
JsonShapePtr DolbyZoom()
{
    return Object({Member("Slot", Int()), Member("Pair", Uint()), Member("InputSrcIndex", Uint()),
                   Member("SourcePair", Uint()), Member("PreambleStats", Uint()), Member("ConnectorType", Uint()),
                   Member("InputType", Uint()), Member("IsClckSrcLocked", Bool())});
}

JsonShapePtr EncoderState()
{
    return Object({Member("CountAbsolute", Int()), Member("CountChange", Int()), Member("SwitchAbsolute", Int()),
                   Member("SwitchChange", Int()), Member("PressedCount", Int()), Member("ReleasedCount", Int()),
                   Member("RotaryNo", Uint())});
}

// "HwmVersionInfo": the board records under their names (the identity's
// default names), the option card's entry, the four SFP cages.
JsonShapePtr VersionInfo()
{
    // One record shape serves three members of pcb, so editing it changes the Motherboard, LCD
    // Adapter and Reserved entries together.
    JsonShapePtr record = Object({Member("QPN", String()), Member("AssyRev", String()), Member("ArtRev", String())});
    JsonShapePtr card = Object({Member("QPN", String()), Optional("AssyRev", String()), Optional("ArtRev", String()),
                                Member("Capabilities", Array(String()))});
    // The three spaces after Reserved belong to the member name. JSON names are compared character
    // by character, so trimming them would describe a different member. The four entries are
    // optional, which lets an empty PcbInfo pass.
    JsonShapePtr pcb = Object({Optional("Motherboard", record), Optional("LCD Adapter", record),
                               Optional("Reserved   ", record), Optional("OptionCard", card)});
    JsonShapePtr hw = Object({Member("Hw Approved", Bool()), Member("Tamsk Pn", String()),
                              Member("Vendor Name", String()), Member("Vendor Pn", String()),
                              Member("Vendor Rev", String()), Member("Descr Short", String()),
                              Member("Descr Long", String())});
    JsonShapePtr fpga = Object({Member("Fpga Function", Uint()), Member("Sw Approved", Bool()),
                                Member("Tamsk Pn", String()), Member("Descr Short", String()),
                                Member("Descr Long", String())});
    JsonShapePtr network =
        Object({Member("Name", String()), Member("Mac", String()), Member("Address", String()),
                Member("Mask", String()), Member("Gateway", String()), Member("Dhcp", Bool()),
                Member("DhcpSuccess", Bool())});
    JsonShapePtr personality =
        Object({Member("Id", Uint()), Member("Approved", Bool()), Member("Version", String()), Member("Tag", String()),
                Member("Tamsk Pn", String()), Member("Descr Short", String()), Member("Descr Long", String())});
    // Unlike SfpCage, this shape has no Slot or Cage number, so the position in the four-element
    // SfpInfo array identifies the cage. Personality, where present, lists exactly four.
    JsonShapePtr cage = Object({Member("Present", Bool()), Member("Software-Defined", Bool()),
                                Member("Fully Approved", Bool()), Optional("Hw Info", hw), Optional("Fpga", fpga),
                                Optional("Network Config", network), Optional("Active Pers", Uint()),
                                Optional("Personality", Array(personality, 4, 4))});
    // ModulePresent stays an array although its length is fixed at one, so the value to read is
    // element 0.
    return Object({Member("BootId", Uint()), Member("ManagementMac", String()), Member("PcbInfo", pcb),
                   Member("FpgaVersion", String()), Member("HwmVersion", String()),
                   Member("SfpInfo", Array(cage, 4, 4)), Member("ModulePresent", Array(Bool(), 1, 1)),
                   Member("Slot", Int())});
}

// "HwmStreamingStatus", members and texts as MqNames.h lists them.
JsonShapePtr StreamingStatus()
{
    // IsVideoEnabled is an Int here but a Bool in HwmMessage, and ClusterId is an Int here but a
    // Uint in the loudness shapes. A reader cannot carry the type over from one document to the
    // other.
    return Object({Member("MeterSet", Uint()), Member("ClusterId", Int()), Member("NoPairs", Int()),
                   Member("Start", Uint()), Member("ClockSignalStatus", Int()), Member("CmdTS", Uint()),
                   Member("StateVal", Uint()), Member("UID", Uint()), Member("fup", Uint()),
                   Member("Streaming",
                          OneOfTexts({"Enabled", "Disabled", "Lock", "Waiting", "Initializing", "Processing",
                                      "Unknown"})),
                   Member("IsVideoEnabled", Int()), Member("StreamIndices3210", Uint()),
                   Member("StreamIndices7654", Uint()), Member("EncodedStatus", Uint()),
                   Member("VidEncodedStatus", Uint()), Member("HdrStatus", Int()), Member("VidHdrStatus", Int()),
                   Member("SignalStatusStr", String()), Member("VidSignalStatusStr", String()),
                   Member("OutStreamBitRate", String()), Member("OutStreamResolution", String())});
}

// The loudness documents of the unit's set (short forms) and the probe's
// set (with the command status and the meter set).
JsonShapePtr LoudnessCommand(bool probe)
{
    // OriginFromFp belongs to the short form and the probe's form drops it, so the two are
    // alternatives and not a base with additions. LoudnessCluster splits the same way.
    if (!probe)
        return Object({Member("Command", String()), Member("OriginFromFp", Bool())});
    return Object({Member("Command", String()), Member("ClusterId", Uint()), Member("CmdTS", Uint()),
                   Member("UID", Uint()), Member("MeterSet", Uint())});
}

JsonShapePtr LoudnessCluster(bool probe)
{
    if (!probe)
        return Object({Member("ClusterId", Uint()), Member("OriginFromFp", Bool())});
    return Object({Member("ClusterId", Uint()), Member("Command", String()), Member("CmdTS", Uint()),
                   Member("UID", Uint()), Member("MeterSet", Uint())});
}

// Takes no probe flag: the table files this one form under the unit's topic, the probe's and the
// republished one. ReferenceLevel is signed, as a level such as -23 needs.
JsonShapePtr LoudnessConfiguration()
{
    return Object({Member("OriginFromFp", Bool()), Member("ClusterId", Uint()), Member("LraWindow", Uint()),
                   Member("AlarmTolerance", Int()), Member("ReferenceLevel", Int()),
                   Member("LoudnessWindowTime", Uint()), Member("LoudnessStandard", String()),
                   Member("LoudnessWindow", String()), Member("Mode", String()), Member("Alarm", String())});
}

// Frames after the topic of the meter-data message: Peak and Ave (16 x
// int16 each), PhaseIndicator, ClockSrcLockStatus, MetersValidSrcBits,
// PresetCount (uint32 each).
const std::vector<size_t> kMeterDataFrames = {32, 32, 4, 4, 4, 4};
// Of the raw loudness message: true peak (uint16), power (uint64).
const std::vector<size_t> kLoudnessFrames = {2, 8};

} // namespace

// Builds a new table on each call. Payloads are JSON except for kTopicHwmDlbZoomVideoLinesBin,
// which is one frame of four raw bytes. Probe topics carry the number 1, added by RackdProbeTopic
// or appended to the SDI prefix. ValidMessages.cpp dereferences the result of Find for
// kTopicHwmSignalStatus and for two of the numbered topics without a null test, so those rows have
// to stay.
std::shared_ptr<const cConformanceTable> RackdStatesTable()
{
    // Json hands back the table, so that the rows chain. The pointer becomes const on return,
    // which lets several endpoints share one table without altering it for each other.
    auto t = std::make_shared<cConformanceTable>();
    t->Json(kTopicHwmVolume, Object({Member("Value", Uint()), Member("ValueInPrcnt", Uint()),
                                     Member("Mute", Bool()), Member("DimCut", Int())}))
        .Json(kTopicHwmBalance, Object({Member("Value", Uint()), Member("ValueInPrcntForLeft", Uint())}))
        .Json(kTopicHwmEncoderRightTop, EncoderState())
        .Json(kTopicHwmEncoderRightBottom, EncoderState())
        .Json(kTopicHwmEncoderLeftTop, EncoderState())
        .Json(kTopicHwmEncoderLeftBottom, EncoderState())
        .Json(kTopicHwmProbesConf, Object({Member("NoBarviewSets", Uint()), Member("ChannelsPerBarviewSet", Uint()),
                                           Member("NoProbesMetersSets", Uint()),
                                           Member("ChannelsPerProbeMetersSet", Uint())}))
        .Json(kTopicHwmHeadPhoneStatus, Object({Member("IsHeadPhonePlugged", Bool()), Member("SpeakerMute", Int())}))
        .Json(kTopicHwmSfpWriteReqStatus,
              Object({Member("Slot", Uint()), Member("Cage", Uint()), Member("StatusCode", Uint()),
                      Member("StatusCodeStr", WriteStatusText()), Member("CmdTS", Int())}))
        .Json(kTopicHwmSfpFlowStatus, Object({Member("SfpInfo", Array(SfpCage(), 4, 4))}))
        .Json(kTopicHwmSignalStatus, HwmMessage(false))
        .Json(std::string(kTopicHwmProbeSDIStatusPrefix) + "1", HwmMessage(true))
        .Json(kTopicHwmDolbyDetectionStatus, DolbyChannelArray())
        .Json(RackdProbeTopic(kTopicHwmDolbyDetectionStatus, false), DolbyChannelArray())
        .Json(RackdProbeTopic(kTopicHwmDolbyDetectionStatus, true), DolbyChannelArray())
        .Json(kTopicHwmDlbZoom, DolbyZoom())
        .Json(kTopicHwmDlbZoomUpdate, DolbyZoom())
        .Binary(kTopicHwmDlbZoomVideoLinesBin, {4}) // one little-endian uint32
        .Json(kTopicGlblSrcStatus, Object({Member("Status", Uint())}))
        .Json(kTopicDispMtrs2FpgaMtrs, Array(Int(), 16, 16))
        .Json(kTopicHwmVersionInfo, VersionInfo())
        .Json(kTopicHwmZORVIKOptCardInfo, Object({Member("Detected", Bool())}))
        .Json(kTopicHwmStreamingStatus, StreamingStatus())
        .Json(kTopicHwmLoudnessCmd, LoudnessCommand(false))
        .Json(RackdProbeTopic(kTopicHwmLoudnessCmd, false), LoudnessCommand(true))
        .Json(kTopicHwmSetLoudnessCluster, LoudnessCluster(false))
        .Json(RackdProbeTopic(kTopicHwmSetLoudnessCluster, false), LoudnessCluster(true))
        .Json(RackdProbeTopic(kTopicHwmSetLoudnessCluster, true), LoudnessCluster(true))
        .Json(kTopicHwmSetLoudnessConfiguration, LoudnessConfiguration())
        .Json(RackdProbeTopic(kTopicHwmSetLoudnessConfiguration, false), LoudnessConfiguration())
        .Json(RackdProbeTopic(kTopicHwmSetLoudnessConfiguration, true), LoudnessConfiguration());
    return t;
}

// Holds a single topic, because the unit's meter data has an endpoint of its own, and
// RackdEndpoints gives that endpoint this table rather than the one for the states.
std::shared_ptr<const cConformanceTable> RackdMeterDataTable()
{
    auto t = std::make_shared<cConformanceTable>();
    t->Binary(kTopicMeterData, kMeterDataFrames);
    return t;
}

std::shared_ptr<const cConformanceTable> RackdProbeMeterDataTable()
{
    auto t = std::make_shared<cConformanceTable>();
    t->Binary(kTopicProbeMeterData1, kMeterDataFrames);
    return t;
}

std::shared_ptr<const cConformanceTable> RackdProgrammeLoudnessTable()
{
    auto t = std::make_shared<cConformanceTable>();
    t->Binary(kTopicLoudnessDspData, kLoudnessFrames);
    return t;
}

// The probe's blocks keep the frame lengths of the unit's, 2 and 8 bytes; the topic differs, as
// RackdProbeTopic puts the number 1 into it.
std::shared_ptr<const cConformanceTable> RackdProbeLoudnessTable()
{
    auto t = std::make_shared<cConformanceTable>();
    t->Binary(RackdProbeTopic(kTopicLoudnessDspData, false), kLoudnessFrames);
    return t;
}

std::string RackdStatesIpc() { return MqIpcEndpoint(kHwmStatesIpc); }

std::string RackdStatesTcp(const std::string& boardAddress)
{
    return MqTcpEndpoint(boardAddress.c_str(), kHwmStatesPort);
}

// Makes the topic name for probe number 1 from a base name. The chosen format receives the text
// and then the number, so both formats have to take a string followed by an int.
std::string RackdProbeTopic(const char* topic, bool republish)
{
    // snprintf writes at most 127 characters and the closing null, so an overlong name would come
    // back shortened without an error.
    char text[128];
    std::snprintf(text, sizeof text, republish ? kIomxRepubTopicFormat : kIomxTopicFormat, topic, 1);
    return text;
}

// boardAddress reaches the TCP endpoint of the states alone; the probe's meter data uses
// kMainBoardAddress and the port base plus 1, in line with the number in the probe topics. The
// other four entries are IPC endpoints, which work within one machine, so the observer has to run
// where the hardware manager does to receive them.
std::vector<ObservedEndpoint> RackdEndpoints(const std::string& boardAddress)
{
    const auto states = RackdStatesTable();
    return {
        {RackdStatesIpc(), states},
        {RackdStatesTcp(boardAddress), states},
        {MqIpcEndpoint(kHwmMeterDataPub), RackdMeterDataTable()},
        {MqTcpEndpoint(kMainBoardAddress, kProbeMeterDataPortBase + 1), RackdProbeMeterDataTable()},
        {MqIpcEndpoint(mqnames::MeterSetIpcName(kProbeLuDataPubPrefix, 1).c_str()), RackdProbeLoudnessTable()},
        {MqIpcEndpoint(kProg1LoudnessDataPub), RackdProgrammeLoudnessTable()},
    };
}

} // namespace harness
