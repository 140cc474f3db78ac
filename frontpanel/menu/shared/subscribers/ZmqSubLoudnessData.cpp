/*
 * Polls the loudness endpoint and turns each complete message into the member record, which is
 * then announced by pointer. Because mData is written only after a successful decode, a dropped
 * message leaves the last good reading in place and emits nothing.
 */
#include "ZmqSubLoudnessData.h"

#include "MqLoudnessData.h"
#include "MqNames.h"
#include "WebListenerSteps.h"

cZmqSubLoudnessData::cZmqSubLoudnessData(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubLoudnessData::~cZmqSubLoudnessData() = default;

void cZmqSubLoudnessData::SetupAndRun(const char* name)
{
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicLoudnessData);
    // The connect call is an argument, so it has finished before polling can start and no message
    // arrives without a slot.
    StartPollingWhenConnected(*this,
                              connect(this, &cZmqQtListenerBase::sigMessageReceived, this,
                                      &cZmqSubLoudnessData::sltNewMessage, kDirectOnce),
                              kPollMs, "Unable to connect signalt to slot in ZmqSubLoudnessData().");
}

bool cZmqSubLoudnessData::Decode(const MqMessage& message, LoudnessRawData_t* record)
{
    int16_t v[kValueFrames];
    if (!MqLoudnessData::ReadValues(message, kValueFrames, v))
        return false;
    using L = MqLoudnessData;
    *record = LoudnessRawData_t{v[L::kMaxMomentary - 1], v[L::kMomentary - 1], v[L::kShortTerm - 1],
                                v[L::kIntegrated - 1],   v[L::kLra - 1],       v[L::kProgram - 1],
                                v[L::kTruePeak - 1],     v[L::kMaxTruePeak - 1]};
    return true;
}

void cZmqSubLoudnessData::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage != nullptr && Decode(*pMessage, &mData))
        emit sigNewLoudnessData(&mData);
}
