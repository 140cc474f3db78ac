/*
 * Runs real children, mostly small shell scripts, through cProcess and checks what the parent
 * learns of them: how they ended, what they wrote and what they were given. The usual path is
 * Start, then a wait with a deadline for output or for the exit, then a look at the status and the
 * collected streams. Where a script sets a trap, the test waits for its "armed" line before it
 * signals, since an earlier SIGTERM would end the shell by default. Time limits are checked from
 * below to show that a wait really lasted, and from above to show that it gave up.
 */
#include "testsupport/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <thread>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<std::string> Shell(const std::string& script)
{
    return {"/bin/sh", "-c", script};
}

} // namespace

TEST(Process, ReportsTheExitStatus)
{
    struct Case
    {
        const char* script;
        bool exited;
        // Stays -1 when a signal ended the child, just as signal stays 0 after a normal exit, so
        // the two endings cannot be confused.
        int code;
        int signal;
    };
    const Case cases[] = {
        {"exit 0", true, 0, 0},
        {"exit 3", true, 3, 0},
        {"exit 77", true, 77, 0},
        {"kill -TERM $$", false, -1, SIGTERM},
        {"kill -SEGV $$", false, -1, SIGSEGV},
    };
    for (const Case& c : cases) {
        cProcess p;
        ASSERT_TRUE(p.Start(Shell(c.script))) << p.StartError();
        auto status = p.WaitExit(Millis(5000));
        ASSERT_TRUE(status) << c.script;
        EXPECT_EQ(status->exited, c.exited) << c.script;
        EXPECT_EQ(status->code, c.code) << c.script;
        EXPECT_EQ(status->signal, c.signal) << c.script;
        EXPECT_EQ(status->CleanExit(), c.exited && c.code == 0) << c.script;
    }
}

TEST(Process, CapturesBothStreamsSeparately)
{
    cProcess p;
    ASSERT_TRUE(p.Start(Shell("echo to-out; echo to-err >&2")));
    ASSERT_TRUE(p.WaitExit(Millis(5000)));
    EXPECT_EQ(p.Stdout(), "to-out\n");
    EXPECT_EQ(p.Stderr(), "to-err\n");
}

TEST(Process, WaitsForTextOnTheChosenStream)
{
    cProcess p;
    ASSERT_TRUE(p.Start(Shell("echo ready >&2; exec sleep 30")));
    EXPECT_TRUE(p.WaitForOutput("ready", Millis(5000), cProcess::Stream::Stderr));
    // Without a stream named the text is found too, although it came on stderr alone; the same
    // text asked of stdout below must run into its deadline.
    EXPECT_TRUE(p.WaitForOutput("ready", Millis(5000)));
    const auto start = Clock::now();
    EXPECT_FALSE(p.WaitForOutput("ready", Millis(100), cProcess::Stream::Stdout));
    EXPECT_GE(Clock::now() - start, Millis(100));
}

TEST(Process, WaitExitGivesUpAtTheDeadlineAndLeavesTheChildRunning)
{
    cProcess p;
    ASSERT_TRUE(p.Start({"sleep", "30"}));
    const auto start = Clock::now();
    EXPECT_FALSE(p.WaitExit(Millis(150)));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, Millis(150));
    EXPECT_LT(took, Millis(2000));
    EXPECT_TRUE(p.Running());
}

TEST(Process, StopEndsAWillingChildWithSigterm)
{
    cProcess p;
    // A shell runs its trap only after the current command ends, so the sleeps are short; one long
    // sleep would hold back "bye" and the exit.
    ASSERT_TRUE(p.Start(Shell("trap 'echo bye; exit 5' TERM; echo armed; while :; do sleep 0.05; done")));
    ASSERT_TRUE(p.WaitForOutput("armed", Millis(5000)));
    auto status = p.Stop(Millis(5000));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 5);
    EXPECT_NE(p.Stdout().find("bye"), std::string::npos);
}

TEST(Process, StopKillsAChildThatIgnoresSigtermAfterTheDeadline)
{
    cProcess p;
    // The empty trap makes the shell ignore SIGTERM, and the sleeps it starts inherit that, so
    // only SIGKILL can end the loop.
    ASSERT_TRUE(p.Start(Shell("trap '' TERM; echo armed; while :; do sleep 0.05; done")));
    ASSERT_TRUE(p.WaitForOutput("armed", Millis(5000)));
    const auto start = Clock::now();
    auto status = p.Stop(Millis(200));
    const auto took = Clock::now() - start;
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGKILL);
    // At least the whole 200 ms must pass before the kill: the child is given its full grace time.
    EXPECT_GE(took, Millis(200));
    EXPECT_LT(took, Millis(3000));
}

// The child stops only at its third SIGTERM: the signal keeps coming while
// it runs, and stops coming once it has ended.
TEST(Process, SignalWhileRunningRepeatsTheSignalUntilTheChildHasEnded)
{
    cProcess p;
    ASSERT_TRUE(p.Start(Shell("n=0; trap 'n=$((n + 1))' TERM; echo armed; "
                              "while [ $n -lt 3 ]; do sleep 0.01; done; exit 6")));
    ASSERT_TRUE(p.WaitForOutput("armed", Millis(5000)));
    // A million signals 1 ms apart would take over a quarter of an hour, so a return with fewer
    // sent means that the child's end stopped the loop. More than three may be needed, because
    // SIGTERMs that arrive while one is pending merge into it.
    const size_t sent = p.SignalWhileRunning(SIGTERM, 1000000, Millis(1));
    EXPECT_GE(sent, 3u);
    EXPECT_LT(sent, 1000000u);
    auto status = p.Status();
    ASSERT_TRUE(status) << p.Describe();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 6);
    EXPECT_EQ(p.SignalWhileRunning(SIGTERM, 10, Millis(1)), 0u) << "nothing to an ended child";
}

