// Both streaming publishers stopped by SIGTERM, in the sandbox's veth mode
// with the stand-in media server they stream to. Cardcast runs without the
// card's manager: it starts its capture and data stream, then waits for
// the card's signal.
//
// During their start, at moments from their first instruction on: as soon
// as they take SIGTERM (before that, a sanitizer build is still in its
// runtime's start, tens of milliseconds, and no program can take a signal:
// the row waits for the signal's bit in /proc's SigCgt), at their first
// line, at a line of their start, and a time into it. Each must end in
// order with its stop status (exit 0, never the signal's default action)
// within the supervisor's limit (the Release programs' time; the sanitizer
// build's is held by its status, StopInStart.h); the time it takes is
// printed against the goal of one second.
//
// While a step of their stop hangs: their simulated audio capture does not
// let go when it is stopped. The program must still end within the
// supervisor's limit, by its stop's deadline: status 70 and one console
// line naming the step that did not close.
//
// And what no one meant as a stop, once it streams: a SIGALRM from another
// process, or a console whose reader has gone from its start. It goes on,
// and a SIGTERM still ends it in order.

#include "testbed/GstTestEnv.h"
#include "testbed/ProcessBedTest.h"

#include "cardservice/tests/CardBoardImage.h"

#include "testsupport/Process.h"
#include "testsupport/StopInStart.h"
#include "testsupport/Wait.h"

#include "StopDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

namespace {

constexpr Millis kReach(60000);
constexpr Millis kEnd(30000);

class PublisherStopFixture : public cProcessBedTest
{
protected:
    // "Audiocast" or "Cardcast", its simulated capture set up by `source`
    // (its properties, SimAudioSrc.h); with `consoleGone`, its console's
    // reader has gone (cProcess::Options).
    void Start(const std::string& program, const std::string& source = "", bool consoleGone = false)
    {
        cProcess::Options options;
        options.consoleGone = consoleGone;
        options.env = {"UNIT_SIM=1", GstPluginPathEntry(), GstRegistryEntry()};
        options.workDir = mRunRoot.Path();
        const char* path = AUDIOCAST_PROGRAM;
        if (program == "Cardcast") {
            ASSERT_TRUE(mBoard.Create()) << mBoard.Error();
            options.env.push_back("UNIT_SIM_BOARD=card");
            options.env.push_back("UNIT_SIM_CARD_AUDIO=" + source);
            path = CARDCAST_PROGRAM;
        } else {
            options.env.push_back("UNIT_SIM_DMA_AUDIO=" + source);
        }
        ASSERT_TRUE(mProgram.Start({path, "-c", mConfig, "-i", "1"}, options)) << mProgram.StartError();
    }

    cCardBoardImage mBoard;
};

struct Hang_t
{
    const char* program;
    const char* running; // the line after which its capture runs
    const char* step;    // the step of its stop the stalled capture holds up
};

void PrintTo(const Hang_t& row, std::ostream* out)
{
    *out << row.program;
}

class PublisherStopDeadlineTest : public PublisherStopFixture, public ::testing::WithParamInterface<Hang_t>
{
};

TEST_P(PublisherStopDeadlineTest, AStopThatHangsEndsAtTheDeadlineNamingItsStep)
{
    const Hang_t& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.program, "stop-stall=60000"));
    ASSERT_TRUE(mProgram.WaitForOutput(row.running, kReach)) << mProgram.Describe();
    const auto asked = std::chrono::steady_clock::now();
    const auto signalled = std::chrono::system_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kEnd);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    const std::optional<double> line = DeadlineLineAfter(mProgram.Stderr(), row.program, signalled);
    std::printf("stop deadline: %s's line %.2f s after SIGTERM (deadline %u s), ended %.2f s after it\n", row.program,
                line.value_or(-1), kMqStopDeadlineSeconds, took);
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == kMqStopOverdueStatus) << status->Describe() << "\n"
                                                                          << mProgram.Describe();
    ASSERT_TRUE(line) << "no deadline line\n" << mProgram.Describe();
    EXPECT_GT(*line, kMqStopDeadlineSeconds - 0.01) << "before the deadline\n" << mProgram.Describe();
    EXPECT_LT(*line, kSupervisorLimitS) << "beyond the supervisor's limit\n" << mProgram.Describe();
    const std::string text = std::string("\"Stop not finished within 4 s of the stop signal: ") + row.step +
                             " did not close; ending now with status 70\"\n";
    EXPECT_NE(mProgram.Stderr().find(text), std::string::npos) << text << mProgram.Describe();
}

INSTANTIATE_TEST_SUITE_P(Publishers, PublisherStopDeadlineTest,
                         ::testing::Values(Hang_t{"Audiocast", "Data channel opened", "the stream"},
                                           // The interrupt stops the capture on the data
                                           // stream's thread, which the program waits for.
                                           Hang_t{"Cardcast", "Waiting for valid signal", "the data stream"}),
                         [](const ::testing::TestParamInfo<Hang_t>& row) { return std::string(row.param.program); });

// What no one meant as a stop, once it streams: a SIGALRM from another
// process (the stop's deadline is the program's own timer), a console
// whose reader has gone from its start (a closed pipe: its lines are
// lost; SIGPIPE is ignored here, GLib's sockets put SIG_IGN in place of
// the deadline's handler, so these rows hold the program to going on, not
// to a handler).
struct Stray_t
{
    const char* program;
    const char* stream; // the end of the identifier of the stream it publishes first
    const char* name;
    bool consoleGone;   // started with a console whose reader has gone
    int signal;         // sent once the server has its stream (0: none)
};

