// The allocator as MqPrepareProcess sets it up, in a process of its own
// (AllocatorProbe): the frames of a message freed newest first go back to
// the system a mebibyte at a time, not block by block. At glibc's default
// every 16 KiB block freed at the top of the heap was a call to the kernel;
// libzmq's I/O thread, freeing an unfinished message the memory ceiling had
// dropped, made thousands of them, for seconds on loaded cores, and every
// message of the program waited behind them, its heartbeats too. A
// sanitizer build's allocator is the sanitizer's: the test then has nothing
// to look at (CI runs it again against the Release build's probe).

#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

class MqProcessTest : public testsupport::cRunRootTest
{
};

TEST_F(MqProcessTest, AMessageFreedNewestFirstGoesBackToTheSystemAMebibyteAtATime)
{
    testsupport::cProcess probe;
    ASSERT_TRUE(probe.Start({ALLOCATOR_PROBE})) << probe.StartError();
    std::optional<testsupport::ExitStatus> ended = probe.WaitExit(testsupport::Millis(60000));
    if (!ended)
        ended = probe.Stop();
    ASSERT_TRUE(ended->CleanExit()) << probe.Describe();
    const std::string out = probe.Stdout();
    if (out.rfind("sanitizer", 0) == 0)
        GTEST_SKIP() << "the sanitizer's allocator";
    int returned = -1, frees = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d of %d frees", &returned, &frees), 2) << out;
    std::printf("%s", out.c_str());
    // 2 000 blocks of 16 KiB, 31 MiB: about 35 returns at a mebibyte each.
    EXPECT_LT(returned, frees / 16) << out;
}

} // namespace
