// testsupport/tools/HangStacksMain.cpp as a process: the test's command
// ends as its program does, and a program still running at the deadline has
// its stacks and those of what it started printed, and is left to run.
#include "testsupport/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <string>
#include <vector>

// Named: the bundle compiles its sources together.
namespace hangstacks {

using namespace testsupport;

struct Outcome
{
    std::optional<ExitStatus> status;
    std::string err;
};

Outcome HangStacks(const std::string& deadlineS, const std::string& script, int signalAfterStart = 0)
{
    cProcess p;
    Outcome run;
    if (!p.Start({HANG_STACKS, deadlineS, "/bin/sh", "-c", script})) {
        ADD_FAILURE() << p.StartError();
        return run;
    }
    if (signalAfterStart != 0) {
        // After its "ready" the shell becomes the sleep; the signal ends
        // whichever it reaches.
        EXPECT_TRUE(p.WaitForOutput("ready", Millis(20000), cProcess::Stream::Stderr)) << p.Describe();
        p.Signal(signalAfterStart);
    }
    run.status = p.WaitExit(Millis(120000));
    run.err = p.Stderr();
    EXPECT_TRUE(run.status) << p.Describe();
    return run;
}

// The program's ending is the command's, whatever it is, and a program that
// ends before the deadline prints nothing of ours.
TEST(HangStacks, EndsAsItsProgramDoes)
{
    struct Case
    {
        const char* script;
        bool exited;
        int value; // exit status or signal
    } const cases[] = {
        {"exit 0", true, 0},
        {"exit 77", true, 77},
        {"exit 1", true, 1},
        {"kill -USR1 $$", false, SIGUSR1},
        {"kill -KILL $$", false, SIGKILL},
        {"kill -TERM $$", false, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Outcome run = HangStacks("100", c.script);
        ASSERT_TRUE(run.status);
        EXPECT_EQ(run.status->exited, c.exited) << run.status->Describe();
        EXPECT_EQ(c.exited ? run.status->code : run.status->signal, c.value) << run.status->Describe();
        EXPECT_EQ(run.err.find("hang-stacks"), std::string::npos) << run.err;
    }
}

// A stop sent to the command reaches the program, which ends by it.
TEST(HangStacks, PassesOnAStop)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        const Outcome run = HangStacks("100", "echo ready >&2; exec sleep 60", sig);
        ASSERT_TRUE(run.status);
        EXPECT_FALSE(run.status->exited) << run.status->Describe();
        EXPECT_EQ(run.status->signal, sig) << run.status->Describe();
    }
}

// Past the deadline the stacks of the program and of the process it started
// are printed, each under its command line, and the program goes on to its
// own end, which is the command's. The sleeper lasts until the stacks are
// out (gdb on a loaded machine takes seconds a process).
TEST(HangStacks, PrintsTheStacksOfAProgramStillRunningAndLetsItEnd)
{
    cProcess p;
    ASSERT_TRUE(p.Start({HANG_STACKS, "1", "/bin/sh", "-c", "sleep 600 & echo $!; wait; exit 3"})) << p.StartError();
    ASSERT_TRUE(p.WaitForOutput("hang-stacks: end of the stacks", Millis(120000), cProcess::Stream::Stderr))
        << p.Describe();
    const pid_t sleeper = static_cast<pid_t>(std::stol(p.Stdout()));
    ASSERT_GT(sleeper, 1) << p.Stdout();
    kill(sleeper, SIGTERM);
    const std::optional<ExitStatus> status = p.WaitExit(Millis(60000));
    ASSERT_TRUE(status) << p.Describe();
    EXPECT_TRUE(status->exited && status->code == 3) << status->Describe();
    const std::string err = p.Stderr();
    EXPECT_NE(err.find("hang-stacks: the program still runs 1 s after its start"), std::string::npos) << err;
    const size_t shell = err.find("(/bin/sh -c sleep 600 & echo $!; wait; exit 3 )");
    const size_t sleep = err.find("process " + std::to_string(sleeper) + " (sleep 600 )");
    ASSERT_NE(shell, std::string::npos) << err;
    ASSERT_NE(sleep, std::string::npos) << err;
    EXPECT_LT(shell, sleep) << "the program before what it started";
    // gdb's backtrace of each, the sleeper's in its sleep.
    EXPECT_NE(err.substr(shell, sleep - shell).find("\n#0 "), std::string::npos) << err;
    EXPECT_NE(err.find("\n#0 ", sleep), std::string::npos) << err;
    EXPECT_NE(err.find("nanosleep", sleep), std::string::npos) << err;
}

TEST(HangStacks, RefusesAMalformedCommand)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"10"}, {"0", "true"}, {"ten", "true"}, {"10s", "true"}}) {
        std::vector<std::string> argv{HANG_STACKS};
        argv.insert(argv.end(), args.begin(), args.end());
        cProcess p;
        ASSERT_TRUE(p.Start(argv)) << p.StartError();
        const std::optional<ExitStatus> status = p.WaitExit(Millis(20000));
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited && status->code == 2) << status->Describe();
        EXPECT_NE(p.Stderr().find("usage: hang-stacks"), std::string::npos) << p.Stderr();
    }
}

} // namespace hangstacks
