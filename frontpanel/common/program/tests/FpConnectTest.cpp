// A group of checked connections: one failure marks the whole group, and
// later successes do not clear it.

#include "FpConnect.h"

#include "QtWait.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(FpConnect, OneFailedConnectionMarksTheGroup)
{
    QTimer timer;
    QObject receiver;
    int fired = 0;
    bool ok = true;
    FpConnect(ok, &timer, &QTimer::timeout, &receiver, [&] { ++fired; });
    EXPECT_TRUE(ok);
    // An old-style connection to a signal that does not exist fails.
    FpConnect(ok, &timer, SIGNAL(noSuchSignal()), &receiver, SLOT(deleteLater()));
    EXPECT_FALSE(ok);
    FpConnect(ok, &timer, &QTimer::timeout, &receiver, [&] { ++fired; });
    EXPECT_FALSE(ok) << "a later success does not clear a failure";
    // Made connections work whatever the group's result.
    timer.setSingleShot(true);
    timer.start(0);
    EXPECT_TRUE(fptest::WaitWithEvents([&] { return fired == 2; }, std::chrono::milliseconds(5000))) << fired;
}

} // namespace
