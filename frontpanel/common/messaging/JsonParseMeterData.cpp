#include "JsonParseMeterData.h"

#include "LittleEndian.h"
#include "MqNames.h"

namespace {

constexpr size_t kLevelsSize = 16 * sizeof(int16_t);
constexpr size_t kPhaseSize = sizeof(uint32_t);

void DecodeLevels(const uint8_t* bytes, int16_t (&levels)[16])
{
    for (int i = 0; i < 16; ++i)
        levels[i] = static_cast<int16_t>(ReadLe16(bytes + 2 * i));
}

} // namespace

cJsonParseMeterData::cJsonParseMeterData(QObject* parent) : cZmqQtListenerBase(parent)
{
    for (int i = 0; i < 16; ++i) {
        mMeterData.Ave[i] = kMeterNoSignal;
        mMeterData.Peak[i] = kMeterNoSignal;
    }
    mMeterData.PhaseIndicator = 0;
}

cJsonParseMeterData::~cJsonParseMeterData() = default;

void cJsonParseMeterData::SetupAndRun(const char* name)
{
    SockInit(name != nullptr ? IpcEndpoint(name).c_str() : nullptr);
    // A new socket has no subscription yet. Subscribed even after a failed
    // SockInit, so the subscription's console line says why nothing arrives.
    mbSubscribed = false;
    SubscribeToMeterSocket();
    connect(this, &cZmqQtListenerBase::sigMessageReceived, this,
            &cJsonParseMeterData::sltNewMessage, kDirectOnce);
    StartPolling(kPollMs);
}

void cJsonParseMeterData::SubscribeToMeterSocket()
{
    if (mbSubscribed)
        return;
    SockSubscribe(mqnames::kTopicMeterData);
    mbSubscribed = true;
}

void cJsonParseMeterData::UnSubscribeMeterSocket()
{
    if (!mbSubscribed)
        return;
    SockUnSubscribe(mqnames::kTopicMeterData);
    mbSubscribed = false;
}

void cJsonParseMeterData::sltSubscribeToMeterSocket()
{
    SubscribeToMeterSocket();
}

void cJsonParseMeterData::sltUnSubscribeMeterSocket()
{
    UnSubscribeMeterSocket();
}

bool cJsonParseMeterData::DecodeMeterData(const MqMessage& message, MeterData_s* record)
{
    uint8_t peak[kLevelsSize];
    uint8_t ave[kLevelsSize];
    uint8_t phase[kPhaseSize];
    if (record == nullptr || !message.CopyFrame(1, peak, sizeof peak) ||
        !message.CopyFrame(2, ave, sizeof ave) || !message.CopyFrame(3, phase, sizeof phase))
        return false;
    DecodeLevels(peak, record->Peak);
    DecodeLevels(ave, record->Ave);
    record->PhaseIndicator = ReadLe32(phase);
    return true;
}

void cJsonParseMeterData::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage != nullptr && DecodeMeterData(*pMessage, &mMeterData))
        emit sigNewMeterData(&mMeterData);
}
