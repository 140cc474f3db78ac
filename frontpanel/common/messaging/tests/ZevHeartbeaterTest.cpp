#include "ZevHeartbeater.h"

#include "FpMessagingTest.h"
#include "Singleton.h"
#include "testsupport/FakeHbMon.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using fptest::Ms;

namespace {

class ZevHeartbeaterTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mMonitor.Start()) << mMonitor.Error();
    }

    void TearDown() override
    {
        mMonitor.Stop();
        SingletonRegistry::ResetAll();
    }

    testsupport::cFakeHbMon mMonitor;
};

TEST_F(ZevHeartbeaterTest, BeatsOnceASecondFromOnePeriodAfterInit)
{
    cZevHeartbeater heartbeater;
    EXPECT_EQ(heartbeater.objectName(), "MainZmq");
    EXPECT_FALSE(heartbeater.IsBeating());
    QElapsedTimer sinceInit;
    heartbeater.Init("Codecview");
    sinceInit.start();
    EXPECT_TRUE(heartbeater.IsBeating());
    // Nothing at once: the first beat waits for the first timer period.
    fptest::RunEventsFor(Ms(500));
    EXPECT_EQ(mMonitor.CountBeats("Codecview"), 0u);
    ASSERT_TRUE(
        fptest::WaitWithEvents([&] { return mMonitor.CountBeats("Codecview") > 0; }, Ms(10000)));
    // A coarse Qt timer may fire up to 5 % early.
    EXPECT_GE(sinceInit.elapsed(), 950);
    const auto beat = mMonitor.WaitForBeat("Codecview", Ms(0));
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->topic, "HbProc");
    EXPECT_EQ(beat->version, "Unknown");
    EXPECT_EQ(beat->state, 1);
    ASSERT_TRUE(
        fptest::WaitWithEvents([&] { return mMonitor.CountBeats("Codecview") >= 3; }, Ms(20000)));
    // Three beats take at least two more periods.
    EXPECT_GE(sinceInit.elapsed(), 2850);
}

} // namespace
