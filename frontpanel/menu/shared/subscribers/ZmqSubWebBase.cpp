/*
 * Translates JSON settings documents into plain records and announces them by signals. SetupAndRun
 * builds one reader for each kind of document, subscribes the topics and starts polling once the
 * connections are made. sltNewMessage looks the topic up in a table of member functions, and the
 * chosen handler runs its reader, fills the matching member record and emits a pointer to it.
 * Available groups take another path: their reader emits the collection signals itself, and this
 * class only forwards them. Some handlers hold back documents that came from the panel, while
 * others pass them on with the origin flag set.
 */
#include "ZmqSubWebBase.h"

#include "AnalogReferenceParser.h"
#include "FpConnect.h"
#include "FpConsole.h"
#include "FpText.h"
#include "JsonGroupPresetsToQtList.h"
#include "JsonParseAppSettings.h"
#include "JsonParseDolbyDecoderSettings.h"
#include "JsonParseHwInfo.h"
#include "LogText.h"
#include "MenuInfoParser.h"
#include "MqNames.h"
#include "OutputConfigParser.h"
#include "PasscodeDefaults.h"
#include "SpeakerOptionsParser.h"
#include "WebListenerSteps.h"

#include <cstring>
#include <limits>

using namespace mqnames;

namespace {

// An unsigned reading as the records' signed field, saturated instead of
// wrapped.
int32_t SaturatedInt(uint32_t value)
{
    // Values up to 2147483647 pass unchanged; 3000000000 becomes 2147483647, where a plain cast
    // would give a negative number.
    constexpr uint32_t top = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value > top ? top : value);
}

// Subscription list only. A new topic needs an entry here as well as a branch in sltNewMessage, or
// its messages either do not arrive or end in the unhandled-topic line.
const char* const kTopics[] = {
    kTopicAppPresetConfiguration, kTopicAppSpeakerOptions, kTopicAppSettings,
    kTopicAppHwInformation,       kTopicAppAudioOutputConfiguration, kTopicAppAnalogReference,
    kTopicAppAvailableGroups,     kTopicAppDolbyDecoderSettings, kTopicAppDolbyZoomPair,
    kTopicAppMeterScalesSelect,   kTopicAppUnitSettings, kTopicAppMuteClusters,
    kTopicAppSoloCluster,         kTopicAppSoloMute, kTopicAppMenuInfo,
};

} // namespace

cZmqSubWebBase::cZmqSubWebBase(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubWebBase::~cZmqSubWebBase() = default;

void cZmqSubWebBase::SetupAndRun(const char* name)
{
    mpMetersInfo = std::make_unique<cJsonParseMetersInfo>();
    mpWebRecall = std::make_unique<cJsonParseWebRecall>();
    mpSpeakerOptions = std::make_unique<cSpeakerOptionsParser>();
    mpOutputConfig = std::make_unique<cOutputConfigParser>();
    mpAnalogReference = std::make_unique<cAnalogReferenceParser>();
    mpAppSettings = std::make_unique<cAppSettingsParser>();
    mpHwInfo = std::make_unique<cJsonParseHwInfo>();
    // Kept on a repeated call, unlike the other readers, because this object's own signals are
    // connected below; replacing it would destroy those connections with it.
    if (mpGroups == nullptr)
        mpGroups = std::make_unique<cJsonGroupPresetsToQtList>();
    mpDolbySettings = std::make_unique<cDolbyDecoderSettingsParser>();
    mpMeterScales = std::make_unique<cMeterScalesParser>();
    mpUnitSettings = std::make_unique<cUnitSettingsParser>();
    // Created last, so sltNewMessage can test this one pointer to know that all the readers exist.
    // Load may also create the passcode settings file if there is none yet.
    mpMenuInfo = std::make_unique<cMenuInfoParser>(cPasscodeDefaults::Load().menuInfo);

    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    for (const char* topic : kTopics)
        SockSubscribe(topic);
    // One flag runs through the three connections and decides whether polling starts.
    bool connected = true;
    FpConnect(connected, this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubWebBase::sltNewMessage,
              kDirectOnce);
    FpConnect(connected, mpGroups.get(), &cJsonGroupPresetsToQtList::sigNewPresetCollection, this,
              &cZmqSubWebBase::sigNewPresetCollection, kDirectOnce);
    FpConnect(connected, mpGroups.get(), &cJsonGroupPresetsToQtList::sigNewFavPresetCollection, this,
              &cZmqSubWebBase::sigNewFavPresetCollection, kDirectOnce);
    StartPollingWhenConnected(*this, connected, kPollMs, "Sig/slot connection failure in ZmqSubWebSettings.");
}

void cZmqSubWebBase::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    if (mpMenuInfo == nullptr || !WebTextFrames(pMessage, &topic, &data))
        return;
    // Pairs each topic with its handler. All handlers share one signature so that they fit the
    // table, and the first exact match ends the dispatch.
    const struct {
        const char* topic;
        void (cZmqSubWebBase::*handle)(const char*);
    } handlers[] = {
        {kTopicAppPresetConfiguration, &cZmqSubWebBase::HandlePresetConfiguration},
        {kTopicAppSpeakerOptions, &cZmqSubWebBase::HandleSpeakerOptions},
        {kTopicAppAudioOutputConfiguration, &cZmqSubWebBase::HandleOutputConfiguration},
        {kTopicAppAnalogReference, &cZmqSubWebBase::HandleAnalogReference},
        {kTopicAppSettings, &cZmqSubWebBase::HandleAppSettings},
        {kTopicAppHwInformation, &cZmqSubWebBase::HandleHwInformation},
        {kTopicAppDolbyDecoderSettings, &cZmqSubWebBase::HandleDolbyDecoderSettings},
        {kTopicAppMeterScalesSelect, &cZmqSubWebBase::HandleMeterScales},
        {kTopicAppUnitSettings, &cZmqSubWebBase::HandleUnitSettings},
        {kTopicAppMenuInfo, &cZmqSubWebBase::HandleMenuInfo},
    };
    for (const auto& handler : handlers) {
        if (std::strcmp(topic, handler.topic) == 0) {
            (this->*handler.handle)(data);
            return;
        }
    }
    // Outside the table because no handler or record is involved: parsing makes the reader emit
    // its preset collections, which the signal-to-signal connections from SetupAndRun pass on.
    if (std::strcmp(topic, kTopicAppAvailableGroups) == 0) {
        mpGroups->ParseAvailableGroups(data);
        return;
    }
    // Received and dropped: the menu has nothing to do with them.
    for (const char* dropped : {kTopicAppMuteClusters, kTopicAppSoloCluster, kTopicAppSoloMute})
        if (std::strcmp(topic, dropped) == 0)
            return;
    FP_CONSOLE_LIMITED(FpZuzError, "JsonParseWebBase received an unhandled topic: %s\n", LogShownText(topic).c_str());
}

