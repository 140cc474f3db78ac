/*
 * Turns detection messages into one code per meter. A received message passes through
 * sltNewMessage, which extracts its two texts, and sigNewSystemData to sltSystemTopicSwitch, which
 * checks the topic, parses into mTexts and emits the codes. Both text and code arrays are members
 * reused for each message.
 */
#include "ZmqSubDolbyStatus.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "LogText.h"
#include "MqDolbyDetection.h"
#include "MqNames.h"
#include "WebListenerSteps.h"

#include <cstring>

cZmqSubDolbyStatus::cZmqSubDolbyStatus(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubDolbyStatus::~cZmqSubDolbyStatus() = default;

void cZmqSubDolbyStatus::SetupAndRun(const char* name)
{
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicHwmDolbyDetectionStatus);
    // Both connections report into the same flag, which decides about polling below.
    bool ok = true;
    FpConnect(ok, this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubDolbyStatus::sltNewMessage, kDirectOnce);
    FpConnect(ok, this, &cZmqSubDolbyStatus::sigNewSystemData, this, &cZmqSubDolbyStatus::sltSystemTopicSwitch,
              kDirectOnce);
    StartPollingWhenConnected(*this, ok, kPollMs, "Unable to connect signal to slot in ZmqSubDolbyStatus().");
}

// Case counts: "PCM" gives 5, but "pcm" falls through to 9.
uint8_t cZmqSubDolbyStatus::CodeOf(const std::string& text)
{
    if (text == mqdolbydetection::kPcm)
        return 5;
    if (text == mqdolbydetection::kDolby)
        return 4;
    if (text == mqdolbydetection::kZoomable)
        return 7;
    if (text == mqdolbydetection::kReplaced)
        return 6;
    return 9;
}

void cZmqSubDolbyStatus::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Rackd Status message returned null elements."))
        return;
    emit sigNewSystemData(topic, data);
}

void cZmqSubDolbyStatus::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    // The slot is public and can be reached without sltNewMessage, so it checks topic and data for
    // null itself.
    if (pTopic == nullptr || std::strcmp(pTopic, mqnames::kTopicHwmDolbyDetectionStatus) != 0) {
        FP_CONSOLE_LIMITED(FpZuzError, "DOLBY INFO - Unhandled topic: %s\n",
                           pTopic != nullptr ? LogShownText(pTopic).c_str() : "(null)");
        return;
    }
    if (pData == nullptr)
        return;
    // A failed parse is only logged; the codes are still built and emitted, so receivers get an
    // update for it as well.
    if (mParser.ParseDolbyDetectInfo(pData, mTexts) != 0)
        FP_CONSOLE_LIMITED(FpZuzError, "Dolby Detect does not contain Anything.");
    for (int i = 0; i < kMeters; ++i)
        muCodes[i] = CodeOf(mTexts[i]);
    // The next message overwrites this array, so a receiver that needs the codes later must copy
    // them.
    emit sigNewDolbyDetectData(muCodes);
}
