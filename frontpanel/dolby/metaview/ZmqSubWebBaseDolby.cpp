#include "ZmqSubWebBaseDolby.h"

#include "FpConsole.h"
#include "FpText.h"
#include "LogText.h"
#include "MqNames.h"

#include <cstring>

namespace metaview {

namespace {

constexpr const char* kTopicPreset = mqnames::kTopicAppPresetConfiguration;
constexpr const char* kTopicDecoderSettings = mqnames::kTopicAppDolbyDecoderSettings;
constexpr const char* kTopicMeterScales = mqnames::kTopicAppMeterScalesSelect;

} // namespace

cZmqSubWebBaseDolby::cZmqSubWebBaseDolby(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubWebBaseDolby::~cZmqSubWebBaseDolby() = default;

void cZmqSubWebBaseDolby::CreateParsers()
{
    mpPreset = std::make_unique<cPresetParser>(kMeters);
    mpDecoderSettings = std::make_unique<cDolbyDecoderSettingsParser>();
    mpRecallParser = std::make_unique<cJsonParseWebRecall>();
    mpScales = std::make_unique<cMeterScalesParser>();
}

void cZmqSubWebBaseDolby::SetupAndRun(const char* name)
{
    CreateParsers();
    SockInit(IpcEndpoint(FpShown(name)).c_str());
    SockSubscribe(kTopicPreset);
    if (!connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubWebBaseDolby::sltNewMessage,
                 kDirectOnce)) {
        FpZuzError("Sig/slot connection failure in ZmqSubWebSettings.");
        return;
    }
    StartPolling(kPollMs);
}

void cZmqSubWebBaseDolby::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Web message contains a null element (topic: %s, Message: %s).\n"))
        return;
    if (std::strcmp(topic, kTopicPreset) == 0)
        ParseMetersInfo(data);
    else if (std::strcmp(topic, kTopicDecoderSettings) == 0)
        ParseDolbyDecSettings(data);
    else if (std::strcmp(topic, kTopicMeterScales) == 0)
        ParseMeterScale(data);
    else
        FP_CONSOLE_LIMITED(FpZuzError, "JsonParseWebBaseDolby received an unhandled topic: %s\n",
                           LogShownText(topic).c_str());
}

void cZmqSubWebBaseDolby::ParseMetersInfo(const char* json)
{
    if (mpPreset == nullptr)
        CreateParsers();
    mRecall = PresetRecall_s{};
    if (!mpPreset->ParsePreset(json, false, false, 0, nullptr))
        return;

    mDecoderSettings = MakeDolbyDecoderSettings(*mpPreset);
    emit sigDolbyDecoderSettings(&mDecoderSettings);

    // The preset model leaves the source-selected flag to its owner: it is
    // the document's own "SourceSelect".
    PresetRecall_s flags{};
    mpRecallParser->Parse(json, &flags);
    mRecall.SourceSelect = mpPreset->IsSourceSelected() || flags.SourceSelect;
    mRecall.Repub = mpPreset->IsRepub();
    mRecall.ApplyDolbyMeterScreen = mpPreset->IsDolbySource() && mpPreset->ShouldApplyDZMeterScreen();
    CopyUtf8Prefix(mRecall.Group, mpPreset->GetGroupName());
    CopyUtf8Prefix(mRecall.Program, mpPreset->GetProgramName());
    CopyUtf8Prefix(mRecall.Preset, mpPreset->GetPresetName());
    if (mRecall.SourceSelect)
        emit sigSourceSelected(&mRecall);
    else
        emit sigWebRecalledPreset(&mRecall);
    emit sigApplyDZMeters(mRecall.ApplyDolbyMeterScreen);
}

void cZmqSubWebBaseDolby::ParseDolbyDecSettings(const char* json)
{
    if (mpDecoderSettings == nullptr)
        CreateParsers();
    if (!mpDecoderSettings->ParseDolbyDecoderSettings(json))
        return;
    mDecoderSettings = MakeDolbyDecoderSettings(*mpDecoderSettings);
    emit sigDolbyDecoderSettings(&mDecoderSettings);
}

void cZmqSubWebBaseDolby::ParseMeterScale(const char* json)
{
    if (mpScales == nullptr)
        CreateParsers();
    if (!mpScales->ParseMeterScales(json))
        return;
    mScale = MakeScaleInfo(*mpScales);
    emit sigMeterScaleInfo(&mScale);
}

} // namespace metaview
