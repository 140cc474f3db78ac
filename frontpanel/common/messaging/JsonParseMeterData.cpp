/*
 * Turns polled binary meter messages into one reused record and announces it by signal.
 * SetupAndRun connects the socket, subscribes and starts the poll; each message then reaches
 * sltNewMessage, which decodes it into mMeterData and emits the record's address. mbSubscribed
 * keeps repeated subscribe or unsubscribe requests from reaching the socket.
 */
#include "JsonParseMeterData.h"

#include "MqMeterData.h"
#include "MqNames.h"

cJsonParseMeterData::cJsonParseMeterData(QObject* parent) : cZmqQtListenerBase(parent)
{
    for (int i = 0; i < 16; ++i) {
        // Zero would be a real level (0.00 dB), so the record starts at the no-signal value until
        // a message fills it.
        mMeterData.Ave[i] = kMeterNoSignal;
        mMeterData.Peak[i] = kMeterNoSignal;
    }
    mMeterData.PhaseIndicator = 0;
}

cJsonParseMeterData::~cJsonParseMeterData() = default;

void cJsonParseMeterData::SetupAndRun(const char* name)
{
    // The temporary endpoint string lives until SockInit returns, so its c_str() stays valid
    // during the call.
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
    // The levels and the phase: the first three frames.
    if (record == nullptr || !MqMeterData::HasFrames(message, MqMeterData::kPhase))
        return false;
    // Written only after the frame check, so a refused message leaves the last good levels in
    // place.
    MqMeterData::ReadLevels(message.Frame(MqMeterData::kPeak), record->Peak);
    MqMeterData::ReadLevels(message.Frame(MqMeterData::kAverage), record->Ave);
    record->PhaseIndicator = MqMeterData::ReadWord(message.Frame(MqMeterData::kPhase));
    return true;
}

void cJsonParseMeterData::sltNewMessage(const MqMessage* pMessage)
{
    if (pMessage != nullptr && DecodeMeterData(*pMessage, &mMeterData))
        emit sigNewMeterData(&mMeterData);
}
