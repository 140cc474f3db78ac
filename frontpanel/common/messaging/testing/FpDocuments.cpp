/*
 * Keeps one table that pairs topics with the body forms allowed on them, and answers which rows a
 * topic has and whether a body fits one of them. The table is built on the first call of
 * FpDocuments and stays for the rest of the process; the lookups scan it and hand out pointers
 * into it. A body check gathers the topic's rows, tries their forms in table order with
 * FpBodyMatchesForm and stops at the first fit. Only topic and form decide a result here; writer
 * and endpoint are text for whoever reads a row.
 */
#include "FpDocuments.h"

#include "FpDocumentForm.h"
#include "MqNames.h"

using namespace mqnames;

namespace {

// Endpoint texts of the rows.
constexpr const char* kPeer = "the writer's peer endpoint (TouchdeckPub, BarviewLeftPub, "
                              "BarviewRightPub, CodecviewPub, MetaviewPub .ipc)";
// For bodies that travel twice, to the peer and from the menu onward. One row serves both hops,
// since the form is the same on each.
constexpr const char* kPeerAndHwm = "peer endpoint; the menu forwards it on FpMeterPub.ipc";
// Shared by the rows the two displays exchange and by their relays. A relayed body has the form of
// the Dolby control row it came from, so a change to one of the pair needs the same change in the
// other.
constexpr const char* kMeters = "BarviewLeftPub.ipc / BarviewRightPub.ipc";
constexpr const char* kRequest = kFpRequest;
// Marks the SpeakerRoutes form of the speaker-assign topic, whose other form goes to the peer
// endpoint. FpBodyMatchesTopic does not look at the endpoint, so it accepts either form wherever
// the message was recorded.
constexpr const char* kHwmFp = kFpMeterPub;

// Builds the rows for the static in FpDocuments. FpDocument_t holds bare pointers, so each text in
// a row has to be a literal or another constant that outlives the table; the c_str() of a
// temporary string would dangle. The four members have the same type, so the compiler cannot
// notice two of them swapped.
std::vector<FpDocument_t> MakeDocuments()
{
    // A long form is split over adjacent raw literals, which are joined with nothing between them,
    // so the comma between two members has to sit inside one of the pieces. An optional part needs
    // a row of its own: a mute body with StartIndex and EndIndex fails the 16-value row because of
    // the extra members and fits the ranged row after it. An unquoted true, as in DoPublish of the
    // short route form, is a literal, so a body with false there fails that row.
    return {
        // What the front-panel programs tell each other.
        {kTopicSwitch, R"({"AppName":"$text","Show":"$bool","SourceAppName":"$text"})",
         "cJsonPublishFpAppSettings::PublishAppSwitch", kPeer},
        {kTopicMeterScale, R"({"Scale":"$int"})", "cJsonPublishFpAppSettings::PublishSetMeterScale",
         kPeer},
        {kTopicParamSourceName, R"({"SourceAppName":"$text"})",
         "cJsonPublishFpAppSettings::PublishSetSourceName", kPeer},
        {kTopicSourceMeterSet, R"({"MeterSet":"$int","SetSourceChanConfig":"$bool"})",
         "cJsonPublishFpAppSettings::PublishSourceMeterSet", kPeer},
        {kTopicSetNumberOfMetersToShow, R"({"NumMeters":"$int"})",
         "cJsonPublishFpAppSettings::PublishNumMeters", kPeer},
        {kTopicFpSwitchVideo, R"({"ShowVideo":"$bool"})",
         "cJsonPublishFpAppSettings, cJsonPublishAppMsgs, cJsonPublishHwm ::PublishSwitchVideo",
         kPeerAndHwm},
        {kTopicFpResetDolbyGrid, R"({"ResetDolbyGrid":"$bool"})",
         "cJsonPublishFpAppSettings::PublishResetDolbyGrid", kPeer},
        {kTopicFpSetDolbyVisualView, R"({"VisualiserView":"$text"})",
         "cJsonPublishFpAppSettings::PublishVisualiserView", kPeer},
        // The empty object, never a member: its writers' form.
        {kTopicDolbyExit, "{}", "cJsonPublishFpAppSettings, cJsonPublishAppMsgs ::PublishDolbyExit",
         kPeer},
        {kTopicDolbyDecoderStatus, "$bytes:56",
         "cJsonPublishFpAppSettings::PublishKespDecoderStatus (MqDolbyDecoderStatus.h)",
         "MetaviewPub.ipc, CodecviewPub.ipc"},

        // Live requests of the meter pages. Arrays always carry all 16 values,
        // also in the ranged forms.
        {kTopicFpReqMuteSettings, R"({"MuteSettings":"$u8[16]"})",
         "cJsonPublishAppMsgs, cJsonPublishHwm ::PublishMute", kPeerAndHwm},
        {kTopicFpReqMuteSettings,
         R"({"MuteSettings":"$u8[16]","StartIndex":"$int","EndIndex":"$int"})",
         "cJsonPublishAppMsgs::PublishMute (ranged)", kPeerAndHwm},
        {kTopicFpRecallLastSource, R"({"SourceType":"$text|null"})",
         "cJsonPublishAppMsgs::PublishRecallLastSource", kPeerAndHwm},
        {kTopicFpSpeakerAssign,
         R"({"MeterNumber":"$int","SpeakerAssignmentStr":"$text|null","SpeakerAssignment":"$int"})",
         "cJsonPublishAppMsgs::PublishSpeakerAssignment", kPeer},
        {kTopicFpSpeakerAssign, R"({"SpeakerRoutes":"$u8[16]"})",
         "cJsonPublishHwm::PublishSpeakerAssign", kHwmFp},
        {kTopicFpSpeakerRoute,
         R"({"SpeakerRoutes":"$u8[16]","IsDolbySpkrAssgn":"$bool","DoPublish":true})",
         "cJsonPublishAppMsgs::PublishSpeakerRoutes", kPeer},
        {kTopicFpSpeakerRoute,
         R"({"SpeakerRoutes":"$u8[16]","StartIndex":"$int","EndIndex":"$int","MeterNumber":"$int",)"
         R"("SpeakerCurAssignment":"$int","DoPublish":"$bool"})",
         "cJsonPublishAppMsgs::PublishSpeakerRoutes (ranged)", kPeer},
        {kTopicFpChannelGainDb, R"({"ChannelGain":"$i16[16]"})",
         "cJsonPublishAppMsgs, cJsonPublishHwm ::PublishChannelGains", kPeerAndHwm},
        {kTopicFpChannelGainDb,
         R"({"ChannelGain":"$i16[16]","StartIndex":"$int","EndIndex":"$int","MeterNumber":"$int",)"
         R"("ChannelGainDB":"$int","DoPublish":"$bool"})",
         "cJsonPublishAppMsgs::PublishChannelGains (ranged)", kPeer},
        {kTopicFpChannelGainFlag, R"({"ChannelGainFlag":"$bool","ChannelGainDB":"$int"})",
         "cJsonPublishAppMsgs::PublishChannelGainsFlag", kPeer},
        {kTopicFpSetLoudnessCluster, R"({"ClusterId":"$int"})",
         "cJsonPublishAppMsgs::PublishLoundessClusterId, "
         "cJsonPublishLoudness::PublishLoudnessCluster",
         "peer endpoint, fpRequest.ipc"},
        {kTopicDolbyZoomPair, R"({"Pair":"$int"})",
         "cJsonPublishAppMsgs, cJsonPublishPeerMeters, cJsonPublishDolbyZoom "
         "::PublishDolbyZoomPair",
         "peer endpoint; tcp://127.0.0.1:6002 for the hardware manager"},

        // Dolby control, and the meter displays' relays of it (same bodies).
        {kTopicDolbyFpControl, R"({"DeProgramSelect":"$int"})",
         "cJsonPublishDolbyControl::SetDolbyEPrgSel", "CodecviewPub.ipc, CodecviewRequest.ipc"},
        {kTopicDolbyFpControl, R"({"Dd+MixMode":"$text"})",
         "cJsonPublishDolbyControl::SetDolbyDPlusSel", "CodecviewPub.ipc, CodecviewRequest.ipc"},
        {kTopicDolbyED2FpControl, R"({"ED2PresentationSelect":"$int"})",
         "cJsonPublishDolbyControl::SetDolbyED2Presentation",
         "CodecviewPub.ipc, CodecviewRequest.ipc"},
        {kTopicDolbyFpLoudness, R"({"LoudnessReset":"$bool"})",
         "cJsonPublishDolbyControl::ResetDolbyLoudness", "CodecviewPub.ipc, CodecviewRequest.ipc"},
        {kTopicFpSetDolbyProgram, R"({"DeProgramSelect":"$int"})",
         "meter display relay of DolbyFpControl", kMeters},
        {kTopicFpSetDolbyProgram, R"({"Dd+MixMode":"$text"})",
         "meter display relay of DolbyFpControl", kMeters},
        {kTopicCodecviewEd2Presentation, R"({"ED2PresentationSelect":"$int"})",
         "meter display relay of DolbyED2FpControl", kMeters},
        {kTopicCodecviewLoudness, R"({"LoudnessReset":"$bool"})",
         "meter display relay of DolbyFpLoudness", kMeters},

        // Between the two meter displays.
        {kTopicSoloCluster, R"({"ClusterId":"$int","ClusterSolo":"$bool"})",
         "cJsonPublishPeerMeters::PublishSoloCluster", kMeters},
        {kTopicSoloChannel, R"({"ChannelId":"$int","ChannelSolo":"$bool"})",
         "cJsonPublishPeerMeters::PublishSoloChannel", kMeters},
        {kTopicEventLoudnessCluster, R"({"LoudnessActivate":"$bool"})",
         "cJsonPublishPeerMeters::PublishLoudnessActivate", kMeters},
        {kTopicFpSetLoudPeerCluster, R"({"ClusterId":"$int"})",
         "cJsonPublishPeerMeters::PublishLoudnessClusterSelected", kMeters},

        // The menu program's requests to the application server.
        {kTopicFpReqNetworkSettings, R"({"Dhcp":true})", "cJpnIpSet::PublishNetworkSettings (DHCP)",
         kRequest},
        {kTopicFpReqNetworkSettings,
         R"({"Dhcp":false,"IpAddress":"$text","Netmask":"$text","Gateway":"$text","Dns":"$text"})",
         "cJpnIpSet::PublishNetworkSettings (static)", kRequest},
        {kTopicFpPresetRecall, R"({"PresetId":"$int"})", "cJpwPresetRecall::PublishPresetRecall",
         kRequest},
        {kTopicFpSourceSelect,
         R"({"InputType":"$text","InputNo":"$u8","ConnectorType":"$text","Cage":"$u8","Slot":"$u8",)"
         R"("ChannelGroup":"$int"})",
         "cJsonPublishSourceSelect::PublishSourceSelect", kRequest},
        {kTopicFpReqSpeakerOptions,
         R"({"TrebleDb":"$int","BassDb":"$int","DelayMs":"$int","VolumeReference":"$int",)"
         R"("AlwaysOn":"$int","LowCutOn":"$bool","Save":"$bool","OriginFromFp":"$bool",)"
         R"("SpeakerMute":"$text"})",
         "cJsonPublishSpeakerOptions::PublishSpeakerOptions", kRequest},
        {kTopicFpAnalogReference,
         R"({"ReferenceLevel":{"Analog":"$int","Digital":"$int"},"OriginFromFp":true})",
         "cJsonPublishSpeakerOptions::PublishAnalogReference", kRequest},
        {kTopicFpSystemUpdate, R"({"Task":"GetPackages"})",
         "cJsonPublishSysUpdate::PublishGetPackages", kRequest},
        {kTopicFpSystemUpdate, R"({"Task":"ApplyPackage","Package":"$text"})",
         "cJsonPublishSysUpdate::PublishApplyPackage", kRequest},
        {kTopicMeterScalesSelect,
         R"({"Scale":"$text","RedBouandry":"$int","YellowBouandry":"$int",)"
         R"("Ballistics":{"Float":"$text","Bar":"$text"}})",
         "cJsonPublishAppSettings::PublishMeterScale", kRequest},
        {kTopicFpDefaultMenuInfo, R"({"MenuInfo":{"Default":true}})",
         "cJsonPublishAppSettings::PublishDefaultMenuInfo", kRequest},
        // The received menu information sent back, its lock members last.
        {kTopicTouchdeckInfo,
         R"({"$rest":"$any","FpLocked":"$bool","FpDisabled":"$bool","Passcode":"$text"})",
         "cJsonPublishAppSettings::PublishMenuInfo", kRequest},
        {kTopicTouchdeckInfo, "null",
         "cJsonPublishAppSettings::PublishMenuInfo (nothing received yet)", kRequest},
        {kTopicFpReqPhaseIndicatorPairs, "$decimal", "cJsonPublishSysCommands::PublishPhasePairs",
         kRequest},
        {kTopicFpCommandRequest, R"({"Action":"Reboot"})", "cJsonPublishSysCommands::PublishReboot",
         kRequest},
        {kTopicFpCommandRequest, R"({"Action":"FactoryReset"})",
         "cJsonPublishSysCommands::PublishFactoryReset", kRequest},
        {kTopicFpUnitSettings,
         R"({"Brightness":"$int","RetainUserMutes":"$bool","AesTermination":"$bool",)"
         R"("8MetersMode":"$bool","RotarySourceSelect":"$int","OSDVideoInfo":"$int",)"
         R"("HDMISettings":{"HdmiDisplay":"$bool","UseEdid":"$bool","PixelFormat":"$text"},)"
         R"("Save":"$bool","OriginFromFp":true})",
         "cJsonPublishSysCommands::PublishUnitSettings", kRequest},
        {kTopicFpLoudnessCmd, R"({"Command":"$text"})",
         "cJsonPublishLoudness::PublishLoudnessCommand", kRequest},
        {kTopicFpSetLoudnessConfiguration,
         R"({"LoudnessStandard":"$text","Alarm":"$text","Mode":"$text","LoudnessWindow":"$text",)"
         R"("ClusterId":"$u8","AlarmTolerance":"$int","LraWindow":"$int","ReferenceLevel":"$int",)"
         R"("LoudnessWindowTime":"$u16","OriginFromFP":true})",
         "cJsonPublishLoudness::PublishLoudnessConfig", kRequest},

        // Read by the front panels; written outside them. The notification
        // service may leave any member out; this is the whole document.
        {kTopicAppNotification,
         R"({"Level":"$int","Title":"$text","Msg":"$text","ShortMessage":"$text",)"
         R"("OnMetersPage":"$bool","DisplayTimeSecs":"$int"})",
         "the notification service", kNotificationPub},
        // The meter displays read a JSON array of texts, one per meter
        // ("PCM", "Dolby", "Zoomable", "Replaced"); at most 16 are taken.
        {kTopicHwmDolbyDetectionStatus, "$any", "the hardware manager (Dolby detection)", kHwmStatesIpc},
        // One 4-byte little-endian unsigned frame (not decimal text).
        {kTopicHwmDlbZoomVideoLinesBin, "$bytes:4", "the hardware manager (Dolby zoom)",
         kHwmStatesIpc},
    };
}

} // namespace

