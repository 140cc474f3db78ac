// Regpoke on a terminal: the engineer's keys reach it through a pseudo
// terminal in canonical mode (Enter sends a carriage return that the
// terminal turns into a newline), and the watch of a block stops at the
// first Enter.

#include "testsupport/BoardProfile.h"
#include "testsupport/SimBoardTest.h"

#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::Millis;

namespace {

// Holds the child process and the master side of its terminal. A positive mPid means a child that
// has not been waited for yet; a test that reaps it must set mPid back to -1.
class RegpokeTerminalTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        cSimBoardTest::SetUp();
        MakeBoard(testsupport::MainProfile(""));
    }
    void TearDown() override
    {
        if (mPid > 0) {
            // SIGKILL cannot be caught, so the blocking waitpid that follows ends, and no zombie
            // is left behind.
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mMaster >= 0)
            close(mMaster);
        cSimBoardTest::TearDown();
    }

    // False when this machine gives no pseudo terminal.
    bool Start()
    {
        // The child continues here with the terminal as its standard input, output and error; the
        // parent gets the master side in mMaster.
        mPid = forkpty(&mMaster, nullptr, nullptr, nullptr);
        if (mPid < 0)
            return false;
        if (mPid == 0) {
            setenv("UNIT_SIM", "1", 1);
            execl(REGPOKE_EXE, REGPOKE_EXE, static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and stream buffers copied
            // from the test process.
            _exit(127);
        }
        return true;
    }

    // Everything the terminal showed so far.
    const std::string& Screen()
    {
        char buf[4096];
        struct pollfd p{mMaster, POLLIN, 0};
        // The zero timeout takes only what is already there and does not wait. The text is added
        // to mScreen, so counts over the screen never go down.
        while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
            const ssize_t n = read(mMaster, buf, sizeof buf);
            if (n <= 0)
                break;
            mScreen.append(buf, size_t(n));
        }
        return mScreen;
    }

    size_t Count(const std::string& what)
    {
        const std::string& s = Screen();
        size_t n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
            ++n;
        return n;
    }

    // At least n, not exactly n, since several passes may arrive between two looks at the screen.
    bool WaitCount(const std::string& what, size_t n, Millis timeout)
    {
        return testsupport::WaitUntil([&] { return Count(what) >= n; }, timeout, Millis(10));
    }

    void Type(const std::string& keys) { ASSERT_EQ(write(mMaster, keys.data(), keys.size()), ssize_t(keys.size())); }

    pid_t mPid = -1;
    int mMaster = -1;
    std::string mScreen;
};

TEST_F(RegpokeTerminalTest, WatchStopsAtEnter)
{
    if (!Start())
        GTEST_SKIP() << "no pseudo terminal: " << std::strerror(errno);
    const std::string menu = "2: Write Register: ";
    ASSERT_TRUE(WaitCount(menu, 1, Millis(5000))) << Screen();
    // Choice 1, first register 16, count 2: each pass prints registers 0x10 and 0x11, so the line
    // for 0x11 marks the end of a pass.
    Type("1\r16\r2\r");
    const std::string lastOfPass = "reg 0x11 data:0x00000000";
    ASSERT_TRUE(WaitCount(lastOfPass, 2, Millis(5000))) << "read again after a second\n" << Screen();
    Type("\r");
    ASSERT_TRUE(WaitCount(menu, 2, Millis(3000))) << Screen();
    // Counted once the menu is back, as the baseline for the check after the exit.
    const size_t passes = Count(lastOfPass);
    Type("0\r");
    int status = 0;
    // WNOHANG keeps the time limit in force should the tool hang.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return waitpid(mPid, &status, WNOHANG) == mPid; }, Millis(5000)));
    // The child is reaped and its number may be reused, so TearDown must not signal it.
    mPid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Count(lastOfPass), passes) << "no pass after Enter";
}

} // namespace
