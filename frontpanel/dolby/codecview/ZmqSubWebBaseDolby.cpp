#include "ZmqSubWebBaseDolby.h"

#include "FpConsole.h"
#include "FpText.h"
#include "LogText.h"
#include "MqNames.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kTopicPreset = mqnames::kTopicAppPresetConfiguration;
constexpr const char* kTopicMeterScales = mqnames::kTopicAppMeterScalesSelect;
// The speaker configuration the pages are given, whatever the preset says.
constexpr const char* kPageSpeakerConfig = "2.0";

} // namespace

cZmqSubWebBaseDolby::cZmqSubWebBaseDolby(QObject* parent)
    : cZmqQtListenerBase(parent)
{
    ClearAllConfigs();
}

cZmqSubWebBaseDolby::~cZmqSubWebBaseDolby() = default;

void cZmqSubWebBaseDolby::CreateParsers()
{
    mpPreset = std::make_unique<cPresetParser>(kSlots);
    mpPreset->SetApplyCommonDolbyConf(true);
    mpRecallParser = std::make_unique<cJsonParseWebRecall>();
    mpScales = std::make_unique<cMeterScalesParser>();
}

void cZmqSubWebBaseDolby::SetupAndRun(const char* name)
{
    SetupSocket(name);
    MakeConnections();
}

void cZmqSubWebBaseDolby::SetupSocket(const char* name)
{
    CreateParsers();
    SockInit(IpcEndpoint(name).c_str());
    SockSubscribe(kTopicPreset);
    SockSubscribe(kTopicMeterScales);
}

void cZmqSubWebBaseDolby::MakeConnections()
{
    if (!connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubWebBaseDolby::sltNewMessage,
                 kDirectOnce)) {
        FpZuzError("Sig/slot connection failure in ZmqSubWebSettings.");
        return;
    }
    StartPolling(kPollMs);
}

void cZmqSubWebBaseDolby::ClearAllConfigs()
{
    std::memset(mSlots, 0, sizeof mSlots);
    for (DisplaySlotConfig_t& slot : mSlots)
        slot.MuteOnRecall = true;
    mRecall = PresetRecall_s{};
}

void cZmqSubWebBaseDolby::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data,
                    "Web message contains a null element (topic: %s, Message: %s).\n"))
        return;
    if (std::strcmp(topic, kTopicPreset) == 0)
        ParseMetersInfo(data);
    else if (std::strcmp(topic, kTopicMeterScales) == 0)
        ParseMeterScale(data);
    else
        FP_CONSOLE_LIMITED(FpZuzError, "JsonParseWebBaseDolby received an unhandled topic: %s\n",
                           LogShownText(topic).c_str());
}

void cZmqSubWebBaseDolby::ParseMeterScale(const char* json)
{
    if (mpScales == nullptr || !mpScales->ParseMeterScales(json))
        return;
    mScale = MakeScaleInfo(*mpScales);
    emit sigMeterScaleInfo(&mScale);
}

void cZmqSubWebBaseDolby::ParseMetersInfo(const char* json)
{
    ClearAllConfigs();
    if (mpPreset == nullptr)
        CreateParsers();
    if (!mpPreset->ParsePreset(json, false, false, 0, nullptr))
        return;

    mDecoderSettings = MakeDolbyDecoderSettings(*mpPreset);
    CopyUtf8Prefix(mDecoderSettings.SpeakerConfig, kPageSpeakerConfig);
    emit sigDolbyDecoderSettings(&mDecoderSettings);

    // The preset model leaves the source-selected and republish flags to its
    // owner: they are the document's own "SourceSelect" and "Repub".
    PresetRecall_s flags{};
    mpRecallParser->Parse(json, &flags);
    const bool dolby = mpPreset->IsDolbySource();
    mRecall.SourceSelect = mpPreset->IsSourceSelected() || flags.SourceSelect;
    mRecall.Repub = mpPreset->IsRepub();
    mRecall.ApplyDolbyMeterScreen = dolby && mpPreset->ShouldApplyDZMeterScreen();
    CopyUtf8Prefix(mRecall.Group, mpPreset->GetGroupName());
    CopyUtf8Prefix(mRecall.Program, mpPreset->GetProgramName());
    CopyUtf8Prefix(mRecall.Preset, mpPreset->GetPresetName());

    emit sigPresetIsDolby(dolby);
    if (mRecall.SourceSelect)
        emit sigSourceSelected(&mRecall);
    else
        emit sigWebRecalledPreset(&mRecall);
    emit sigApplyDZMeters(mRecall.ApplyDolbyMeterScreen);
}