// Reads the same document up to three times: for the channel slots, for the recall and, on a
// source selection, for its parameters. These readers return 0 for success, unlike the bool
// readers used by most other handlers.
void cZmqSubWebBase::HandlePresetConfiguration(const char* data)
{
    // Slots are reset before parsing so nothing of the previous preset remains; a slot the parser
    // leaves untouched stays at its defaults with MuteOnRecall set.
    for (DisplaySlotConfig_t& slot : mSlots) {
        slot = DisplaySlotConfig_t{};
        slot.MuteOnRecall = true;
    }
    mRecall = PresetRecall_s{};
    mSourceParams = SourceSelectParam_s{};
    if (mpMetersInfo->ParseWebCluster(data, mSlots) == 0) {
        emit sigNewChanConfig(kSlots, mSlots, mpMetersInfo->IsOriginFromFp());
        emit sigNewPhase(mpMetersInfo->GetPhase());
    }
    // Runs even if the channel slots could not be read, so a recall can be announced without a new
    // channel configuration.
    if (mpWebRecall->Parse(data, &mRecall) != 0)
        return;
    // Exactly one of the two recall signals goes out: sigWebRecalledPreset for an ordinary preset,
    // sigSourceSelected for a source selection. Parameters follow only in the second case, after
    // the selection itself.
    if (!mRecall.SourceSelect) {
        emit sigWebRecalledPreset(&mRecall);
        return;
    }
    emit sigSourceSelected(&mRecall);
    if (mpWebRecall->ParseSourceSelectParams(data, &mSourceParams) == 0)
        emit sigSouceSelectParams(&mSourceParams);
}

void cZmqSubWebBase::HandleSpeakerOptions(const char* data)
{
    if (!mpSpeakerOptions->ParseSpeakerOptions(data))
        FP_CONSOLE_LIMITED(FpZevError, "Speaker Options Could not be parsed Properly. %s\n",
                           LogShownText(data).c_str());
    const cSpeakerOptionsParser& options = *mpSpeakerOptions;
    mTone = ToneControl_s{};
    mTone.TrebleDb = options.miTrebleDb;
    mTone.BassDb = options.miBassDb;
    // The reader's delay is unsigned and the record's is signed, hence the saturation.
    mTone.DelayMs = SaturatedInt(options.muDelayMs);
    mTone.VolumeReference = options.miVolumeReference;
    mTone.LowCutOn = options.mbLowCutOn ? 1 : 0;
    mTone.OriginFromFp = options.mbOriginFromFp ? 1 : 0;
    mTone.AlwaysOn = options.mbSpeakerOn ? 1 : 0;
    mTone.Save = 0;
    CopyUtf8Prefix(mTone.SpeakerMute, options.msSpeakerMute);
    // A change that began at the panel still updates mTone but is not sent back as a signal.
    if (mTone.OriginFromFp == 0)
        emit sigNewToneInfoData(&mTone);
}

void cZmqSubWebBase::HandleOutputConfiguration(const char* data)
{
    if (!mpOutputConfig->ParseOutputConfig(data))
        return;
    // Values are placed by position, so their order must match the members of OutputConfig_s. The
    // record is replaced only after a successful parse; a failed one keeps the last configuration.
    mOutputConfig = OutputConfig_s{mpOutputConfig->miDB25Mode, mpOutputConfig->miXLRMode,
                                   static_cast<uint8_t>(mpOutputConfig->mbOriginFromFp ? 1 : 0)};
    if (mOutputConfig.OriginFromFp == 0)
        emit sigNewOutputConfig(&mOutputConfig);
}

