// Every long-running program of both boards but the streaming publishers
// (their own process tests stop them), as a real process on its simulated
// board: once running it is stopped with SIGTERM, and SIGTERM keeps coming
// while it stops, as from a supervisor or timeout(1), which sends it to the
// process and again to its group. Whatever arrives then, the program must
// end with its own status (exit 0 after a stop), never by the signal.
//
// And stopped during its start, once it takes SIGTERM (before that the
// loader, and a sanitizer build's runtime, are at work and the signal's
// default action would end it, which no program can change): as soon as it
// takes it (the signal's bit in /proc's SigCgt), at a line of its start (a
// front panel's window being made, Rackd's logic being reset) and at times
// after its exec, each the later of that time and the moment it takes the
// signal (the loader alone often takes longer than a front panel's earliest
// times: README.md). It must end in order with its stop status within the
// supervisor's limit (the Release programs' time; the sanitizer build's is
// held by its status, StopInStart.h), a long wait of its start cut short
// (Rackd's also on a board whose audio clock's PLL is slow to lock); the
// time it takes is printed against the goal of one second.
//
// And what no one meant as a stop, once it runs: a SIGALRM from another
// process, or a console whose reader has gone from its start. It goes on,
// and a SIGTERM still ends it in order.
//
// And a console whose reader stays and reads nothing (Rackd): the program
// is held in a write to it, its stop too, and the deadline still ends it.

#include "BoardsBedTest.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SchedulingLag.h"
#include "testsupport/StopInStart.h"
#include "testsupport/UnitProgram.h"
#include "testsupport/Wait.h"

#include "MqNames.h"
#include "StopDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <tuple>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

// The files of the unit's programs this test runs.
const std::vector<std::string> kProgramFiles = {UNIT_PROGRAM_FILES};

constexpr Millis kStart(60000);
constexpr Millis kStop(30000);
// Sent a millisecond apart while the program stops: they reach every part
// of its stop (a program that is traced, as LeakSanitizer's check at exit
// traces it, stops for every signal, so they are not endless).
constexpr size_t kFurtherStops = 300;

// A program of the unit's table (testsupport/UnitProgram.h) and the stops
// tried in its start.
struct Program_t
{
    const UnitProgram* unit;
    // The moments of its start a stop is tried at (beside the earliest,
    // which every program has).
    std::vector<StopMoment_t> moments;
    // A line its start prints only after a long wait, which a stop before
    // it must cut short.
    const char* afterLongWait;
};

void PrintTo(const Program_t& program, std::ostream* out)
{
    *out << program.unit->name;
}

// A time after the exec counts once the program takes SIGTERM: the name
// says both.
using At = StopMoment_t::At;
const StopMoment_t kTakenAnd250msIn{"TakenAnd250msIn", At::Time, nullptr, Millis(250)};
// A front panel's libraries (Qt, ICU, GLib) start after it takes SIGTERM
// and before its main: a stop at these times falls there or, when the
// loader took longer, as it takes the signal; then its window made, its
// pages and subscribers not yet.
const std::vector<StopMoment_t> kPanelMoments = {
    {"TakenAnd30msIn", At::Time, nullptr, Millis(30)},
    {"TakenAnd80msIn", At::Time, nullptr, Millis(80)},
    {"TakenAnd150msIn", At::Time, nullptr, Millis(150)},
    {"InTheWindowsInit", At::Line, "DovEvuZira: Initializing main Qt window."},
};
// Rackd's start spends seconds in the logic's reset sequence, whose waits
// follow its receive bits' lines; its transmit bits' lines come after them.
const std::vector<StopMoment_t> kRackdMoments = {
    {"InTheLogicsReset", At::Line, "Finally  RX"},
    {"TakenAnd2000msIn", At::Time, nullptr, Millis(2000)},
};

