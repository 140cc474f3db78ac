/*
 * Turns the hardware manager's messages into Qt signals for video, volume and balance. A received
 * message reaches sltNewMessage, which extracts topic and text and emits them as sigNewSystemData;
 * the object's own sltSystemTopicSwitch receives that and picks the parser by topic. The parsers
 * keep their last result as members, which the Parse methods read right after a successful parse.
 * A document that does not parse emits no value signal.
 */
#include "ZmqSubHwStatus.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqNames.h"
#include "MqSignalStatus.h"

#include <cstring>

namespace {

// The HDR prefix of the status text by "HdrStatus".
const char* HdrPrefix(int32_t hdrStatus)
{
    switch (hdrStatus) {
    case mqsignal::kHdrStatusHlg:
        return "HLG/";
    case mqsignal::kHdrStatusHdr10:
        return "HDR10/";
    case mqsignal::kHdrStatusHdr10Plus:
        return "HDR10+/";
    case mqsignal::kHdrStatusDolbyVision:
        return "DOLBY_VISION/";
    default:
        return "";
    }
}

} // namespace

cZmqSubHwStatus::cZmqSubHwStatus(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubHwStatus::~cZmqSubHwStatus() = default;

void cZmqSubHwStatus::SetupAndRun(const char* name)
{
    // The three parsers are created together, before polling starts, so the later test of
    // mpSdiStatus alone stands for all of them.
    mpSdiStatus = std::make_unique<cJsonParserSDIStatus>();
    mpVolume = std::make_unique<cVolumeSettingsParser>();
    mpBalance = std::make_unique<cBalanceSettingsParser>();
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicHwmSignalStatus);
    SockSubscribe(mqnames::kTopicHwmVolume);
    SockSubscribe(mqnames::kTopicHwmBalance);
    connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubHwStatus::sltNewMessage,
            kDirectOnce);
    // The two text pointers are valid only while the signal is being emitted, so the slot has to
    // run inside the emission; a queued delivery would come too late.
    connect(this, &cZmqSubHwStatus::sigNewSystemData, this, &cZmqSubHwStatus::sltSystemTopicSwitch,
            kDirectOnce);
    StartPolling(kPollMs);
}

void cZmqSubHwStatus::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data, "Rackd Status message returned null elements."))
        return;
    emit sigNewSystemData(topic, data);
}

void cZmqSubHwStatus::sltSystemTopicSwitch(const char* pTopic, const char* pData)
{
    if (pTopic == nullptr || pData == nullptr || mpSdiStatus == nullptr)
        return;
    int left = 0;
    if (strcmp(pTopic, mqnames::kTopicHwmSignalStatus) == 0) {
        ParseSignalStatus(pData);
    } else if (strcmp(pTopic, mqnames::kTopicHwmVolume) == 0) {
        ParseVolume(pData);
    } else if (strcmp(pTopic, mqnames::kTopicHwmBalance) == 0) {
        if (ParseBalance(pData, &left))
            emit sigBalance(left, 100 - left);
    } else if (strcmp(pTopic, mqnames::kTopicHwmBalanceNoShow) == 0) {
        // The same kind of document as for the plain balance topic, but reported through a
        // separate signal so that receivers can tell the two apart.
        if (ParseBalance(pData, &left))
            emit sigBalanceValue(left, 100 - left);
    } else {
        FP_CONSOLE_LIMITED(FpZuzError, "Hardware Status - Unhandled topic: %s\n", LogShownText(pTopic).c_str());
    }
}

std::string cZmqSubHwStatus::SdiStatusText(const cJsonParserSDIStatus& status)
{
    // The order decides the text: without a clock lock the other fields are ignored, and a locked
    // signal with encoded status 0 gets the plain text. Otherwise the prefix goes before the
    // parsed text, so HDR10 with "1080p" gives "HDR10/1080p".
    if (status.miClkSrcLockStatus == 0)
        return "Signal Unlocked.";
    if (status.miEncodedStatus == 0)
        return "Signal Locked.";
    return HdrPrefix(status.miHdrStatus) + status.msSignalStatusStr;
}

void cZmqSubHwStatus::ParseSignalStatus(const char* data)
{
    if (!mpSdiStatus->ParseSDIStatus(data))
        return;
    emit sigVideoEnabled(mpSdiStatus->mbIsVideoEnabled);
    // The text is kept in a member so that the pointer passed below stays valid throughout the
    // emission.
    mStatusText = SdiStatusText(*mpSdiStatus);
    emit sigSDIStatus(mStatusText.c_str());
}

void cZmqSubHwStatus::ParseVolume(const char* data)
{
    if (!mpVolume->ParseVolumeSettings(data))
        return;
    // The parsed share is in hundredths of a percent: 7550 becomes 75.
    emit sigVolume(static_cast<int>(mpVolume->muValueInPrcnt / 100),
                   static_cast<int>(mpVolume->muValue));
}

bool cZmqSubHwStatus::ParseBalance(const char* data, int* left)
{
    // On failure *left stays untouched and the caller emits nothing. The division below truncates,
    // and the caller derives the right side from the result: 4999 gives left 49 and right 51.
    if (!mpBalance->ParseBalanceSettings(data))
        return false;
    *left = static_cast<int>(mpBalance->muValueInPrcntForLeft / 100);
    return true;
}