void cZmqSubWebBase::HandleAnalogReference(const char* data)
{
    // Cleared before the parse, so unlike the output configuration a failed document leaves an
    // empty record here, not the previous one.
    mAnalogReference = AnalogReference_s{};
    if (!mpAnalogReference->ParseAnalogReference(data))
        return;
    mAnalogReference = AnalogReference_s{mpAnalogReference->miAnalog, mpAnalogReference->miDigital,
                                         static_cast<uint8_t>(mpAnalogReference->mbOriginFromFp ? 1 : 0)};
    if (mAnalogReference.OriginFromFp == 0)
        emit sigNewAnalogReference(&mAnalogReference);
}

void cZmqSubWebBase::HandleAppSettings(const char* data)
{
    if (!mpAppSettings->ParseAppSettings(data))
        return;
    // Positional again: menu on video, USB logging, origin. Swapping two of them would still
    // compile, since all three are uint8_t.
    mAppSettings = AppSettings_s{static_cast<uint8_t>(mpAppSettings->mbMenuOnVideo ? 1 : 0),
                                 static_cast<uint8_t>(mpAppSettings->mbEnableLogUSB ? 1 : 0),
                                 static_cast<uint8_t>(mpAppSettings->mbOriginFromFp ? 1 : 0)};
    if (mAppSettings.OriginFromFp == 0)
        emit sigNewAppSettings(&mAppSettings);
}

void cZmqSubWebBase::HandleHwInformation(const char* data)
{
    // The reader writes straight into the record, so it is emptied first to keep old fields from
    // mixing with new ones. There is no origin check, and 0 means success.
    mHardwareInfo = HardwareInfo_s{};
    if (mpHwInfo->Parse(data, &mHardwareInfo) == 0)
        emit sigNewHardwareInfo(&mHardwareInfo);
}

void cZmqSubWebBase::HandleDolbyDecoderSettings(const char* data)
{
    if (!mpDolbySettings->ParseDolbyDecoderSettings(data)) {
        FP_CONSOLE_LIMITED(FpZevError, "Dolby Decoder Settings Parser Returned Error.");
        return;
    }
    // The record is built from the reader's fields only after a successful parse, and is emitted
    // without looking at the origin here.
    mDolbySettings = MakeDolbyDecoderSettings(*mpDolbySettings);
    emit sigDolbyDecoderSettings(&mDolbySettings);
}

void cZmqSubWebBase::HandleMeterScales(const char* data)
{
    if (!mpMeterScales->ParseMeterScales(data))
        return;
    mScale = MakeScaleInfo(*mpMeterScales);
    emit sigMeterScaleInfo(&mScale);
}

void cZmqSubWebBase::HandleUnitSettings(const char* data)
{
    if (!mpUnitSettings->ParseUnitSettings(data))
        return;
    const cUnitSettingsParser& unit = *mpUnitSettings;
    // Built anew from the reader each time, with booleans stored as 0 or 1 and the unsigned
    // readings saturated.
    mUnitSettings = UnitSettings_s{};
    mUnitSettings.Brightness = SaturatedInt(unit.muBrightness);
    mUnitSettings.RetainUserMutes = unit.mbRetainUserMutes ? 1 : 0;
    mUnitSettings.OriginFromFp = unit.mbOriginFromFp ? 1 : 0;
    mUnitSettings.AesTermination = unit.mbAesTermination ? 1 : 0;
    mUnitSettings.EightMetersMode = unit.mb8MetersMode ? 1 : 0;
    mUnitSettings.OSDVideoInfo = SaturatedInt(unit.muOSDVideoInfo);
    mUnitSettings.RotarySourceSelect = SaturatedInt(unit.muRotarySourceSelect);
    mUnitSettings.HdmiDisplay = unit.mbHdmiDisplay ? 1 : 0;
    mUnitSettings.UseEdid = unit.mbUseEdid ? 1 : 0;
    CopyUtf8Prefix(mUnitSettings.PixelFormat, unit.msPixelFormat);
    // Sent for panel changes too: receivers tell them apart by OriginFromFp in the record, while
    // the second argument marks the server as the source.
    emit sigUnitSettings(&mUnitSettings, kUnitSettingsFromServer);
}

void cZmqSubWebBase::HandleMenuInfo(const char* data)
{
    // Both steps must succeed, in this order, since the record is filled from what the reader has
    // just parsed. Otherwise neither signal is emitted.
    if (!mpMenuInfo->Parse(data) || !mpMenuInfo->FillRecord(&mMenuInfo))
        return;
    emit sigMenuInfo(&mMenuInfo);
    // Points into the reader's own string, so a receiver that needs the text later has to copy it.
    emit sigMenuMainJsonObj(mpMenuInfo->msLastText.c_str());
}
