// The dispatcher's loudness rows: the cluster selection, the command and the
// configuration of a loudness set, recorded in the set for its step.

#include "boardservice/JsonParser.h"

#include "boardservice/HwmRequestState.h"
#include "boardservice/Loudness.h"
#include "MqNames.h"
#include "OptionCard.h"

#include <string>

namespace rackd {

namespace {

// Highest cluster number a configuration may select; numbering starts at 1, so 0 and 17 both fall
// outside.
constexpr uint32_t kMaxCluster = 16;

} // namespace

// Null has two causes: a probe set while the analysis card is fitted, or an index GetSet does not
// know. Meter set 2 gives set 2 without that card and null with it; meter set 7 is null either
// way.
cLoudnessSet* cJsonParser::AcceptedLoudnessSet(uint32_t meterSet)
{
    // With the analysis card fitted the probes' loudness is the card's.
    const cOptionCard* card = cOptionCard::Existing();
    // No card object counts as no analysis card, so the probe sets stay selectable.
    const bool analysisCard = card != nullptr && card->GetCardType() == cOptionCard::kAnalysisCard;
    if (analysisCard && meterSet != 0)
        return nullptr;
    return mpLoudness->GetSet(meterSet);
}

// The document is parsed into the shared request object and copied to the set only once the set is
// accepted, so a refusal leaves each set as it was. Refusals return 0 as well, because -1 would
// end the reactor loop.
int cJsonParser::OnLoudnessCluster(const char* text)
{
    cLuSettingsParser& request = mpRequests->mLoudness;
    uint32_t meterSet = 0;
    if (!request.ParseLuClusterJsonStr(text, meterSet)) {
        Refused(mqnames::kTopicAppSetLoudnessCluster, "no unsigned \"ClusterId\"", LOG_SITE_KIND());
        return 0;
    }
    cLoudnessSet* set = AcceptedLoudnessSet(meterSet);
    if (set == nullptr) {
        SITE_WARN_LIMITED("%s refused: meter set %u is not measured here", mqnames::kTopicAppSetLoudnessCluster,
                          meterSet);
        return 0;
    }
    set->SetClusterId(request.GetClusterId());
    set->SetCmdOriginFromFp(request.IsCmdOriginFromFp());
    set->SetCmdTS(request.GetCmdTS());
    // The qualifier picks the command's user id; the configuration carries a separate one under
    // the same name.
    set->cLuCmd::SetUserId(request.cLuCmd::GetUserId());
    // The set holds a single pending command, so this replaces one its step has not taken yet. The
    // step then restarts the programme and rebuilds the meter weights for the new cluster.
    set->SetLuCmd(LU_CMD_PROCESS_PROGRAM);
    set->SetLuCmdStr(cLuCmd::ConvertToLuCmdStrFromEnum(LU_CMD_PROCESS_PROGRAM));
    return 0;
}

int cJsonParser::OnLoudnessCommand(const char* text)
{
    cLuSettingsParser& request = mpRequests->mLoudness;
    uint32_t meterSet = 0;
    uint32_t clusterId = 0;
    if (!request.ParseLuCmdJsonStr(text, meterSet, clusterId, 0)) {
        Refused(mqnames::kTopicAppLoudnessCmd, "no \"Command\" text", LOG_SITE_KIND());
        return 0;
    }
    cLoudnessSet* set = AcceptedLoudnessSet(meterSet);
    if (set == nullptr) {
        SITE_WARN_LIMITED("%s refused: meter set %u is not measured here", mqnames::kTopicAppLoudnessCmd, meterSet);
        return 0;
    }
    // Only recorded here: ProcessCommand decides at the set's next step whether its state and mode
    // can take the command.
    set->SetLuCmd(request.GetLuCmd());
    set->SetLuCmdStr(cLuCmd::ConvertToLuCmdStrFromEnum(request.GetLuCmd()));
    set->SetCmdOriginFromFp(request.IsCmdOriginFromFp());
    set->SetCmdTS(request.GetCmdTS());
    set->cLuCmd::SetUserId(request.cLuCmd::GetUserId());
    return 0;
}

// Looks the set up directly, not through AcceptedLoudnessSet, so a probe configuration is recorded
// even while the analysis card is fitted.
int cJsonParser::ApplyLoudnessConfiguration(uint32_t setIndex, const char* text, const char* topic)
{
    cLuSettingsParser& request = mpRequests->mLoudness;
    // An incomplete document returns before the first setter, so the set never holds half a
    // configuration.
    if (!request.ParseLuConfJsonStr(text)) {
        Refused(topic, "the configuration is incomplete", LOG_SITE_KIND());
        return 0;
    }
    cLoudnessSet* set = mpLoudness->GetSet(setIndex);
    if (set == nullptr)
        return 0;
    set->SetLraWindow(request.GetLraWindow());
    // The value and its text are separate fields of the set; both come from the same request
    // value, here and for the window, alarm and mode, so that they agree.
    set->SetLoudnessStandard(request.GetLoudnessStandard());
    set->SetLoudnessStandardStr(cLuConf::ConvertToLoudnessStandardStrFromEnum(request.GetLoudnessStandard()));
    set->SetLoudnessWindow(request.GetLoudnessWindow());
    set->SetLoudnessWindowStr(cLuConf::ConvertToLoudnessWindowStrFromEnum(request.GetLoudnessWindow()));
    set->SetDefaultClusterId(request.GetDefaultClusterId());
    set->SetAlarmTolerance(request.GetAlarmTolerance());
    set->SetAlarm(request.GetAlarm());
    set->SetAlarmStr(cLuConf::ConvertToAlarmStrFromEnum(request.GetAlarm()));
    set->SetReferenceLevel(request.GetReferenceLevel());
    set->SetMode(request.GetMode());
    set->SetModeStr(cLuConf::ConvertToModeStrFromEnum(request.GetMode()));
    set->SetLoudnessWindowTime(request.GetLoudnessWindowTime());
    set->cLuConf::SetUserId(request.cLuConf::GetUserId());
    set->SetConfOriginFromFp(request.IsConfOriginFromFp());
    // A cluster outside 1..16 keeps the set's present selection while the rest of the
    // configuration still applies.
    if (request.GetClusterId() >= 1 && request.GetClusterId() <= kMaxCluster)
        set->SetClusterId(request.GetClusterId());
    // Makes the set publish the configuration and a start command. While the set still waits for a
    // good system status, the command stays pending.
    set->SetLuCmd(LU_CMD_PROCESS_LUCONF);
    set->SetLuCmdStr(cLuCmd::ConvertToLuCmdStrFromEnum(LU_CMD_PROCESS_LUCONF));
    return 0;
}

int cJsonParser::OnLoudnessConfiguration(const char* text)
{
    return ApplyLoudnessConfiguration(0, text, mqnames::kTopicAppSetLoudnessConfiguration);
}

int cJsonParser::OnProbeLoudnessConfiguration(const char* text)
{
    // The topic text serves the refusal log only; the local string keeps its characters alive for
    // the whole call.
    const std::string topic = mqnames::kTopicAppProbeSetLuConfPrefix + std::to_string(kProbe);
    return ApplyLoudnessConfiguration(kProbe, text, topic.c_str());
}

} // namespace rackd
