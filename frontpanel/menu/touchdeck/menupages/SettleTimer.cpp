/*
 * Passes a restartable single-shot timeout on as sigSettled; ExpireNow stops the timer before it
 * emits, so one Start settles at most once.
 */
#include "SettleTimer.h"

namespace touchdeck {

cSettleTimer::cSettleTimer(QObject* parent)
    : QObject(parent)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(kSettleMs);
    connect(&mTimer, &QTimer::timeout, this, &cSettleTimer::sigSettled);
}

void cSettleTimer::Start()
{
    mTimer.start();
}

void cSettleTimer::Stop()
{
    mTimer.stop();
}

void cSettleTimer::ExpireNow()
{
    if (!mTimer.isActive())
        return;
    mTimer.stop();
    emit sigSettled();
}

} // namespace touchdeck
