/*
 * Tells a tap from a hold with a single-shot timer that a press starts and a release stops.
 * Whichever comes first, release or timeout, decides which handler runs, and mbHeld carries that
 * decision to the release.
 */
#include "meters/TapHoldGesture.h"

#include <QMouseEvent>

#include <utility>

cTapHoldGesture::cTapHoldGesture(int holdMs, Handler onTap, Handler onHold)
    : mOnTap(std::move(onTap))
    , mOnHold(std::move(onHold))
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(holdMs);
    QObject::connect(&mTimer, &QTimer::timeout, [this] { Held(); });
}

bool cTapHoldGesture::Feed(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mbHeld = false;
        mPosition = static_cast<QMouseEvent*>(event)->pos();
        mTimer.start();
        break;
    case QEvent::MouseMove:
        mPosition = static_cast<QMouseEvent*>(event)->pos();
        break;
    case QEvent::MouseButtonRelease:
        mTimer.stop();
        if (!std::exchange(mbHeld, false))
            mOnTap(static_cast<QMouseEvent*>(event)->pos());
        break;
    default:
        return false;
    }
    event->accept();
    return true;
}

void cTapHoldGesture::Cancel()
{
    mTimer.stop();
    mbHeld = false;
}

void cTapHoldGesture::Held()
{
    // Set before the handler runs, so that a release processed inside the handler is not taken for
    // a tap.
    mbHeld = true;
    mOnHold(mPosition);
}
