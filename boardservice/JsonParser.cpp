/*
 * Routes an incoming message by its topic to a handler, which reads the JSON text and passes the
 * result on. Control runs from ParseMessage through Dispatch and the row table, and TopicsOf draws
 * the subscription lists from that same table. Some results go straight to device objects such as
 * the volume or the LCD; others stay in the shared request record, with a flag raised for the
 * player. Collaborators are looked up once, at construction, so they have to exist before the
 * parser does. A handler's return value goes back unchanged to the caller of ParseMessage.
 */
#include "boardservice/JsonParser.h"

#include "boardservice/AesTermination.h"
#include "boardservice/AudioOutputSettings.h"
#include "boardservice/Balance.h"
#include "boardservice/DolbyDetect.h"
#include "boardservice/HwVersionInfo.h"
#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/JsonParseHwmMessages.h"
#include "boardservice/LcdManagement.h"
#include "boardservice/LedController.h"
#include "boardservice/Loudness.h"
#include "boardservice/MeterDataPublisher.h"
#include "boardservice/PubHandler.h"
#include "boardservice/SdiSetStatus.h"
#include "boardservice/SpeakersMute.h"
#include "boardservice/Volume.h"
#include "AesStatus.h"
#include "AmpClientInterface.h"
#include "ClockSourceRequest.h"
#include "EmsetConfParser.h"
#include "HdmiHandler.h"
#include "HeartBeater.h"
#include "JsonHelpers.h"
#include "JsonParseSysStatus.h"
#include "LogText.h"
#include "MqAppSettings.h"
#include "MqNames.h"
#include "MqProbesConf.h"
#include "ProbeDataSwitch.h"
#include "SfpManager.h"
#include "Singleton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

