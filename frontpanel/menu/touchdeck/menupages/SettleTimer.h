#pragma once
// The knob's settle time: a list page shows each knob step at once and acts
// on the last one only when the knob has rested for 700 ms. A single-shot
// Qt timer in the GUI thread; every Start() begins the 700 ms anew. Tests
// end the wait with ExpireNow() instead of sleeping.

#include <QObject>
#include <QTimer>

namespace touchdeck {

class cSettleTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSettleMs = 700;

    explicit cSettleTimer(QObject* parent = nullptr);

    void Start();
    // A pending settle is dropped.
    void Stop();
    bool IsActive() const { return mTimer.isActive(); }
    int IntervalMs() const { return mTimer.interval(); }
    // Settles now as if the time had passed; nothing when not running.
    void ExpireNow();

signals:
    void sigSettled();

private:
    QTimer mTimer;
};

} // namespace touchdeck
