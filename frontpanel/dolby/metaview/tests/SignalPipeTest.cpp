// SIGINT and SIGTERM reach the Qt event loop through the self-pipe: the
// signal number comes out of sigStop in the loop, once per signal.

#include "metaview/SignalPipe.h"

#include "QtWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <vector>

using metaview::cSignalPipe;
using std::chrono::milliseconds;

namespace {

TEST(SignalPipe, InterruptAndTerminateArriveInTheLoop)
{
    cSignalPipe pipe;
    ASSERT_TRUE(pipe.Install());
    std::vector<int> received;
    QObject::connect(&pipe, &cSignalPipe::sigStop, &pipe, [&](int signal) { received.push_back(signal); });
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    // Nothing runs inside the handler: the loop delivers them.
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(fptest::WaitWithEvents([&] { return received.size() == 2; }, milliseconds(5000)));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
}

TEST(SignalPipe, OnlyOneInstallationAtATime)
{
    cSignalPipe first;
    ASSERT_TRUE(first.Install());
    cSignalPipe second;
    EXPECT_FALSE(second.Install());
    EXPECT_FALSE(first.Install());
}

TEST(SignalPipe, DefaultActionsReturnWhenItGoes)
{
    {
        cSignalPipe pipe;
        ASSERT_TRUE(pipe.Install());
    }
    struct sigaction current = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    cSignalPipe again;
    EXPECT_TRUE(again.Install());
}

} // namespace