const std::vector<FpDocument_t>& FpDocuments()
{
    // Built on first use; the language runs the initialiser once even when a recorder thread and a
    // test thread ask first at the same moment. The vector is const and does not grow, which keeps
    // pointers to its rows valid.
    static const std::vector<FpDocument_t> documents = MakeDocuments();
    // Has to stay a reference: FpDocumentsOf takes the addresses of rows through it, and those of
    // a returned copy would dangle.
    return documents;
}

std::vector<const FpDocument_t*> FpDocumentsOf(const std::string& topic)
{
    std::vector<const FpDocument_t*> rows;
    // Bound by reference because the address pushed below must be that of the table's own row, not
    // of a loop variable.
    for (const FpDocument_t& row : FpDocuments()) {
        // Compares the characters, whole and with case. This is not the prefix match of a ZeroMQ
        // subscription: a topic that merely begins with a row's topic gets no row.
        if (topic == row.topic)
            rows.push_back(&row);
    }
    return rows;
}

// Rows of one topic are alternatives. A kTopicDolbyFpControl body {"Dd+MixMode":"x"} fails the
// DeProgramSelect row, fits the next one and gives true.
bool FpBodyMatchesTopic(const std::string& topic, const std::string& body, std::string* why)
{
    // Collected locally so that *why is written only on failure; a fit on a later row leaves the
    // caller's string as it was.
    std::string reasons;
    for (const FpDocument_t* row : FpDocumentsOf(topic)) {
        std::string reason;
        if (FpBodyMatchesForm(row->form, body, &reason))
            return true;
        // One line per failed row, its form first. The line is never empty, even when the reason
        // is, so an empty collection below can only mean that the topic has no row.
        reasons += std::string(row->form) + ": " + reason + "\n";
    }
    // Null, the default, means the caller wants only the yes or no.
    if (why != nullptr)
        *why = reasons.empty() ? "no document for topic " + topic : reasons;
    // An unknown topic ends here as well, as a failure, so a writer with a new topic needs a row
    // before its messages pass.
    return false;
}
