/*
 * Receives the front-panel control messages and passes each on as a typed signal. SetupAndRun
 * creates the parsers, opens the socket with its subscriptions, then connects the slot and starts
 * polling. From there sltNewMessage compares the topic and either fills an event record, parses
 * the headphone state or reads a binary line count. Results are written into members of this
 * object, whose addresses the signals carry, so a later message overwrites them.
 */
#include "ZmqSubRotaryEnc.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqNames.h"
#include "MqStateWord.h"

#include <cstring>

namespace {

// A topic added here also needs a branch in sltNewMessage, or its messages end up in the
// unhandled-topic log line.
const char* const kTopics[] = {
    mqnames::kTopicHwmEncoderRightBottom,   mqnames::kTopicHwmEncoderLeftBottom,
    mqnames::kTopicHwmEncoderRightTop,      mqnames::kTopicHwmHeadPhoneStatus,
    mqnames::kTopicHwmDlbZoomVideoLinesBin,
};

} // namespace

cZmqSubRotaryEnc::cZmqSubRotaryEnc(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubRotaryEnc::~cZmqSubRotaryEnc() = default;

void cZmqSubRotaryEnc::SetupAndRun(const char* name)
{
    // Polling starts in the last step, so parsers and subscriptions are in place before the first
    // message is handled.
    SetupParsers();
    SetupSocket(name);
    MakeConnections();
}

void cZmqSubRotaryEnc::SetupParsers()
{
    mpEncoderParser = std::make_unique<cJsonParseRotaryEncoder>(this);
    mpHeadPhoneParser = std::make_unique<cHeadPhoneDetectionStatus>();
}

void cZmqSubRotaryEnc::SetupSocket(const char* name)
{
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    for (const char* topic : kTopics)
        SockSubscribe(topic);
}

void cZmqSubRotaryEnc::MakeConnections()
{
    connect(this, &cZmqQtListenerBase::sigMessageReceived, this, &cZmqSubRotaryEnc::sltNewMessage,
            kDirectOnce);
    StartPolling(kPollMs);
}

void cZmqSubRotaryEnc::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage == nullptr)
        return;
    const char* topic = nullptr;
    const char* data = nullptr;
    if (!TextFrames(pMessage, &topic, &data,
                    "Web message contains a null element (topic: %s, Message: %s).\n"))
        return;
    if (strcmp(topic, mqnames::kTopicHwmEncoderRightBottom) == 0) {
        // This encoder has a record of its own, so events of the other two encoders do not
        // overwrite it.
        HandleEncoder(data, &mRightBottom);
        emit sigRightBottomRotEncEvt(&mRightBottom);
    } else if (strcmp(topic, mqnames::kTopicHwmEncoderLeftBottom) == 0) {
        HandleEncoder(data, &mOtherEncoders);
        emit sigLeftBottomRotEncEvt(&mOtherEncoders);
    } else if (strcmp(topic, mqnames::kTopicHwmEncoderRightTop) == 0) {
        // This reuses the left-bottom encoder's record: a receiver that kept the pointer from that
        // signal would now see right-top data.
        HandleEncoder(data, &mOtherEncoders);
        emit sigRightTopRotEncEvt(&mOtherEncoders);
    } else if (strcmp(topic, mqnames::kTopicHwmHeadPhoneStatus) == 0) {
        HandleHeadPhone(data);
    } else if (strcmp(topic, mqnames::kTopicHwmDlbZoomVideoLinesBin) == 0) {
        // The payload is a binary word, so the handler gets the whole message instead of the text
        // pointer.
        HandleVideoLines(*pMessage);
    } else {
        FP_CONSOLE_LIMITED(FpZuzError, "ZmqSubRotaryEnc received an unhandled topic: %s\n",
                           LogShownText(topic).c_str());
    }
}

void cZmqSubRotaryEnc::HandleEncoder(const char* data, RotaryEncEvent_t* event)
{
    // The event goes out whether or not the text parsed: fields the parser
    // did not set stay 0.
    *event = RotaryEncEvent_t{};
    if (mpEncoderParser != nullptr)
        mpEncoderParser->ParseRotaryEncodeData(data, event);
}

void cZmqSubRotaryEnc::HandleHeadPhone(const char* data)
{
    // A result of 0 means there is no status to report; the previous record then stays as it was
    // and no signal goes out.
    if (mpHeadPhoneParser == nullptr || mpHeadPhoneParser->ParseStatus(data) == 0)
        return;
    // Clearing first keeps fields that are not assigned below at 0.
    mHeadPhone = HwHeadPhoneStatus_t{};
    mHeadPhone.IsHeadPhonePlugged = mpHeadPhoneParser->mbIsHeadPhonePlugged ? 1 : 0;
    mHeadPhone.SpeakerMute = mpHeadPhoneParser->miSpeakerMute;
    emit sigHeadPhonePlugStatus(&mHeadPhone);
}

void cZmqSubRotaryEnc::HandleVideoLines(const MqMessage& message)
{
    uint32_t lines = 0;
    if (!MqStateWord::Read(message, &lines)) {
        FP_CONSOLE_LIMITED(FpZuzError, "HwmDlbZoomVideoLinesBin of %zu bytes dropped (%zu expected).\n",
                           message.FrameSize(MqStateWord::kValue), MqStateWord::kSize);
        return;
    }
    // The digits live in a member because the signal passes a bare pointer to them.
    mVideoLines = std::to_string(lines);
    emit sigDolbyVideoLines(mVideoLines.c_str());
}