void PrintTo(const Stray_t& row, std::ostream* out)
{
    *out << row.program << " " << row.name;
}

const Stray_t kStrays[] = {
    {"Audiocast", "_1_astream", "StraySigalrm", false, SIGALRM},
    {"Audiocast", "_1_astream", "ConsoleWithNoReader", true, 0},
    {"Cardcast", "_5_dstream", "StraySigalrm", false, SIGALRM},
    {"Cardcast", "_5_dstream", "ConsoleWithNoReader", true, 0},
};

// An end is what a stray caused at once (milliseconds): none for this long
// after it is none of its doing.
constexpr Millis kGoesOn(500);

class PublisherStraySignalsTest : public PublisherStopFixture, public ::testing::WithParamInterface<Stray_t>
{
};

// It goes on streaming, and SIGTERM still ends it in order.
TEST_P(PublisherStraySignalsTest, ItGoesOnAndAStopStillEndsItInOrder)
{
    const Stray_t& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.program, "", row.consoleGone));
    auto published = [&] {
        const auto stream = mServer.Stream(row.stream);
        return stream && stream->tokenValid;
    };
    ASSERT_TRUE(WaitUntil([&] { return published() || !mProgram.Running(); }, kReach) && mProgram.Running())
        << mProgram.Describe();
    if (row.signal != 0) {
        ASSERT_TRUE(mProgram.Signal(row.signal));
    }
    const bool wentOn = !mProgram.WaitExit(kGoesOn);
    const bool streams = !mServer.Stream(row.stream)->closed;
    EXPECT_TRUE(wentOn) << mProgram.Describe();
    EXPECT_TRUE(streams) << mProgram.Describe();
    // A stray taken for a stop would have said so.
    EXPECT_EQ(mProgram.Stderr().find("Stop not finished"), std::string::npos) << mProgram.Describe();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM)) << mProgram.Describe();
    const auto status = mProgram.WaitExit(kEnd);
    const double tookS = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    std::printf("stray: %s %s: %s, its stream %s %.1f s after it; SIGTERM: %s in %.2f s\n", row.program, row.name,
                wentOn ? "running" : "ended", streams ? "open" : "closed",
                std::chrono::duration<double>(kGoesOn).count(), status ? status->Describe().c_str() : "still running",
                tookS);
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(StopEndedInOrder(*status, tookS)) << status->Describe() << "\n" << mProgram.Describe();
}

INSTANTIATE_TEST_SUITE_P(Publishers, PublisherStraySignalsTest, ::testing::ValuesIn(kStrays),
                         [](const ::testing::TestParamInfo<Stray_t>& row) {
                             return std::string(row.param.program) + "_" + row.param.name;
                         });

using At = StopMoment_t::At;

struct Moment_t
{
    const char* program;
    StopMoment_t moment;
};

void PrintTo(const Moment_t& row, std::ostream* out)
{
    *out << row.program << " " << row.moment.name;
}

const Moment_t kMoments[] = {
    {"Audiocast", {"TakesSigterm", At::TakesSignal}},
    {"Audiocast", {"FirstLine", At::FirstLine}},
    // GStreamer started; its status publisher, configuration and stream not yet.
    {"Audiocast", {"GStreamerStarted", At::Line, "start main loop"}},
    {"Audiocast", {"At1000ms", At::Time, nullptr, Millis(1000)}},
    {"Cardcast", {"TakesSigterm", At::TakesSignal}},
    {"Cardcast", {"FirstLine", At::FirstLine}},
    // The video lines reset; GStreamer and the capture not yet started.
    {"Cardcast", {"BeforeGStreamer", At::Line, "gpio-reset"}},
    {"Cardcast", {"WaitingForTheSignal", At::Line, "Waiting for valid signal"}},
};

class PublisherStopInStartTest : public PublisherStopFixture, public ::testing::WithParamInterface<Moment_t>
{
};

TEST_P(PublisherStopInStartTest, ItEndsInOrderWithItsStopStatus)
{
    const Moment_t& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.program));
    const auto started = std::chrono::steady_clock::now();
    const StopInStart_t stop = StopInStart(mProgram, started, row.moment, SIGTERM, kReach, kEnd);
    std::printf("stop in start: %s %s: %s (goal %.0f s)\n", row.program, row.moment.name, stop.Describe().c_str(),
                kStopInStartGoalS);
    ASSERT_TRUE(stop.sent) << stop.Describe() << "\n" << mProgram.Describe();
    ASSERT_TRUE(stop.status) << stop.Describe() << "\n" << mProgram.Describe();
    EXPECT_TRUE(StopEndedInOrder(*stop.status, stop.tookS)) << stop.Describe() << "\n" << mProgram.Describe();
    if (const std::optional<double> bound = StopBoundS(stop.lag)) {
        EXPECT_LT(stop.tookS, *bound) << "beyond the supervisor's limit\n" << mProgram.Describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Publishers, PublisherStopInStartTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment_t>& row) {
                             return std::string(row.param.program) + "_" + row.param.moment.name;
                         });

} // namespace
