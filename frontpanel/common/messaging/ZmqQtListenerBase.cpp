#include "ZmqQtListenerBase.h"

#include "FpConsole.h"
#include "LogText.h"
#include "MqEndpoint.h"

#include <chrono>

cZmqQtListenerBase::cZmqQtListenerBase(QObject* parent) : QObject(parent)
{
    // Connected once here, so the timer drives exactly one tick per period
    // however often polling is started.
    connect(&mTimer, &QTimer::timeout, this, &cZmqQtListenerBase::PollMyListener);
}

cZmqQtListenerBase::~cZmqQtListenerBase()
{
    mTimer.stop();
    mpSubscriber.reset();
}

std::string cZmqQtListenerBase::IpcEndpoint(const char* name)
{
    return MqIpcEndpoint(name);
}

bool cZmqQtListenerBase::TextFrames(const MqMessage* message, const char** topic, const char** data,
                                    const char* missingLine)
{
    const size_t frames = message != nullptr ? message->FrameCount() : 0;
    *topic = frames >= 1 ? message->Frame(0).c_str() : nullptr;
    *data = frames >= 2 ? message->Frame(1).c_str() : nullptr;
    if (frames >= 2)
        return true;
    // A peer may send such messages without end: the line (its text is the
    // kind) at the rate LogRate.h allows, the topic as outside text. The line
    // is each caller's literal, with at most two %s (the topic and the data).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    LOG_LIMITED_KIND_THROUGH(missingLine, FpZuzError, LOG_HELD_BACK_TEXT, missingLine,
                             *topic != nullptr ? LogShownText(*topic).c_str() : "(null)", FpShown(*data));
#pragma GCC diagnostic pop
    return false;
}

void cZmqQtListenerBase::SockInit(const char* endpoint)
{
    if (endpoint == nullptr) {
        FpZuzError("nullptr input to SockInit().");
        return;
    }
    CloseSocket();
    auto subscriber = std::make_unique<MqSubscriber>();
    if (!subscriber->Connect(endpoint)) {
        FpZuzError("Unable to connect to socket: %s\n", endpoint);
        return;
    }
    mpSubscriber = std::move(subscriber);
    mbSocketReady = true;
}

void cZmqQtListenerBase::SockSubscribe(const char* topic)
{
    if (!mbSocketReady) {
        FpZuzError("You must initialize the socket before assigning topics.");
        return;
    }
    if (topic != nullptr && !mpSubscriber->Subscribe(topic))
        FpZuzError("Unable to subscribe topic: %s\n", LogShownText(topic).c_str());
    mbTopicsAssigned = true;
}

void cZmqQtListenerBase::SockUnSubscribe(const char* topic)
{
    if (!mbSocketReady) {
        FpZuzError("You must initialize the socket before unsubscribing topics.");
        return;
    }
    if (topic != nullptr && !mpSubscriber->Unsubscribe(topic))
        FpZuzError("Unable to unsubscribe topic: %s\n", LogShownText(topic).c_str());
}

void cZmqQtListenerBase::StartPolling(unsigned short ms)
{
    if (!mbSocketReady || !mbTopicsAssigned) {
        FpZuzError("Socket must be initialized and assigned topics before polling starts.");
        return;
    }
    mTimer.start(ms);
}

void cZmqQtListenerBase::CloseSocket()
{
    mTimer.stop();
    mpSubscriber.reset();
    mbSocketReady = false;
    mbTopicsAssigned = false;
}

bool cZmqQtListenerBase::TakeOne()
{
    if (mpSubscriber == nullptr || !mpSubscriber->TryReceive(&mMessage))
        return false;
    emit sigMessageReceived(&mMessage);
    // A large message's storage goes back now, not at the next message.
    mMessage.Trim();
    return true;
}

bool cZmqQtListenerBase::MoreComing(int taken)
{
    // In a burst libzmq's I/O thread refills the socket's queue (a few dozen
    // messages, MqSock.h) while this reads it; a moment's wait for the
    // refill keeps the burst within this tick. A lone message waits for
    // nothing.
    return taken >= kBurstMessages && mpSubscriber != nullptr && mpSubscriber->Poll(kRefillWaitMs);
}

void cZmqQtListenerBase::PollMyListener()
{
    const auto deadline = std::chrono::steady_clock::now() + kTickBudget;
    int taken = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (TakeOne())
            ++taken;
        else if (!MoreComing(taken))
            return;
    }
}
