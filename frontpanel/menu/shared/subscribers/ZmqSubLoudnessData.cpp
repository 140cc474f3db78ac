#include "ZmqSubLoudnessData.h"

#include "MqLittleEndian.h"
#include "MqNames.h"
#include "WebListenerSteps.h"

cZmqSubLoudnessData::cZmqSubLoudnessData(QObject* parent) : cZmqQtListenerBase(parent) {}

cZmqSubLoudnessData::~cZmqSubLoudnessData() = default;

void cZmqSubLoudnessData::SetupAndRun(const char* name)
{
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    SockSubscribe(mqnames::kTopicLoudnessData);
    StartPollingWhenConnected(*this,
                              connect(this, &cZmqQtListenerBase::sigMessageReceived, this,
                                      &cZmqSubLoudnessData::sltNewMessage, kDirectOnce),
                              kPollMs, "Unable to connect signalt to slot in ZmqSubLoudnessData().");
}

bool cZmqSubLoudnessData::Decode(const MqMessage& message, LoudnessRawData_t* record)
{
    int16_t values[kValueFrames];
    for (size_t i = 0; i < kValueFrames; ++i) {
        uint8_t bytes[2];
        if (!message.CopyFrame(i + 1, bytes, sizeof(bytes)))
            return false;
        values[i] = MqGetLe<int16_t>(bytes);
    }
    *record = LoudnessRawData_t{values[0], values[1], values[2], values[3],
                                values[4], values[5], values[7], values[6]};
    return true;
}

void cZmqSubLoudnessData::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage != nullptr && Decode(*pMessage, &mData))
        emit sigNewLoudnessData(&mData);
}
