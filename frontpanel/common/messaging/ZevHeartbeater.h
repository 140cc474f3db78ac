#pragma once
// Sends the program's heartbeat from the GUI event loop: the shared
// heartbeat client on a one-second Qt timer. The main window creates one and
// calls Init once with the program's heartbeat key (its deliverable name).
// The beat is prepared once (no version, so "Unknown"; state processing); the
// first one leaves one period after Init.

#include <QObject>

class QTimer;

class cZevHeartbeater : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 1000;

    // Names the object "MainZmq" and takes the heartbeat client, creating it
    // (and the Logger) when it does not exist yet. The timer does not run yet.
    explicit cZevHeartbeater(QObject* parent = nullptr);
    ~cZevHeartbeater() override;
    cZevHeartbeater(const cZevHeartbeater&) = delete;
    cZevHeartbeater& operator=(const cZevHeartbeater&) = delete;

    // Prepares the beat under `name`, connects the heartbeat socket and starts
    // the timer. Connection and send failures are the client's to log; the
    // timer runs all the same.
    void Init(const char* name);

    bool IsBeating() const;

public slots:
    void SendHeartbeat();

private:
    // Child of this object. The heartbeat client is looked up at each use,
    // not kept: it is process-wide and a test may replace it.
    QTimer* mpTimer = nullptr;
};