namespace rackd {

Logger* cJsonParser::mpLogger = nullptr;
LogLevel_e cJsonParser::mLogLevel = MsgLevel_Info;

namespace {

constexpr size_t kTopicCompare = 128; // topics are rows of 128 characters
constexpr int kLcdChannel = 1;        // the unit settings' backlight

// Outside text shown in a log line is cut here (LogShownText): a topic has
// at most 127 characters, each shown in at most 6.
constexpr size_t kShownText = 200;
constexpr size_t kShownTopic = 127 * 6;

} // namespace

// Checked in this order; the first equal topic decides. Each source's rows
// are in the order its subscriptions are made.
const cJsonParser::Row cJsonParser::kRows[] = {
    {mqnames::kTopicFpReqMuteSettings, &cJsonParser::OnMuteSettings, kFromFrontPanel},
    {mqnames::kTopicFpSwitchVideo, &cJsonParser::OnSwitchVideo, kFromFrontPanel},
    {mqnames::kTopicFpSpeakerAssign, &cJsonParser::OnSpeakerAssign, kFromFrontPanel},
    {mqnames::kTopicAppPresetConfiguration, &cJsonParser::OnPresetRecall, kFromAppServer},
    {mqnames::kTopicAppSpeakerOptions, &cJsonParser::OnSpeakerOptions, kFromAppServer},
    {mqnames::kTopicAppUnitSettings, &cJsonParser::OnUnitSettings, kFromAppServer},
    {mqnames::kTopicAppVolume, &cJsonParser::OnVolume, kFromAppServer},
    {mqnames::kTopicAppBalance, &cJsonParser::OnBalance, kFromAppServer},
    {mqnames::kTopicAppAudioOutputConfiguration, &cJsonParser::OnOutputConfiguration, kFromAppServer},
    {mqnames::kTopicAppAnalogReference, &cJsonParser::OnAnalogReference, kFromAppServer},
    {mqnames::kTopicAppSetLoudnessCluster, &cJsonParser::OnLoudnessCluster, kFromAppServer},
    {mqnames::kTopicAppLoudnessCmd, &cJsonParser::OnLoudnessCommand, kFromAppServer},
    {mqnames::kTopicAppSetLoudnessConfiguration, &cJsonParser::OnLoudnessConfiguration, kFromAppServer},
    {mqnames::kTopicAppDolbyZoomPair, &cJsonParser::OnDolbyZoom, kFromAppServer},
    {mqnames::kTopicAppSysAudioClockRef, &cJsonParser::OnClockReference, kFromAppServer},
    {mqnames::kTopicAppStreamInfo, &cJsonParser::OnStreamInfo, kFromAppServer},
    {mqnames::kTopicAppVolumeScaleType, &cJsonParser::OnVolumeScale, kFromAppServer},
    {mqnames::kTopicFpChannelGainDb, &cJsonParser::OnChannelGain, kFromAppServer | kFromFrontPanel},
    {mqnames::kTopicAppSfpIpSettings, &cJsonParser::OnSfpIpSettings, kFromAppServer},
    {mqnames::kTopicAppSfpLoadFirmWare, &cJsonParser::OnSfpFirmware, kFromAppServer},
    {mqnames::kTopicAppSfpPTPSettings, &cJsonParser::OnSfpPtpSettings, kFromAppServer},
    {mqnames::kTopicAppSfpModuleConfStatus, &cJsonParser::OnSfpModuleStatus, kFromAppServer},
    {mqnames::kTopicMXProbeInputDataCmd, &cJsonParser::OnProbeInputData, kFromAppServer},
    {mqnames::kTopicAppNAInputSignal, &cJsonParser::OnNaInputSignal, kFromAppServer},
    {mqnames::kTopicAppProbeIOMatrixStream1, &cJsonParser::OnIoMatrix, kFromAppServerProbe},
    {mqnames::kTopicAppProbeSetLuConf1, &cJsonParser::OnProbeLoudnessConfiguration, kFromAppServerProbe},
    {mqnames::kTopicDolbyZoomPair, &cJsonParser::OnDolbyZoom, kFromDolbyZoom},
    {mqnames::kTopicMXOptSDIStatus, &cJsonParser::OnOptSdiStatus, kFromOptionCard},
    {mqnames::kTopicGPIVolumeSettings, &cJsonParser::OnVolume, kFromGpi},
    {mqnames::kTopicGPIMuteReq, &cJsonParser::OnGpiMute, kFromGpi},
    {mqnames::kTopicGPIUnmuteReq, &cJsonParser::OnGpiUnmute, kFromGpi},
    {mqnames::kTopicGPIDimReq, &cJsonParser::OnGpiDim, kFromGpi},
    {mqnames::kTopicGPIUndimReq, &cJsonParser::OnGpiUndim, kFromGpi},
    {mqnames::kTopicHbSysStatusEvent, &cJsonParser::OnSysStatus, kFromHeartbeat},
    {mqnames::kTopicHbAppCmd, &cJsonParser::OnAppCommand, kFromHeartbeat},
};

// Filters the table by source bit and keeps its order. A row may carry several bits: the channel
// gain topic is returned both for the application server and for the front panel. The pointers are
// the rows' own, so nothing here needs freeing.
std::vector<const char*> cJsonParser::TopicsOf(eSource source)
{
    std::vector<const char*> topics;
    for (const Row& row : kRows)
        if ((row.sources & source) != 0)
            topics.push_back(row.topic);
    return topics;
}

// The pointers are taken once and not refreshed in the handlers. An object created after the
// parser therefore stays unknown to it, and one deleted earlier than the parser would leave a
// dangling pointer.
cJsonParser::cJsonParser()
{
    cJsonParseSysStatus::ResetStatusFlags();
    mpLogger = Logger::GetInstance();
    mpRequests = cHwmRequestState::Existing();
    mpIoMatrix = cIoMatrix::Existing();
    mpSpeakersMute = cSpeakersMute::Existing();
    mpVersionInfo = cHwVersionInfo::Existing();
    mpAmp = cAmpClientInterface::Existing();
    mpLeds = cLedController::Existing();
    mpLcd = cLcdManagement::Existing();
    mpVolume = cVolume::Existing();
    mpBalance = cBalance::Existing();
    mpLoudness = cLoudness::Existing();
    mpMeterData = cMeterDataPublisher::Existing();
    mpHdmi = cHdmiHandler::Existing();
    mpPub = cPubHandler::Existing();
    mpClockRequest = &cClockSourceRequest::Instance();
    mpEmsetConf = cEmsetConfParser::Existing();
    mpSfp = cSfpManager::Existing();
}

cJsonParser* cJsonParser::GetInstance()
{
    return cSingleton<cJsonParser>::GetOrCreate([] { return new cJsonParser(); }, [](const char* what) {
        // Asks for the logger directly because mpLogger is set inside the constructor, which may
        // be the very step that failed.
        Logger* log = Logger::GetInstance();
        if (log != nullptr)
            log->Critical("%s|%u|\"Exception in cJsonParser::GetInstance %s\"", __FILE_NAME__, __LINE__, what);
    });
}
cJsonParser* cJsonParser::Existing() { return cSingleton<cJsonParser>::Existing(); }
void cJsonParser::DeleteInstance() { cSingleton<cJsonParser>::Delete(); }

// Entry point for a received message. A -1 has two sources: a missing collaborator, or a handler
// that returned it, as OnAppCommand does for a reboot or an upgrade. An unknown topic, a refused
// document and a caught exception give 0.
int cJsonParser::ParseMessage(const char* topic, const char* text)
{
    cJsonParser* self = Existing();
    // Handlers use the request record, the speaker mutes and the loudness object without testing
    // them, so their absence has to end the call here. Others, such as the volume or the LCD, are
    // optional and tested where they are used.
    if (topic == nullptr || self == nullptr || self->mpRequests == nullptr || self->mpSpeakersMute == nullptr ||
        self->mpLoudness == nullptr || self->mpClockRequest == nullptr)
        return -1;
    try {
        return self->Dispatch(topic, text);
    } catch (const std::exception& e) {
        // A row's allocation failed; the message is lost, the program goes on.
        SITE_ERROR_LIMITED("Exception %s", e.what());
        return 0;
    }
}

int cJsonParser::Dispatch(const char* topic, const char* text)
{
    // The comparison includes the terminator, so a shared prefix is not enough:
    // "AppProbeIOMatrixStream-12" does not match the row for "AppProbeIOMatrixStream-1" and ends
    // up in OnTopicWithoutRow. The first match ends the search, even if its handler then refuses
    // the document.
    for (const Row& row : kRows) {
        if (std::strncmp(topic, row.topic, kTopicCompare) == 0)
            return (this->*row.handler)(text);
    }
    return OnTopicWithoutRow(topic);
}

// A topic no row has: another probe's, which a prefix subscription lets
// through, or one nobody subscribed.
int cJsonParser::OnTopicWithoutRow(const char* topic)
{
    // The search finds the prefix anywhere in the topic. It runs after the table has been tried,
    // so probe 1's own matrix does not reach it.
    if (std::strstr(topic, mqnames::kTopicAppProbeIOMatrixStreamPrefix) != nullptr) {
        SITE_WARN_LIMITED("Topic %s not handled!", LogShownText(topic, kShownTopic).c_str());
        return 0;
    }
    if (std::strstr(topic, mqnames::kTopicAppProbeSetLuConfPrefix) != nullptr)
        return 0; // another probe's configuration is not ours to report
    SITE_WARN_LIMITED("Topic %s not handled", LogShownText(topic, kShownTopic).c_str());
    return 0;
}

// Common warning for a document that a handler turns down. The kind is made at the calling line
// and passed in; taken here, it would be the same for every refusal, and the rate gate could not
// tell one noisy topic from another.
void cJsonParser::Refused(const char* rowTopic, const char* why, const void* kind)
{
    SITE_LOG_GATED(kind, MsgLevel_Warn, Warn, "%s refused: %s", rowTopic, why);
}

// GPI requests are made by the topic alone; the document is not read.
int cJsonParser::OnGpiMute(const char*) { return ForVolume([](cVolume& v) { v.RequestMute(true); }); }
int cJsonParser::OnGpiUnmute(const char*) { return ForVolume([](cVolume& v) { v.RequestMute(false); }); }
int cJsonParser::OnGpiDim(const char*) { return ForVolume([](cVolume& v) { v.RequestDim(true); }); }
int cJsonParser::OnGpiUndim(const char*) { return ForVolume([](cVolume& v) { v.RequestDim(false); }); }

// Runs the given request on the volume object. Without one the request is dropped with no log line
// and still counts as handled.
template <class Request>
int cJsonParser::ForVolume(Request request)
{
    if (mpVolume != nullptr)
        request(*mpVolume);
    return 0;
}

// Serves two rows, the application server's and the GPI's, which is why the refusal names the
// settings and not a topic.
int cJsonParser::OnVolume(const char* text)
{
    if (!mVolumeSettings.ParseVolumeSettings(text)) {
        Refused("Volume settings", "\"Value\", \"ValueInPrcnt\" and \"Mute\" are needed", LOG_SITE_KIND());
        return 0;
    }
    // Only the register value counts; the volume refuses (and logs) one
    // beyond the 10-bit field.
    if (mpVolume != nullptr)
        (void)mpVolume->RequestVolume(mVolumeSettings.muValue);
    return 0;
}

// Both members have to be present for the document to be taken, but just the register value is
// handed to the balance object; the percentage is not used here.
int cJsonParser::OnBalance(const char* text)
{
    if (!mBalanceSettings.ParseBalanceSettings(text)) {
        Refused(mqnames::kTopicAppBalance, "\"Value\" and \"ValueInPrcntForLeft\" are needed", LOG_SITE_KIND());
        return 0;
    }
    if (mpBalance != nullptr)
        (void)mpBalance->RequestBalance(mBalanceSettings.muValue);
    return 0;
}

int cJsonParser::OnSpeakerOptions(const char* text)
{
    // Applied whatever the parse gave: the record then holds the defaults
    // or what the document carried, which is also what the panels show.
    if (!mpRequests->mSpeakerOptions.ParseSpeakerOptions(text))
        Refused(mqnames::kTopicAppSpeakerOptions, "incomplete; the speaker options read are applied", LOG_SITE_KIND());
    // The amplifier pointer serves purely as a condition, since the call does not go through it.
    // Without an amplifier the options are still recorded, but not applied.
    if (mpAmp != nullptr)
        cAudioOutputSettings::ApplySpeakerOptions(mpRequests->mSpeakerOptions);
    return 0;
}

int cJsonParser::OnUnitSettings(const char* text)
{
    // A parser local to the call, so nothing from an earlier document can carry over into this
    // one.
    cUnitSettingsParser settings;
    if (!settings.ParseUnitSettings(text)) {
        Refused(mqnames::kTopicAppUnitSettings, "not a JSON object", LOG_SITE_KIND());
        return 0;
    }
    if (mpLcd != nullptr)
        (void)mpLcd->SetBrightnessPercent(settings.muBrightness, kLcdChannel); // logged by the LCD object
    // Looked up per message, unlike the pointers cached at construction, so an object created
    // later is found as well. The document's single flag drives the four terminations alike.
    if (cAesTermination* aes = cAesTermination::Existing(); aes != nullptr) {
        aes->SetAesTermination1(settings.mbAesTermination);
        aes->SetAesTermination2(settings.mbAesTermination);
        aes->SetAesTermination3(settings.mbAesTermination);
        aes->SetAesTermination4(settings.mbAesTermination);
    }
    if (mpHdmi != nullptr)
        mpHdmi->SetColorSpace(settings.mbHdmiDisplay, settings.mbUseEdid, settings.msPixelFormat.c_str());
    return 0;
}

// Records the configuration and applies nothing itself, so taken and refused documents both end in
// 0.
int cJsonParser::OnOutputConfiguration(const char* text)
{
    if (!mpRequests->mOutputConfig.ParseOutputConfig(text))
        Refused(mqnames::kTopicAppAudioOutputConfiguration, "\"DB25\", \"XLR\" and \"OriginFromFp\" are needed",
                LOG_SITE_KIND());
    return 0;
}

int cJsonParser::OnOptSdiStatus(const char* text)
{
    cJsonParseHwmMessages reader;
    uint32_t status = 0;
    int slot = 0, cage = 0, connector = 0;
    if (reader.ParseOptSdiStatus(text, &status, &slot, &cage, &connector) != 1) {
        Refused(mqnames::kTopicMXOptSDIStatus, "no unsigned \"Status\"", LOG_SITE_KIND());
        return 0;
    }
    // A document without a cage still gets this far and passes cage 0, because the reader insists
    // on the status word alone. The cast keeps the bits: 0x80000000 arrives as the lowest negative
    // int.
    if (cSdiSetStatus* sdi = cSdiSetStatus::Existing(); sdi != nullptr)
        sdi->SetOptionCardStatus(slot, cage, connector, static_cast<int>(status));
    return 0;
}

int cJsonParser::OnAnalogReference(const char* text)
{
    if (!mpRequests->mAnalogReference.ParseAnalogReference(text)) {
        Refused(mqnames::kTopicAppAnalogReference, "no \"ReferenceLevel\" with \"Analog\"", LOG_SITE_KIND());
        return 0;
    }
    // In contrast to the speaker options, a refused document does not get as far as being applied.
    cAudioOutputSettings::ApplyAnalogReference(mpRequests->mAnalogReference);
    return 0;
}

int cJsonParser::OnAppCommand(const char* text)
{
    const int command = cHeartBeater::ParseAppCommand(text);
    // This -1 is the reader's failure value and is turned into 0. The handler's own -1 further
    // down means something else: the program is to exit. Passing the first one on would let an
    // unreadable document end the program.
    if (command == -1) {
        SITE_ERROR_LIMITED("Failed to parse application.");
        return 0;
    }
    if (command != mqnames::kAppCmdReboot && command != mqnames::kAppCmdSwUpgrade)
        return 0;
    SITE_WARN("Got app command %d. Exiting ...", command);
    // The LEDs are switched off before the -1 goes back. The reboot or upgrade itself is not
    // carried out here; the command just ends this program's work.
    if (mpLeds != nullptr)
        mpLeds->SetState(cLedController::kOff);
    return -1;
}

int cJsonParser::OnVolumeScale(const char* text)
{
    // Tested before parsing: without a volume object the document is not read, and the scale
    // members keep their values.
    if (mpVolume == nullptr)
        return 0;
    if (!ParseVolumeScaleConf(text)) {
        Refused(mqnames::kTopicAppVolumeScaleType, "no \"ScaleType\"", LOG_SITE_KIND());
        return 0;
    }
    // A peer can send documents without end, taken or refused: the lines
    // of those taken, too, at the rate gate's pace (LogRate.h).
    if (PRINTF_BLOCK_LIMITED()) {
        // The bracketed figure is the percentage as a fraction, so a dim value of 20 is printed as
        // "20 (0.20)".
        std::printf("\nVolume Scale Conf::\n\tType: %d\n\tDim on press: %d\n\tDim: %u (%.2f)\n\tVBass: %u (%.2f)\n",
                    miVolumeControlType, mbApplyDimOnVolumePress ? 1 : 0, muDimValue, muDimValue / 100.0,
                    muVBassValue, muVBassValue / 100.0);
        std::fflush(stdout);
    }
    // The bass value is unsigned but is passed as an int. Without the cap 4294967295 would arrive
    // as -1; with it, 2147483647 is passed. The log line below shows the uncapped value.
    mpVolume->SetScaleConf(miVolumeControlType, mbApplyDimOnVolumePress, muDimValue,
                           static_cast<int>(std::min<uint32_t>(muVBassValue, 0x7FFFFFFF)));
    SITE_INFO_LIMITED("Volume Scale Conf Type %d, DIM %d, DIM prcnt %u VBassPrcnt %u", miVolumeControlType,
                      mbApplyDimOnVolumePress ? 1 : 0, muDimValue, muVBassValue);
    return 0;
}

int cJsonParser::OnNaInputSignal(const char* text)
{
    rapidjson::Document doc;
    // Held locally until both checks have passed, so a refused document leaves the detector's
    // setting as it was.
    bool mute = false;
    if (!jsonhelpers::ParseObject(doc, text) || !jsonhelpers::ReadBool(doc, mqappsettings::kMuteNa, mute)) {
        SITE_WARN_LIMITED("Failed to parse NA input signal config");
        return 0;
    }
    SITE_INFO_LIMITED("Received NA input signal config: MuteNA=%d", mute ? 1 : 0);
    if (cDolbyDetect* dolby = cDolbyDetect::Existing(); dolby != nullptr)
        dolby->SetMuteNA(mute);
    return 0;
}

// A refusal does not stop this handler. The status then counts as not healthy, which turns the
// LEDs red, and the version, headphone and probe documents do not depend on the text. A system
// status event thus also serves as the signal to publish them again.
int cJsonParser::OnSysStatus(const char* text)
{
    if (!cJsonParseSysStatus::ParseSysStatus(text, true, false))
        Refused(mqnames::kTopicHbSysStatusEvent, "no \"SystemStatus\"; the system counts as not healthy",
                LOG_SITE_KIND());
    if (mpVersionInfo != nullptr)
        mpVersionInfo->RequestRepublish();
    // Reads the status that the parse above has just stored, so the parse has to come first.
    if (mpLeds != nullptr)
        mpLeds->SetState(cJsonParseSysStatus::GetSysStatus() ? cLedController::kGreen : cLedController::kRed);
    if (mpAmp != nullptr)
        mpAmp->PublishHeadPhoneStatus();
    PublishProbesConf();
    return 0;
}

// Pushes the user mute and the speaker route of every meter together, so it has to run after
// either record changes. With a mute count of 8, meter 8 is passed on as not muted, because
// IsUserMuted answers false from the count upward.
void cJsonParser::ApplyMeterStates()
{
    for (int m = 0; m < kMeters; ++m)
        mpSpeakersMute->SetMeterState(m, mpRequests->IsUserMuted(m), mpRequests->mSpeakerAssignment.mSpeakerRoute[m]);
}

int cJsonParser::OnSpeakerAssign(const char* text)
{
    if (mpRequests->mSpeakerAssignment.ParseAudioSpeakerTypes(text, AST_NONE) != 1) {
        Refused(mqnames::kTopicFpSpeakerAssign, "no \"SpeakerRoutes\" array", LOG_SITE_KIND());
        return 0;
    }
    // The speaker mutes follow at once, whether or not a preset is waiting. The flag below is
    // assigned, not merely raised: while a preset waits it becomes false, which also withdraws an
    // earlier assignment request the player has not served.
    ApplyMeterStates();
    // A preset the player has not taken yet carries its own assignments.
    mpRequests->mbSpeakerAssign = !mpRequests->mbNewPreset;
    return 0;
}

int cJsonParser::OnMuteSettings(const char* text)
{
    if (mpRequests->mUserMutes.ParseMutes(text, static_cast<unsigned long>(-1)) != 1) {
        Refused(mqnames::kTopicFpReqMuteSettings, "no \"MuteSettings\" array; every meter muted", LOG_SITE_KIND());
        return 0;
    }
    ApplyMeterStates();
    // Same rule as for speaker assignments: a waiting preset turns the flag off, and with it any
    // older mute request.
    mpRequests->mbMuteRequest = !mpRequests->mbNewPreset;
    return 0;
}

int cJsonParser::OnChannelGain(const char* text)
{
    if (mpRequests->mChannelGains.ParseChannelGain(text) != 1) {
        Refused(mqnames::kTopicFpChannelGainDb, "not a JSON object", LOG_SITE_KIND());
        return 0;
    }
    // The gains go directly to the speaker mutes, with no flag for the player. Every meter is sent
    // again, not just the changed ones, and the requested preset goes along with each gain.
    for (int m = 0; m < kMeters; ++m)
        mpSpeakersMute->SetMeterGain(m, mpRequests->mChannelGains.mChannelGain[m], mpRequests->mPreset);
    return 0;
}

int cJsonParser::OnSwitchVideo(const char* text)
{
    // The video choice is kept in the same record as the user mutes, so both handlers write to one
    // object.
    if (mpRequests->mUserMutes.ParseSwitchVideo(text, false) != 1) {
        Refused(mqnames::kTopicFpSwitchVideo, "no boolean \"ShowVideo\"", LOG_SITE_KIND());
        return 0;
    }
    // Raised even while a new preset waits, unlike the mute and speaker assignment flags.
    mpRequests->mbSwitchVideo = true;
    return 0;
}

int cJsonParser::OnDolbyZoom(const char* text)
{
    // A reference, so the parse writes straight into the record the player reads. The request flag
    // is raised after both checks and is what announces a pair to take up.
    cJsonParseCodecviewZoom& zoom = mpRequests->mDolbyZoom;
    if (zoom.ParseDolbyZoom(text, static_cast<unsigned long>(-1)) != 1) {
        Refused(mqnames::kTopicDolbyZoomPair, "no \"Pair\"", LOG_SITE_KIND());
        return 0;
    }
    if (zoom.miPair < 1) { // pair 0 would mute every meter and watch no source
        Refused(mqnames::kTopicDolbyZoomPair, "the pair is not one of the meter pairs", LOG_SITE_KIND());
        return 0;
    }
    mpRequests->mbZoomPairRequest = true;
    SITE_INFO_LIMITED("Dolby Zoom pair %u", static_cast<unsigned>(zoom.miPair));
    return 0;
}

// Guards the step from cage numbers, which start at 1, to the SFP manager's indices, which start
// at 0. Callers subtract 1 afterwards, so cage 1 becomes index 0, and a cage of 0 has to stop here
// or it would become -1.
bool cJsonParser::AcceptedCage(const char* rowTopic, int cage)
{
    if (cage >= 1 && cage <= kSfpCages)
        return true;
    SITE_WARN_LIMITED("%s refused: cage %d is not 1..%d", rowTopic, cage, kSfpCages);
    return false;
}

int cJsonParser::OnSfpIpSettings(const char* text)
{
    if (!mSfpIpSettings.ParseSfpIpSettings(text)) {
        Refused(mqnames::kTopicAppSfpIpSettings, "not a JSON object", LOG_SITE_KIND());
        return 0;
    }
    const int cage = mSfpIpSettings.GetSfpCageNo();
    // The order matters for the log: without an SFP manager the cage is not examined, so a bad
    // number then gives no warning. The request's timestamp travels with the settings.
    if (mpSfp != nullptr && AcceptedCage(mqnames::kTopicAppSfpIpSettings, cage))
        mpSfp->SetIpSettings(cage - 1, mSfpIpSettings.GetIpSetInfo(),
                             static_cast<int64_t>(mSfpIpSettings.GetRequestTS()));
    return 0;
}

int cJsonParser::OnSfpFirmware(const char* text)
{
    if (!mSfpFirmware.ParseSfpFirmwareLoadOptions(text)) {
        Refused(mqnames::kTopicAppSfpLoadFirmWare, "not a JSON object", LOG_SITE_KIND());
        return 0;
    }
    const int cage = mSfpFirmware.GetSfpCageNo();
    // Same cage rule as for the IP settings: cage 2 is passed on as index 1.
    if (mpSfp != nullptr && AcceptedCage(mqnames::kTopicAppSfpLoadFirmWare, cage))
        mpSfp->LoadFirmware(cage - 1, mSfpFirmware.GetElementId(), mSfpFirmware.GetMakeDefault(),
                            static_cast<int64_t>(mSfpFirmware.GetRequestTS()));
    return 0;
}

// Having a row keeps this topic in the subscription list and out of the "not handled" warning.
int cJsonParser::OnSfpPtpSettings(const char*)
{
    return 0; // known, and not acted on
}

int cJsonParser::OnSfpModuleStatus(const char* text)
{
    if (mpEmsetConf == nullptr || !mpEmsetConf->ParseSfpModuleStatus(text)) {
        Refused(mqnames::kTopicAppSfpModuleConfStatus, "not a JSON object", LOG_SITE_KIND());
        return 0;
    }
    // The parser object holds the module state, so it is brought up to date even when no SFP
    // manager is there to receive it.
    if (mpSfp != nullptr)
        mpSfp->SetFlowsEnabled(mpEmsetConf->IsSfpModuleEnabled());
    return 0;
}

int cJsonParser::OnStreamInfo(const char* text)
{
    cJsonParseStreamInfo& info = mpRequests->mStreamInfo;
    const bool parsed = info.ParseStreamInfo(text, static_cast<unsigned>(-1), 0) == 1;
    if (!parsed) {
        Refused(mqnames::kTopicAppStreamInfo, "no boolean \"Start\"", LOG_SITE_KIND());
        return 0;
    }
    // Raised for a start and a stop alike; the player has to look at the record's start member to
    // tell them apart.
    mpRequests->mbStreamInfo = true;
    // The received text is cut to a bounded length for the log. A cluster of -1 shows as
    // 4294967295, because it is cast to unsigned for printing.
    SITE_INFO_LIMITED("Stream Info %s Start %d, MeterSet %u, ClusterID %u, New Cmd %d, TS %u",
                      LogShownText(text, kShownText).c_str(), info.mbStart ? 1 : 0,
                      static_cast<unsigned>(info.miMeterSet), static_cast<unsigned>(info.miClusterId), 1, info.muCmdTS);
    return 0;
}

int cJsonParser::OnProbeInputData(const char* text)
{
    const std::optional<bool> enabled = cProbeDataSwitch::Read(text);
    // No value means the text could not be used: the earlier setting stays in force, and this
    // handler adds no log line of its own.
    if (!enabled)
        return 0;
    // Kept in two places, so both have to change together. The loudness object needs no test,
    // since ParseMessage has already checked it; the meter publisher is optional.
    mpLoudness->mbProbeEnabled = *enabled;
    if (mpMeterData != nullptr)
        mpMeterData->SetProbeDataEnabled(*enabled);
    return 0;
}

// Sends a document of fixed numbers, four meter sets of 16 channels for the probes among them.
// OnSysStatus calls it for each status event, so the document is repeated although its content
// does not change.
void cJsonParser::PublishProbesConf()
{
    if (mpPub == nullptr)
        return;
    char text[256];
    // The write is bounded to 255 characters and a terminator. Longer member names would not
    // overrun the buffer but would cut off the closing brace, so enlarge the buffer when adding
    // members.
    std::snprintf(text, sizeof text, "{\"%s\" : %u, \"%s\" : %u, \"%s\" : %u, \"%s\" : %u}",
                  mqprobesconf::kNoBarviewSets, 1u, mqprobesconf::kChannelsPerBarviewSet, 16u,
                  mqprobesconf::kNoProbesMetersSets, 4u, mqprobesconf::kChannelsPerProbeMetersSet, 16u);
    (void)MqPubHandler::SendJson(mpPub->GetStatesSocket(), mqnames::kTopicHwmProbesConf, text);
}

} // namespace rackd
