// Loudd and Cardloud in a run root whose socket paths are longer than a
// local socket address can hold (107 bytes): the programs cannot set up their
// sockets and must end with a failure status instead of running on without
// them, looking healthy.

#include "testsupport/FakeHbMon.h"
#include "testsupport/Process.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>
#include <zmq.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr Millis kFailureTimeout(15000);

class LoudnessSocketFailureTest : public cRunRootTest, public ::testing::WithParamInterface<std::vector<std::string>>
{
};

TEST_P(LoudnessSocketFailureTest, SocketPathsOverTheLimitEndTheProgramWithAFailure)
{
    UNIT_REQUIRE_SANDBOX();
    // "<root>/run/shm/mq/<name>.ipc" is then well over 107 bytes.
    const std::string root = mRunRoot.Path() + "/" + std::string(100, 'r');
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    cProcess program;
    cProcess::Options options;
    options.env = {"UNIT_ROOT=" + root};
    ASSERT_TRUE(program.Start(GetParam(), options)) << program.StartError();
    const auto status = program.WaitExit(kFailureTimeout);
    ASSERT_TRUE(status.has_value()) << "still running without its sockets\n" << program.Describe();
    EXPECT_FALSE(status->CleanExit()) << status->Describe();
    EXPECT_TRUE(program.WaitForOutput("Failed to", Millis(0))) << program.Describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, LoudnessSocketFailureTest,
                         ::testing::Values(std::vector<std::string>{LOUDD_PROGRAM, "-m", "0"},
                                           std::vector<std::string>{LOUDD_PROGRAM, "-m", "2"},
                                           std::vector<std::string>{CARDLOUD_PROGRAM, "-m", "0", "-c", "1"},
                                           std::vector<std::string>{CARDLOUD_PROGRAM, "-m", "1", "-c", "1"}));

// Another process holds meter set 2's result port: Loudd cannot publish, so
// it must neither run on nor beat as a healthy program.
TEST_F(cRunRootTest, LouddWhoseResultPortIsTakenEndsWithAFailureAndNeverBeats)
{
    UNIT_REQUIRE_SANDBOX();
    cFakeHbMon monitor;
    ASSERT_TRUE(monitor.Start()) << monitor.Error();
    cRawZmqSocket holder(ZMQ_PUB);
    ASSERT_TRUE(holder.Bind(MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kLoudnessDataPortBase + 2)));
    cProcess program;
    ASSERT_TRUE(program.Start({LOUDD_PROGRAM, "-m", "2"})) << program.StartError();
    const auto status = program.WaitExit(kFailureTimeout);
    ASSERT_TRUE(status.has_value()) << "still running without its result socket\n" << program.Describe();
    EXPECT_FALSE(status->CleanExit()) << status->Describe();
    EXPECT_EQ(monitor.CountBeats("Loudd2"), 0u);
}

} // namespace
