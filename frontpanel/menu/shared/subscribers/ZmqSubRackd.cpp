/*
 * Turns three kinds of loudness message into Qt signals. SetupAndRun creates the reader,
 * subscribes and starts polling; sltNewMessage then picks a handler by exact topic text, and the
 * handlers share the one reader in mpSettings. Each handler parses first and emits only when the
 * parse succeeded and the checked numbers fit their record fields. Panel origin is treated
 * differently by topic: a configuration passes it on as a flag, a command is dropped, and a
 * cluster change loses one of its two signals.
 */
#include "ZmqSubRackd.h"

#include "FpConsole.h"
#include "FpText.h"
#include "LogText.h"
#include "MqLoudnessDocuments.h"
#include "MqNames.h"
#include "WebListenerSteps.h"
#include "WordTable.h"

#include <cstring>
#include <limits>

namespace {

const WordValue_t<int> kCommandCodes[] = {
    {mqloudness::kCommandStart, 4}, {mqloudness::kCommandPlay, 0}, {mqloudness::kCommandPause, 1},
    {mqloudness::kCommandStop, 2}, {mqloudness::kCommandReset, 3},
};

} // namespace

cZmqSubRackd::cZmqSubRackd(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubRackd::~cZmqSubRackd() = default;

int cZmqSubRackd::CommandCode(const char* command)
{
    return FindWholeWord(command, kCommandCodes, 0);
}

void cZmqSubRackd::SetupAndRun(const char* name)
{
    // Must exist before messages are handled, because sltNewMessage ignores everything while this
    // pointer is null.
    mpSettings = std::make_unique<cLuSettingsParser>();
    // The endpoint string is a temporary that lives until SockInit returns, so its c_str() is
    // valid for the whole call.
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicHwmSetLoudnessConfiguration);
    SockSubscribe(mqnames::kTopicHwmLoudnessCmd);
    SockSubscribe(mqnames::kTopicHwmSetLoudnessCluster);
    StartPollingWhenConnected(
        *this, connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubRackd::sltNewMessage, kDirectOnce),
        kPollMs, "Sig/slot connection failure in ZmqSubWebSettings.");
}

void cZmqSubRackd::sltNewMessage(const MqMessage* pMessage)
{
    const char* topic = nullptr;
    const char* data = nullptr;
    if (mpSettings == nullptr || !WebTextFrames(pMessage, &topic, &data))
        return;
    if (std::strcmp(topic, mqnames::kTopicHwmSetLoudnessConfiguration) == 0)
        HandleConfiguration(data);
    else if (std::strcmp(topic, mqnames::kTopicHwmLoudnessCmd) == 0)
        HandleCommand(data);
    else if (std::strcmp(topic, mqnames::kTopicHwmSetLoudnessCluster) == 0)
        HandleCluster(data);
    else
        FP_CONSOLE_LIMITED(FpZuzError, "JsonParseRackd received an unhandled topic: %s\n", LogShownText(topic).c_str());
}

void cZmqSubRackd::HandleConfiguration(const char* data)
{
    if (!mpSettings->ParseLuConfJsonStr(data))
        return;
    const cLuSettingsParser& conf = *mpSettings;
    // The record's narrow fields take only values they can hold: a wrapped
    // cluster or window time would name another one.
    if (conf.GetDefaultClusterId() > std::numeric_limits<uint8_t>::max() ||
        conf.GetLoudnessWindowTime() > std::numeric_limits<uint16_t>::max() ||
        conf.GetLraWindow() > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        FP_CONSOLE_LIMITED(FpZuzError,
                           "Loudness configuration out of range: cluster %u, window time %u, range window %u.\n",
                           conf.GetDefaultClusterId(), conf.GetLoudnessWindowTime(), conf.GetLraWindow());
        return;
    }
    // Reached only after parsing and the range checks, so a refused document leaves the last
    // record unchanged. The reset clears earlier texts before the new ones are copied in.
    mConfig = LoudnessConfig_t{};
    CopyUtf8Prefix(mConfig.LoudnessStandard, conf.GetLoudnessStandardStr());
    CopyUtf8Prefix(mConfig.Alarm, conf.GetAlarmStr());
    CopyUtf8Prefix(mConfig.Mode, conf.GetModeStr());
    CopyUtf8Prefix(mConfig.LoudnessWindow, conf.GetLoudnessWindowStr());
    mConfig.AlarmTolerance = conf.GetAlarmTolerance();
    mConfig.ReferenceLevel = conf.GetReferenceLevel();
    // The check above makes this cast lossless: 255 is the largest id let through, while 256 would
    // have become 0.
    mConfig.ClusterId = static_cast<uint8_t>(conf.GetDefaultClusterId());
    mConfig.LraWindow = static_cast<int32_t>(conf.GetLraWindow());
    mConfig.LoudnessWindowTime = static_cast<uint16_t>(conf.GetLoudnessWindowTime());
    mConfig.OriginFromFp = conf.IsConfOriginFromFp() ? 1 : 0;
    emit sigLoudnessConfig(&mConfig);
}

// Uses no record: the command goes out by value as its CommandCode number, and only if it did not
// start at the panel.
void cZmqSubRackd::HandleCommand(const char* data)
{
    if (!mpSettings->ParseLuCmdJsonStr(data) || mpSettings->IsCmdOriginFromFp())
        return;
    emit sigLoudnessCommand(CommandCode(mpSettings->GetLuCmdStr()));
}

void cZmqSubRackd::HandleCluster(const char* data)
{
    uint32_t meterSet = 0;
    if (!mpSettings->ParseLuClusterJsonStr(data, meterSet))
        return;
    const uint32_t cluster = mpSettings->GetClusterId();
    if (cluster > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        FP_CONSOLE_LIMITED(FpZuzError, "Loudness cluster out of range: %u.\n", cluster);
        return;
    }
    mCluster = LoudnessCluster_t{static_cast<int32_t>(cluster),
                                 static_cast<uint8_t>(mpSettings->IsCmdOriginFromFp() ? 1 : 0)};
    // Cluster 3 from elsewhere emits both signals, the record first; cluster 3 from the panel
    // emits only sigSetLoudnessCluster(3, true).
    if (mCluster.OriginFromFp == 0)
        emit sigLoudnessCluster(&mCluster);
    emit sigSetLoudnessCluster(mCluster.ClusterId, mCluster.OriginFromFp != 0);
}