const Program_t kPrograms[] = {
    {&UnitProgramNamed("Touchdeck"), kPanelMoments, nullptr},
    {&UnitProgramNamed("Barview"), kPanelMoments, nullptr},
    {&UnitProgramNamed("Codecview"), kPanelMoments, nullptr},
    {&UnitProgramNamed("Metaview"), kPanelMoments, nullptr},
    {&UnitProgramNamed("Rackd"), kRackdMoments, "Finally  TX"},
    {&UnitProgramNamed("Loudd"), {kTakenAnd250msIn}, nullptr},
    {&UnitProgramNamed("Cardd"), {kTakenAnd250msIn}, nullptr},
    {&UnitProgramNamed("Cardloud"), {kTakenAnd250msIn}, nullptr},
};

// Both boards, the log sink and the heartbeat monitor, and the program.
class cStopFixture : public cBoardsBedTest
{
protected:
    void TearDown() override
    {
        if (mProgram.Pid() > 0 && mProgram.Running())
            mProgram.Stop(Millis(5000));
    }

    void Start(const Program_t& p)
    {
        cProcess::Options options;
        options.env = p.unit->Env();
        ASSERT_TRUE(mProgram.Start(p.unit->Argv(kProgramFiles), options)) << mProgram.StartError();
    }

    // A back end runs once it beats; a front panel once its loop starts.
    void StartRunning(const Program_t& p)
    {
        ASSERT_NO_FATAL_FAILURE(Start(p));
        if (!p.unit->panel) {
            ASSERT_TRUE(mMon.WaitForBeat(p.unit->beat, kStart)) << mProgram.Describe();
        } else {
            ASSERT_TRUE(mProgram.WaitForOutput("DovEvuZira: Starting event loop.", kStart, cProcess::Stream::Stdout))
                << mProgram.Describe();
        }
    }

    cProcess mProgram;
};

class StopSignalsProcessTest : public cStopFixture, public ::testing::WithParamInterface<Program_t>
{
};

TEST_P(StopSignalsProcessTest, FurtherStopsWhileStoppingLeaveItsOwnExitStatus)
{
    ASSERT_NO_FATAL_FAILURE(StartRunning(GetParam()));
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    // A front panel says when it has left its loop; a back end stops on the
    // first signal.
    if (GetParam().unit->panel) {
        ASSERT_TRUE(mProgram.WaitForOutput("DovEvuZira: Event loop exited.", kStop, cProcess::Stream::Stdout))
            << mProgram.Describe();
    }
    const size_t sent = 1 + mProgram.SignalWhileRunning(SIGTERM, kFurtherStops, Millis(1));
    const auto status = mProgram.WaitExit(kStop);
    ASSERT_TRUE(status) << "still runs after " << sent << " SIGTERMs\n" << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << " after " << sent << " SIGTERMs\n"
                                     << mProgram.Describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, StopSignalsProcessTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program_t>& row) { return row.param.unit->name; });

// What no one meant as a stop: a SIGALRM another process sent (the stop's
// deadline is the program's own timer), a console whose reader has gone
// (a closed pipe: the lines written to it are lost).
struct Stray_t
{
    const char* name;
    bool consoleGone; // started with a console whose reader has gone
    int signal;       // sent once it beats (0: none)
};

void PrintTo(const Stray_t& stray, std::ostream* out)
{
    *out << stray.name;
}

const Stray_t kStrays[] = {
    {"StraySigalrm", false, SIGALRM},
    {"ConsoleWithNoReader", true, 0},
};

class StraySignalsProcessTest : public cStopFixture,
                                public ::testing::WithParamInterface<std::tuple<Program_t, Stray_t>>
{
protected:
    // True once the program beat `count` times in all, false once it ended
    // (or after kStart).
    bool Beats(const UnitProgram& p, size_t count)
    {
        (void)WaitUntil([&] { return mMon.CountBeats(p.beat) >= count || !mProgram.Running(); }, kStart, Millis(10));
        return mMon.CountBeats(p.beat) >= count && mProgram.Running();
    }
};

