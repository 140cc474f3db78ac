/*
 * Turns the application server's messages into signals for the pages. Each message reaches
 * sltNewMessage, which splits it into topic and text and picks a parser by topic; the parsed
 * values go into member records whose addresses the signals carry. SetupSocket has to run before
 * MakeConnections, because polling needs an open, subscribed socket.
 */
#include "DolbyAppServerSubscriber.h"

#include "FpConsole.h"
#include "FpText.h"
#include "LogText.h"
#include "MqNames.h"

#include <cstring>

namespace {

constexpr const char* kTopicPreset = mqnames::kTopicAppPresetConfiguration;
constexpr const char* kTopicMeterScales = mqnames::kTopicAppMeterScalesSelect;

} // namespace

cDolbyAppServerSubscriber::cDolbyAppServerSubscriber(const DolbyAppServerPolicy& policy, QObject* parent)
    : cZmqQtListenerBase(parent)
    , mPolicy(policy)
    , mpPreset(std::make_unique<cPresetParser>(kSlots))
    , mpRecallParser(std::make_unique<cJsonParseWebRecall>())
    , mpScales(std::make_unique<cMeterScalesParser>())
{
    mpPreset->SetApplyCommonDolbyConf(true);
    // The member initialisers only zero the slots; this call makes Slots() report mute on recall
    // even before the first preset.
    ClearAllConfigs();
}

cDolbyAppServerSubscriber::~cDolbyAppServerSubscriber() = default;

void cDolbyAppServerSubscriber::SetupAndRun(const char* name)
{
    SetupSocket(name);
    MakeConnections();
}

void cDolbyAppServerSubscriber::SetupSocket(const char* name)
{
    SockInit(IpcEndpoint(FpShown(name)).c_str());
    SockSubscribe(kTopicPreset);
    if (mPolicy.subscribeMeterScales)
        SockSubscribe(kTopicMeterScales);
    for (const char* topic : ProgramTopics())
        SockSubscribe(topic);
}

void cDolbyAppServerSubscriber::MakeConnections()
{
    // Polling begins only once this connection stands, so no message is taken from the socket with
    // nobody to handle it.
    if (!connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cDolbyAppServerSubscriber::sltNewMessage,
                 kDirectOnce)) {
        FpZuzError("Sig/slot connection failure in ZmqSubWebSettings.");
        return;
    }
    StartPolling(kPollMs);
}

void cDolbyAppServerSubscriber::ClearAllConfigs()
{
    // The zeroing has to come before the loop, as it would wipe the mute flags again.
    std::memset(mSlots, 0, sizeof mSlots);
    for (DisplaySlotConfig_t& slot : mSlots)
        slot.MuteOnRecall = true;
    mRecall = PresetRecall_s{};
}

void cDolbyAppServerSubscriber::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Web message contains a null element (topic: %s, Message: %s).\n"))
        return;
    // The shared topics are tested first, so ParseProgramTopic sees only names that match neither
    // of them, and a derived class cannot take those two over.
    if (std::strcmp(topic, kTopicPreset) == 0)
        ParseMetersInfo(data);
    else if (std::strcmp(topic, kTopicMeterScales) == 0)
        ParseMeterScale(data);
    else if (!ParseProgramTopic(topic, data))
        FP_CONSOLE_LIMITED(FpZuzError, "JsonParseWebBaseDolby received an unhandled topic: %s\n",
                           LogShownText(topic).c_str());
}

void cDolbyAppServerSubscriber::ParseMeterScale(const char* json)
{
    // A rejected document leaves mScale as the last good one filled it.
    if (!mpScales->ParseMeterScales(json))
        return;
    mScale = MakeScaleInfo(*mpScales);
    emit sigMeterScaleInfo(&mScale);
}

void cDolbyAppServerSubscriber::PassDecoderSettings(const DolbyDecoderSettings_s& settings)
{
    // The policy's text is written over the kept copy, not the caller's record: a preset with
    // "7.1" under a policy of "2.0" goes out as "2.0".
    mDecoderSettings = settings;
    if (mPolicy.pageSpeakerConfig != nullptr)
        CopyUtf8Prefix(mDecoderSettings.SpeakerConfig, mPolicy.pageSpeakerConfig);
    emit sigDolbyDecoderSettings(&mDecoderSettings);
}

void cDolbyAppServerSubscriber::ParseMetersInfo(const char* json)
{
    // Clearing comes before the parse, so even a rejected preset resets the slots and the recall
    // record, though it emits nothing.
    ClearAllConfigs();
    if (!mpPreset->ParsePreset(json, false, false, 0, nullptr))
        return;
    PassDecoderSettings(MakeDolbyDecoderSettings(*mpPreset));

    // The preset model leaves the source-selected and republish flags to its
    // owner: they are the document's own "SourceSelect" and "Repub".
    PresetRecall_s flags{};
    // The result is not checked; flags starts zeroed, so a field the parser does not set reads as
    // false.
    mpRecallParser->Parse(json, &flags);
    const bool dolby = mpPreset->IsDolbySource();
    mRecall.SourceSelect = mpPreset->IsSourceSelected() || flags.SourceSelect;
    mRecall.Repub = mpPreset->IsRepub();
    // Both conditions are needed: an SDI preset that asks for the Dolby meter screen gives false,
    // and so does a Dolby one that does not ask.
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
