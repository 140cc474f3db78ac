// The stand-ins' repeated sends: the first at once, then one a period, and
// no more than the count, until a restart.

#include "RepeatedSend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using std::chrono::milliseconds;

namespace {

int DueNow(cRepeatedSend& sends)
{
    int due = 0;
    while (sends.Due())
        ++due;
    return due;
}

TEST(RepeatedSendTest, OneSendAPeriodUpToTheCount)
{
    // A period no machine's scheduling delay reaches: only the first is due.
    cRepeatedSend slow(6, milliseconds(600000));
    EXPECT_EQ(DueNow(slow), 0) << "before the first restart";
    slow.Restart();
    EXPECT_EQ(DueNow(slow), 1);
    EXPECT_EQ(DueNow(slow), 0);

    // Past the periods every send is due, but never more than the count.
    cRepeatedSend fast(3, milliseconds(1));
    fast.Restart();
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(DueNow(fast), 3);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(DueNow(fast), 0);
    fast.Restart();
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(DueNow(fast), 3) << "a restart counts afresh";
}

} // namespace