// The program goes on (it beats after its start, and again after a stray
// signal), and SIGTERM still ends it in order.
TEST_P(StraySignalsProcessTest, ItGoesOnAndAStopStillEndsItInOrder)
{
    using Clock = std::chrono::steady_clock;
    const UnitProgram& p = *std::get<0>(GetParam()).unit;
    const Stray_t& stray = std::get<1>(GetParam());
    cProcess::Options options;
    options.env = p.Env();
    options.consoleGone = stray.consoleGone;
    ASSERT_TRUE(mProgram.Start(p.Argv(kProgramFiles), options)) << mProgram.StartError();
    auto strayed = Clock::now();
    ASSERT_TRUE(Beats(p, 1)) << mProgram.Describe();
    if (stray.signal != 0) {
        strayed = Clock::now();
        ASSERT_TRUE(mProgram.Signal(stray.signal));
        ASSERT_TRUE(Beats(p, mMon.CountBeats(p.beat) + 1)) << mProgram.Describe();
    }
    const auto beat = Clock::now();
    if (stray.consoleGone) {
        // The deadline's handler is still there: no library of these
        // programs put SIG_IGN in its place (GLib's sockets do in the
        // streaming programs).
        EXPECT_TRUE(CatchesSignal(mProgram.Pid(), SIGPIPE)) << mProgram.Describe();
    }
    // A stray taken for a stop would have said so.
    EXPECT_EQ(mProgram.Stderr().find("Stop not finished"), std::string::npos) << mProgram.Describe();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kStop);
    const double tookS = std::chrono::duration<double>(Clock::now() - beat).count();
    std::printf("stray: %s %s: running, beat %.2f s after %s; SIGTERM: %s in %.2f s\n", p.name, stray.name,
                std::chrono::duration<double>(beat - strayed).count(), stray.signal != 0 ? "the signal" : "its start",
                status ? status->Describe().c_str() : "still running", tookS);
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(StopEndedInOrder(*status, tookS)) << status->Describe() << "\n" << mProgram.Describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, StraySignalsProcessTest,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kStrays)),
                         [](const ::testing::TestParamInfo<std::tuple<Program_t, Stray_t>>& row) {
                             return std::string(std::get<0>(row.param).unit->name) + "_" +
                                    std::get<1>(row.param).name;
                         });

struct StartRow_t
{
    const Program_t* program;
    StopMoment_t moment;
    // A slow chip on the program's board (simboard's arguments, run before
    // the start): the wait it makes long is the moment.
    std::vector<std::string> slowChip;
    // A line the start prints only after its long wait, if any.
    const char* afterLongWait;
};

void PrintTo(const StartRow_t& row, std::ostream* out)
{
    *out << row.program->unit->name << " " << row.moment.name;
}

const Program_t& Named(const char* name)
{
    for (const Program_t& p : kPrograms)
        if (std::string(p.unit->name) == name)
            return p;
    throw std::logic_error(std::string("no program ") + name);
}

// Rackd's start waits for the audio clock's PLL to lock, for up to 30 s: on
// a board whose PLL locks after 20 s it is stopped as the wait begins (the
// hardware revision's line comes just before it).
std::vector<StartRow_t> SlowChipRows()
{
    const Program_t& rackd = Named("Rackd");
    return {
        {&rackd, {"InTheSlowPllsLockWait", At::Line, "\"HW Revision 1\""},
         {"--board", "main", "set", "/dev/i2c-1@0x4f", "lock-ms", "20000"}, nullptr},
    };
}

std::vector<StartRow_t> StartRows()
{
    std::vector<StartRow_t> rows;
    for (const Program_t& p : kPrograms) {
        rows.push_back({&p, {"TakesSigterm", At::TakesSignal}, {}, p.afterLongWait});
        for (const StopMoment_t& m : p.moments)
            rows.push_back({&p, m, {}, p.afterLongWait});
    }
    for (StartRow_t& row : SlowChipRows())
        rows.push_back(std::move(row));
    return rows;
}

class StopInStartProcessTest : public cStopFixture, public ::testing::WithParamInterface<StartRow_t>
{
};

