// The dispatcher's preset rows: the clock reference, the preset recall and
// the probe's input matrix.

#include "boardservice/JsonParser.h"

#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/SfpFlowRequests.h"
#include "boardservice/SpeakersMute.h"
#include "ClockSourceRequest.h"
#include "EmsetConfParser.h"
#include "MqNames.h"
#include "PresetParser.h"
#include "SfpManager.h"

#include <algorithm>

namespace rackd {

namespace {

// Bit 3 of a clock type marks a variant of the same source kind.
constexpr int kClockVariantBit = 0x8;

// Clears the variant bit before testing: type 8 leaves 0 and names no source, type 9 leaves 1 and
// does.
bool NamesSource(SystemClockType_e type) { return (static_cast<int>(type) & ~kClockVariantBit) != 0; }

} // namespace

void cJsonParser::CopyClockSource(const cPresetParser& from, cClockSourceRequest& to)
{
    to.SetCount(from.cPresetParser::GetCount());
    to.SetSysClockConnectorTypeStr(from.GetSysClockConnectorTypeStr());
    to.SetSysClockConnectorType(from.GetSysClockConnectorType());
    to.SetSysClockCage(from.GetSysClockCage());
    to.SetSysClockTypeStr(from.GetSysClockTypeStr());
    const SystemClockType_e named = cSystemClockSource::ConvertToSysClockTypeFromString(from.GetSysClockTypeStr());
    // Reads the connector from the target, so it must be copied before this test. A connector
    // whose type text names no clock gives the internal clock, whatever the numeric type says;
    // otherwise the numeric type counts.
    if (named == SCT_NONE && to.GetSysClockConnectorType() != SIOCT_NONE)
        to.SetSysClockType(SCT_INTERNAL);
    else
        to.SetSysClockType(from.GetSysClockType() == SCT_NONE ? SCT_INTERNAL : from.GetSysClockType());
    to.SetSysClockInputNo(from.GetSysClockInputNo());
    to.SetSysClockPair(std::max(from.GetSysClockPair(), 1));
    to.mbNewRequest = true;
}

// A named source becomes the operator's choice and holds against later presets; a document that
// names none hands the choice back to the preset.
int cJsonParser::OnClockReference(const char* text)
{
    // A document that names no input of the unit would change nothing, or
    // select the internal clock for a word no source has.
    if (const char* refusal = cSystemClockSource::RefusalOf(text)) {
        Refused(mqnames::kTopicAppSysAudioClockRef, refusal, LOG_SITE_KIND());
        return 0;
    }
    if (!mpClockRequest->ParseSysClock(text))
        SITE_ERROR_LIMITED("Sys Audio Clock parsing failed.");
    if (NamesSource(mpClockRequest->GetSysClockType())) {
        // Cleared so that ApplyPresetClock leaves this source in place at the next recall.
        mpClockRequest->mbFollowPreset = false;
        mpClockRequest->mbNewRequest = true;
        return 0;
    }
    mpClockRequest->mbFollowPreset = true;
    // Uses the preset recalled last, so its clock returns at once without a new recall. If it
    // names no source either, the request is only marked new, as parsed.
    if (NamesSource(mpRequests->mPreset.GetSysClockType()))
        CopyClockSource(mpRequests->mPreset, *mpClockRequest);
    else
        mpClockRequest->mbNewRequest = true;
    return 0;
}

void cJsonParser::ApplyPresetMutesAndSpeakers()
{
    const cPresetParser& preset = mpRequests->mPreset;
    // The mute comes from the cluster each meter belongs to. It goes both to the request state and
    // to the speakers, so the two agree after the recall.
    for (int m = 0; m < kMeters; ++m) {
        const bool muted = preset.GetMuteOnPresetRecall(preset.GetClusterId(m), true);
        mpRequests->SetUserMuted(m, muted);
        const AudioSpeakerType_e speaker = preset.GetSpeakerType(m);
        // The cast turns a negative type into a large number, so one comparison rejects both ends
        // of the range; the meter's recorded assignment then stays unchanged.
        if (static_cast<unsigned>(speaker) < cJsonParseAudioSpeakerRoutes::kSpeakerTypes)
            mpRequests->mSpeakerAssignment.SetAudioSpeakerRoute(static_cast<unsigned>(m), speaker);
        mpSpeakersMute->SetMeterState(m, muted, speaker);
    }
}

void cJsonParser::ApplyPresetClock()
{
    // A source the operator chose stays until a clock reference gives the
    // choice back to the preset.
    if (NamesSource(mpClockRequest->GetSysClockType()) && !mpClockRequest->mbFollowPreset)
        return;
    // Reached when the request names no source or follows the preset.
    CopyClockSource(mpRequests->mPreset, *mpClockRequest);
}

// Parsing comes first because the later steps read what it filled in: the SFP flows, the mutes and
// speakers, and the clock. A failed parse is logged and the recall still runs to its end.
int cJsonParser::OnPresetRecall(const char* text)
{
    cPresetParser& preset = mpRequests->mPreset;
    if (!preset.ParsePreset(text, true, false, 0, mpEmsetConf))
        SITE_ERROR_LIMITED("Preset parsing failed so preset is reset to initial state");
    if (mpEmsetConf != nullptr && mpSfp != nullptr)
        ApplyPresetSfpFlows(*mpEmsetConf, *mpSfp);
    // A republished preset leaves the present mutes and speaker assignment alone; its clock is
    // still considered below.
    if (!preset.IsRepub())
        ApplyPresetMutesAndSpeakers();
    ApplyPresetClock();
    mpRequests->mbNewPreset = true;
    // Mute, speaker and zoom pair requests still waiting from before the recall are dropped, so
    // that they do not act on top of the new preset.
    mpRequests->mbMuteRequest = false;
    mpRequests->mbSpeakerAssign = false;
    mpRequests->mbZoomPairRequest = false;
    return 0;
}

// Parses into the probe's own matrix object, so the recalled preset is untouched; no configuration
// parser is passed, and no SFP flows are applied.
int cJsonParser::OnIoMatrix(const char* text)
{
    cPresetParser* matrix = mpIoMatrix != nullptr ? mpIoMatrix->Probe(kProbe) : nullptr;
    if (matrix == nullptr)
        return 0;
    if (!matrix->ParsePreset(text, true, false, 0, nullptr))
        SITE_ERROR_LIMITED("Preset parsing failed so preset is reset to initial state");
    const bool requestNamesNone = !NamesSource(mpClockRequest->GetSysClockType());
    // A source the operator chose passes neither test, as it is named and does not follow the
    // preset, so a matrix cannot replace it.
    if (requestNamesNone || (mpClockRequest->mbFollowPreset && matrix->GetSysClockType() == SCT_NONE))
        CopyClockSource(*matrix, *mpClockRequest);
    mpIoMatrix->miIoMatrixCount = matrix->cPresetParser::GetCount();
    mpIoMatrix->mbNewIoMatrix = true;
    // Bit n - 1 stands for probe n: probe 1 sets mask value 1. The OR keeps bits already waiting
    // for the periodic step.
    mpIoMatrix->miProbeMask |= 1u << (kProbe - 1);
    return 0;
}

} // namespace rackd