TEST(Process, PassesAddsAndRemovesEnvironmentVariables)
{
    setenv("TS_INHERITED", "from-parent", 1);
    setenv("TS_REMOVED", "gone", 1);
    cProcess::Options options;
    // An entry with "=" sets or replaces a variable; a bare name removes an inherited one.
    options.env = {"TS_ADDED=new value", "TS_REMOVED", "TS_INHERITED=replaced"};
    cProcess p;
    // ${TS_REMOVED-unset} prints "unset" only when the variable does not exist; one merely emptied
    // would print "[]", as the unknown TS_OTHER does.
    ASSERT_TRUE(p.Start(Shell("echo \"[$TS_ADDED][${TS_REMOVED-unset}][$TS_INHERITED][$TS_OTHER]\""),
                        options));
    ASSERT_TRUE(p.WaitExit(Millis(5000)));
    EXPECT_EQ(p.Stdout(), "[new value][unset][replaced][]\n");
    unsetenv("TS_INHERITED");
    unsetenv("TS_REMOVED");
}

TEST(Process, RunsInTheGivenWorkingFolder)
{
    cProcess::Options options;
    options.workDir = "/";
    cProcess p;
    ASSERT_TRUE(p.Start({"pwd"}, options));
    ASSERT_TRUE(p.WaitExit(Millis(5000)));
    EXPECT_EQ(p.Stdout(), "/\n");
}

TEST(Process, ReportsAProgramThatCannotBeStarted)
{
    cProcess p;
    EXPECT_FALSE(p.Start({"/nonexistent/program"}));
    // The reason the program could not be executed reaches the parent as the system's error text,
    // so a missing program differs from one that started and failed.
    EXPECT_NE(p.StartError().find("No such file"), std::string::npos) << p.StartError();
    EXPECT_FALSE(p.Running());

    cProcess empty;
    EXPECT_FALSE(empty.Start({}));
}

TEST(Process, ALargeOutputNeverBlocksTheChild)
{
    cProcess p;
    // 4 MB on each stream, far beyond a pipe's buffer.
    ASSERT_TRUE(p.Start(Shell("head -c 4194304 /dev/zero; head -c 4194304 /dev/zero >&2")));
    // Nothing here reads the streams before the wait, so the process object has to take them in by
    // itself; otherwise head would stay in its write and never exit.
    auto status = p.WaitExit(Millis(20000));
    ASSERT_TRUE(status) << "child blocked on its output";
    EXPECT_TRUE(status->CleanExit());
    EXPECT_EQ(p.Stdout().size(), 4194304u);
    EXPECT_EQ(p.Stderr().size(), 4194304u);
}

TEST(Process, FeedsStandardInput)
{
    cProcess::Options options;
    options.stdinPipe = true;
    cProcess p;
    ASSERT_TRUE(p.Start({"cat"}, options));
    ASSERT_TRUE(p.WriteStdin("hello\n"));
    // cat answers while its input is still open, so the text got through without needing the
    // close.
    EXPECT_TRUE(p.WaitForOutput("hello\n", Millis(5000)));
    // cat ends only at the end of its input; without this the wait below would run out.
    p.CloseStdin();
    auto status = p.WaitExit(Millis(5000));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->CleanExit());
    // Writing to an ended child fails instead of raising SIGPIPE here.
    EXPECT_FALSE(p.WriteStdin("more\n"));
}

TEST(Process, StandardInputIsEmptyByDefault)
{
    cProcess p;
    ASSERT_TRUE(p.Start({"cat"}));
    // cat ends at once only if its input is already at its end; on an inherited terminal it would
    // wait for typing until the deadline.
    auto status = p.WaitExit(Millis(5000));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->CleanExit());
    EXPECT_EQ(p.Stdout(), "");
}

TEST(Process, ChildDiesWithTheThreadThatStartedIt)
{
    // PR_SET_PDEATHSIG fires when the starting thread ends: the same thing
    // that happens to every child when a test process dies.
    pid_t pid = -1;
    std::unique_ptr<cProcess> p(new cProcess);
    std::thread starter([&] {
        if (p->Start({"sleep", "30"}))
            pid = p->Pid();
    });
    // The join ends the starting thread, which sets off the child's death signal, and makes the
    // thread's write to pid visible here.
    starter.join();
    ASSERT_GT(pid, 0);
    auto status = p->WaitExit(Millis(5000));
    ASSERT_TRUE(status) << "child outlived its starter";
    EXPECT_EQ(status->signal, SIGKILL);
}

TEST(Process, DestructorKillsAndReapsARunningChild)
{
    pid_t pid;
    {
        cProcess p;
        ASSERT_TRUE(p.Start({"sleep", "30"}));
        pid = p.Pid();
    }
    // Reaped: the pid is no longer our child.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    // A child left unreaped would have given its pid, and a running one 0; ECHILD shows that the
    // destructor had already waited for it.
    EXPECT_EQ(errno, ECHILD);
}

TEST(Process, DescribeNamesCommandStatusAndOutput)
{
    cProcess p;
    ASSERT_TRUE(p.Start(Shell("echo visible; exit 4")));
    ASSERT_TRUE(p.WaitExit(Millis(5000)));
    const std::string text = p.Describe();
    EXPECT_NE(text.find("/bin/sh -c echo visible; exit 4"), std::string::npos) << text;
    EXPECT_NE(text.find("exit 4"), std::string::npos) << text;
    EXPECT_NE(text.find("visible"), std::string::npos) << text;
}