TEST_P(StopInStartProcessTest, ItEndsInOrderWithItsStopStatus)
{
    const UnitProgram& p = *GetParam().program->unit;
    if (!GetParam().slowChip.empty()) {
        std::vector<std::string> command = {SIMBOARD_EXE};
        command.insert(command.end(), GetParam().slowChip.begin(), GetParam().slowChip.end());
        cProcess simboard;
        ASSERT_TRUE(simboard.Start(command)) << simboard.StartError();
        const auto status = simboard.WaitExit(kStop);
        ASSERT_TRUE(status && status->CleanExit()) << simboard.Describe();
    }
    ASSERT_NO_FATAL_FAILURE(Start(*GetParam().program));
    const auto started = std::chrono::steady_clock::now();
    const StopInStart_t stop = StopInStart(mProgram, started, GetParam().moment, SIGTERM, kStart, kStop);
    std::printf("stop in start: %s %s: %s (goal %.0f s)\n", p.name, GetParam().moment.name, stop.Describe().c_str(),
                kStopInStartGoalS);
    ASSERT_TRUE(stop.sent) << stop.Describe() << "\n" << mProgram.Describe();
    ASSERT_TRUE(stop.status) << stop.Describe() << "\n" << mProgram.Describe();
    EXPECT_TRUE(StopEndedInOrder(*stop.status, stop.tookS)) << stop.Describe() << "\n" << mProgram.Describe();
    if (const std::optional<double> bound = StopBoundS(stop.lag)) {
        EXPECT_LT(stop.tookS, *bound) << "beyond the supervisor's limit\n" << mProgram.Describe();
    }
    if (const char* afterLongWait = GetParam().afterLongWait) {
        EXPECT_EQ((mProgram.Stdout() + mProgram.Stderr()).find(afterLongWait), std::string::npos)
            << "the stop did not cut its start's wait short\n"
            << mProgram.Describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StopInStartProcessTest, ::testing::ValuesIn(StartRows()),
                         [](const ::testing::TestParamInfo<StartRow_t>& row) {
                             return std::string(row.param.program->unit->name) + "_" + row.param.moment.name;
                         });

// True while a thread of the process waits in a write (on its console:
// nothing else it writes to waits).
bool BlockedInAWrite(pid_t pid)
{
    for (const std::string& tid : TaskIds(pid))
        if (ThreadBlockedIn(pid, static_cast<pid_t>(std::stol(tid))) == SYS_write)
            return true;
    return false;
}

class StalledConsoleProcessTest : public cStopFixture
{
};

// Its console full from the start, Rackd waits in its first write to it
// that does not fit: it runs once it takes SIGTERM and waits there. Its
// stop waits there too, and the deadline ends it (status 70; 0 had the stop
// ended in order) within the supervisor's limit, the deadline's line lost
// rather than waiting on the console as well.
TEST_F(StalledConsoleProcessTest, TheDeadlineEndsRackd)
{
    using Clock = std::chrono::steady_clock;
    const UnitProgram& p = *Named("Rackd").unit;
    cProcess::Options options;
    options.env = p.Env();
    options.consoleStalled = true;
    ASSERT_TRUE(mProgram.Start(p.Argv(kProgramFiles), options)) << mProgram.StartError();
    const pid_t pid = mProgram.Pid();
    ASSERT_TRUE(WaitUntil(
        [&] { return !mProgram.Running() || (CatchesSignal(pid, SIGTERM) && BlockedInAWrite(pid)); }, kStart))
        << ThreadStates(pid) << mProgram.Describe();
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    cSchedulingLag lag;
    lag.Start();
    const auto asked = Clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kStop);
    const double tookS = std::chrono::duration<double>(Clock::now() - asked).count();
    const Millis late = lag.Stop();
    std::printf("stalled console: %s: SIGTERM: %s in %.2f s (the test's threads %lld ms late)\n", p.name,
                status ? status->Describe().c_str() : "still running", tookS, static_cast<long long>(late.count()));
    ASSERT_TRUE(status) << ThreadStates(pid) << mProgram.Describe();
    EXPECT_TRUE(status->exited && (status->code == kMqStopOverdueStatus || status->code == 0))
        << status->Describe() << "\n" << mProgram.Describe();
    // The supervisor's limit holds the Release programs; the sanitizer
    // build's, slower and stretched by the load, is held by its status.
    if (const std::optional<double> bound = StopBoundS(late)) {
        EXPECT_LT(tookS, *bound) << "beyond the supervisor's limit\n" << mProgram.Describe();
    }
}

} // namespace
