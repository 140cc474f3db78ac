// Runs ExitProbe as a separate process: objects left open at exit are closed
// by their singletons before CZMQ shuts down, CZMQ's signal handler can be
// turned off before or after CZMQ started, a stop signal that the drop
// watch's thread takes leaves the watch running, and only the stop
// deadline's timer ends the program, whatever its console takes.

#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include "StopDeadline.h"

#include <optional>
#include <ostream>
#include <string>

namespace {

// Both output streams, standard output first; *status is 0 for a clean exit.
std::string RunProbe(const std::string& mode, int* status)
{
    testsupport::cProcess probe;
    if (!probe.Start({EXIT_PROBE, mode}))
        return probe.StartError();
    // A probe that takes a second alone took up to 17 s on two loaded cores
    // (its start and its leak check at exit): the wait only ends a hang.
    std::optional<testsupport::ExitStatus> ended = probe.WaitExit(testsupport::Millis(120000));
    if (!ended)
        ended = probe.Stop();
    *status = ended->CleanExit() ? 0 : (ended->exited ? ended->code : 128 + ended->signal);
    return probe.Stdout() + probe.Stderr();
}

class ProcessExit : public testsupport::cRunRootTest,
                    public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ProcessExit, OpenSocketIsClosedBeforeCzmqShutsDown)
{
    int status = -1;
    const std::string out = RunProbe(GetParam(), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("exiting"), std::string::npos) << out;
    EXPECT_EQ(out.find("dangling"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR: AddressSanitizer"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Objects, ProcessExit,
                         ::testing::Values("logger", "heartbeat", "publisher", "reactor"));

TEST(CzmqSignalHandler, DisabledBeforeFirstUseIsNeverInstalled)
{
    int status = -1;
    const std::string out = RunProbe("disable-first", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("after=default\n"), std::string::npos) << out;
}

TEST(CzmqSignalHandler, DisabledAfterStartIsRemovedAndStaysOff)
{
    int status = -1;
    const std::string out = RunProbe("disable-late", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("before=caught\nafter=default\nagain=default\n"), std::string::npos) << out;
}

// Any thread may take a process's stop signal, but never the drop watch's:
// its wait would end with EINTR, and a monitor without its reader leaves
// every later close of a watched socket waiting for good (a program that
// never ends on SIGTERM). The stop still reaches the program.
TEST(DropWatch, AStopSignalNeverEndsTheWatch)
{
    int status = -1;
    const std::string out = RunProbe("interrupted-watch", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("closed, stop taken\n"), std::string::npos) << out;
}

// SIGTERM keeps coming to the thread that makes and closes watched sockets
// and deletes the watch: each of its round trips with the watch's thread
// (start, watch, end) must still get its own answer. An interrupted one
// left a socket unwatched, or the watch's thread running past the end of
// the context (an abort at exit).
TEST(DropWatch, WatchesMadeAndEndedWhileStopSignalsKeepComing)
{
    int status = -1;
    const std::string out = RunProbe("watches-under-signals", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("unwatched 0\n"), std::string::npos) << out;
}

// A SIGALRM that another process sends (kill, sigqueue, tgkill) is no stop,
// before the deadline is armed or while its timer runs; one still pending
// as the timer runs out takes the timer's own (the kernel keeps one), and
// the deadline still ends the program with its status and line.
TEST(StopDeadline, OnlyItsTimerEndsTheProgram)
{
    int status = -1;
    const std::string out = RunProbe("stray-alarms", &status);
    EXPECT_EQ(status, kMqStopOverdueStatus) << out;
    EXPECT_NE(out.find("unarmed: went on\narmed: went on\n"), std::string::npos) << out;
    EXPECT_NE(out.find("|ExitProbe|CRITICAL|StopDeadline.cpp|"), std::string::npos) << out;
}

struct Console_t
{
    const char* name;
    const char* mode;
    bool full; // its reader stays and reads nothing, the pipe full
};

void PrintTo(const Console_t& row, std::ostream* out)
{
    *out << row.mode;
}

class StopDeadlineConsole : public ::testing::TestWithParam<Console_t>
{
};

// The deadline passes while the program writes to its console, a pipe: one
// that takes its lines gets the deadline's line too; one whose reader
// stalls holds every write, and the deadline's line, which would wait
// there for good, is lost. The program ends with the deadline's status
// either way (a probe that hangs is ended by a SIGTERM: 143).
TEST_P(StopDeadlineConsole, TheDeadlineEndsTheProgram)
{
    int status = -1;
    const std::string out = RunProbe(GetParam().mode, &status);
    EXPECT_EQ(status, kMqStopOverdueStatus) << out;
    EXPECT_NE(out.find("ended with 70; the console took:\n"), std::string::npos) << out;
    // A full pipe takes not even the program's line before the deadline.
    EXPECT_EQ(out.find("a line before the deadline\n") == std::string::npos, GetParam().full) << out;
    if (!GetParam().full) {
        EXPECT_NE(out.find("|ExitProbe|CRITICAL|StopDeadline.cpp|"), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Consoles, StopDeadlineConsole,
                         ::testing::Values(Console_t{"WithRoom", "console-with-room", false},
                                           Console_t{"Stalled", "console-full", true},
                                           // The stop ends in order, its line still in stdio's buffer.
                                           Console_t{"StalledAtExit", "console-full-at-exit", true}),
                         [](const ::testing::TestParamInfo<Console_t>& row) { return std::string(row.param.name); });

} // namespace
