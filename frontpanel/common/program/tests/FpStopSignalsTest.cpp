// SIGINT and SIGTERM reach the Qt event loop through the self-pipe, one
// instance holds them at a time, going puts back exactly what it replaced,
// and a program leaving its loop ignores them for good.

#include "FpStopSignals.h"

#include "QtWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <vector>

using std::chrono::milliseconds;

namespace {

void Marker(int) {}

// The handler now installed for a signal.
void (*HandlerOf(int signalNumber))(int)
{
    struct sigaction now = {};
    EXPECT_EQ(::sigaction(signalNumber, nullptr, &now), 0);
    return now.sa_handler;
}

// Installs Marker for both signals for one test, then the default actions.
class FpStopSignalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int s : {SIGINT, SIGTERM})
            ASSERT_NE(std::signal(s, Marker), SIG_ERR);
    }
    void TearDown() override
    {
        for (int s : {SIGINT, SIGTERM})
            std::signal(s, SIG_DFL);
    }
};

TEST_F(FpStopSignalsTest, InterruptAndTerminateArriveInTheLoopInOrder)
{
    cFpStopSignals stop;
    ASSERT_TRUE(stop.Install());
    std::vector<int> received;
    QObject::connect(&stop, &cFpStopSignals::sigStop, &stop, [&](int n) { received.push_back(n); });
    ASSERT_EQ(::raise(SIGTERM), 0); // the process lives: the handler only writes the pipe
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(received.empty()) << "nothing runs inside the handler";
    EXPECT_TRUE(fptest::WaitWithEvents([&] { return received.size() == 2; }, milliseconds(5000)));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
}

TEST_F(FpStopSignalsTest, OneInstanceHoldsTheSignalsAtATime)
{
    {
        cFpStopSignals first;
        ASSERT_TRUE(first.Install());
        EXPECT_TRUE(first.Install()) << "installing again keeps what is in place";
        cFpStopSignals second;
        EXPECT_FALSE(second.Install());
        EXPECT_FALSE(second.IsInstalled());
        // The first still gets the signals.
        bool stopped = false;
        QObject::connect(&first, &cFpStopSignals::sigStop, &first, [&](int) { stopped = true; });
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(fptest::WaitWithEvents([&] { return stopped; }, milliseconds(5000)));
    }
    cFpStopSignals later;
    EXPECT_TRUE(later.Install()) << "free again once the holder went";
}

TEST_F(FpStopSignalsTest, GoingPutsBackWhatItReplaced)
{
    {
        cFpStopSignals stop;
        ASSERT_TRUE(stop.Install());
        EXPECT_NE(HandlerOf(SIGINT), &Marker);
        EXPECT_NE(HandlerOf(SIGTERM), &Marker);
    }
    EXPECT_EQ(HandlerOf(SIGINT), &Marker);
    EXPECT_EQ(HandlerOf(SIGTERM), &Marker);
}

TEST_F(FpStopSignalsTest, AnInstanceThatNeverInstalledLeavesTheActionsAlone)
{
    {
        cFpStopSignals holder;
        ASSERT_TRUE(holder.Install());
        const auto held = HandlerOf(SIGTERM);
        {
            cFpStopSignals refused;
            EXPECT_FALSE(refused.Install());
        }
        EXPECT_EQ(HandlerOf(SIGTERM), held) << "the refused one took the holder's handler away";
        { cFpStopSignals idle; }
        EXPECT_EQ(HandlerOf(SIGINT), held);
    }
    { cFpStopSignals idle; }
    EXPECT_EQ(HandlerOf(SIGTERM), &Marker);
}

// A stop that arrives while the program leaves (timeout(1) sends SIGTERM
// to the process and again to its group) must not end it: the process
// lives through both signals here, and the default actions do not come
// back when the instance goes.
TEST_F(FpStopSignalsTest, AProgramLeavingItsLoopIgnoresFurtherStopsForGood)
{
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "never installed");
        {
            cFpStopSignals stop;
            if (installed) {
                ASSERT_TRUE(stop.Install());
            }
            stop.IgnoreFromNowOn();
            ASSERT_EQ(::raise(SIGTERM), 0);
            ASSERT_EQ(::raise(SIGINT), 0);
        }
        EXPECT_EQ(HandlerOf(SIGINT), SIG_IGN);
        EXPECT_EQ(HandlerOf(SIGTERM), SIG_IGN);
        for (int s : {SIGINT, SIGTERM})
            std::signal(s, Marker);
    }
    cFpStopSignals later;
    EXPECT_TRUE(later.Install()) << "free again once the ignoring instance went";
}

} // namespace
