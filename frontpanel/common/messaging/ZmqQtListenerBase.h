#pragma once
// Base of every front-panel subscriber: one SUB socket of the messaging core
// and a QTimer that polls it from the GUI thread. Each tick takes every
// waiting message, in order, and emits each one, for at most kTickBudget:
// after a burst the page is current at the next tick or the few after it,
// and the GUI thread is never held longer than the budget (and one
// message's handling) per subscriber and tick. What is still waiting then
// is taken on the next tick.
//
// Calling order: SockInit, one SockSubscribe per topic, the connection of
// sigMessageReceived to the subclass's slot (direct), then StartPolling.
// Problems are console lines ("ZUZ ERROR : "); the object then stays in its
// previous state and never polls without a connected, subscribed socket.

#include "FpConsole.h"
#include "MqSubscriber.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>

class cZmqQtListenerBase : public QObject
{
    Q_OBJECT

public:
    explicit cZmqQtListenerBase(QObject* parent = nullptr);
    ~cZmqQtListenerBase() override;
    cZmqQtListenerBase(const cZmqQtListenerBase&) = delete;
    cZmqQtListenerBase& operator=(const cZmqQtListenerBase&) = delete;

    // Creates the SUB socket and connects it to a whole endpoint text. A
    // socket made earlier by this object is closed first. A failed connect
    // prints "Unable to connect to socket: <endpoint>" and leaves no socket.
    void SockInit(const char* endpoint);
    // Prefix subscription; a null topic subscribes nothing but still counts
    // as assigned. Before SockInit succeeded: a console line, no change.
    void SockSubscribe(const char* topic);
    void SockUnSubscribe(const char* topic);
    // Starts the poll timer, only with a ready socket and assigned topics.
    void StartPolling(unsigned short ms);
    // Stops the timer and closes the socket.
    void CloseSocket();

    // How long one tick may go on taking messages.
    static constexpr std::chrono::milliseconds kTickBudget{10};

    bool IsSocketReady() const { return mbSocketReady; }
    bool AreTopicsAssigned() const { return mbTopicsAssigned; }
    bool IsPolling() const { return mTimer.isActive(); }
    int PollPeriodMs() const { return mTimer.interval(); }
    // Bytes the reused message keeps between ticks (tests, diagnostics).
    size_t HeldMessageBytes() const { return mMessage.HeldBytes(); }

    // How subclasses connect their slots: in the GUI thread, inside the
    // emission (the message lives only that long), and once however often
    // their set-up runs.
    static constexpr Qt::ConnectionType kDirectOnce =
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection);

    // "ipc://<message folder>/<name>" (the run root applied).
    static std::string IpcEndpoint(const char* name);
    // The topic and data texts (frames 1 and 2) of a text message, valid
    // while the message is; a missing frame gives null. True when both
    // exist; otherwise false, after printing `missingLine` ("ZUZ ERROR : "
    // and the line, given the topic as LogShownText shows it and the data
    // as two %s, "(null)" for the missing one). The line is about outside
    // input: its text (a constant of the caller) is its kind (LogRate.h).
    static bool TextFrames(const MqMessage* message, const char** topic, const char** data,
                           const char* missingLine) FP_CONSOLE_PRINTF(4, 0);

signals:
    // One received message, topic first. It and every pointer into it are
    // valid only during the emission: receivers copy what they keep.
    void sigMessageReceived(const MqMessage* pMessage);

public slots:
    // One poll tick: receives the waiting messages without waiting and
    // emits each, within kTickBudget.
    void PollMyListener();

private:
    // Receives one waiting message and emits it; false when none waits.
    bool TakeOne();
    // After `taken` messages of this tick, whether more came within a moment.
    bool MoreComing(int taken);
    static constexpr int kBurstMessages = 8;
    static constexpr int kRefillWaitMs = 1;

    std::unique_ptr<MqSubscriber> mpSubscriber;
    QTimer mTimer;
    MqMessage mMessage; // reused from tick to tick
    bool mbSocketReady = false;
    bool mbTopicsAssigned = false;
};
