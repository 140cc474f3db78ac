#pragma once
// The meter pages' touch gesture: a press released before the hold time is
// a tap at the release point; a press kept past it is a hold, reported once
// when the time is up, at the last point the page saw (a finger on the
// touch screen stays where it pressed), and its release is no tap. A press
// starts a new gesture whatever became of the last one; Cancel ends the one
// in progress without a tap or a hold (the page hides, its release goes
// elsewhere). GUI thread only: the hold time runs on the Qt event loop.

#include <QPoint>
#include <QTimer>

#include <functional>

class QEvent;

class cTapHoldGesture
{
public:
    using Handler = std::function<void(const QPoint& position)>;

    cTapHoldGesture(int holdMs, Handler onTap, Handler onHold);

    // Takes a mouse press, move or release (accepting it: true); false for
    // any other event, which the page handles itself.
    bool Feed(QEvent* event);
    void Cancel();
    // A press is down and its hold time still runs.
    bool HoldPending() const { return mTimer.isActive(); }

private:
    void Held();

    Handler mOnTap;
    Handler mOnHold;
    QTimer mTimer;
    QPoint mPosition;
    bool mbHeld = false;
};
