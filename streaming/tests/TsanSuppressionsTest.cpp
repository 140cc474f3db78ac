// The ThreadSanitizer stage against the races planted for it (race-probe),
// run with the stage's options (this test's own, as the stage gives them to
// every "threads" test) and the project's suppressions file: a race between
// two pieces of the project's code is reported although one side runs under
// GLib's dispatch, or beside libzmq's threads, whose accesses the stage's
// programs leave unseen; and what GLib orders with its own lock, which
// ThreadSanitizer cannot see, is reported by plain ThreadSanitizer but not
// by the stage.

#include "testsupport/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testsupport::cProcess;
using testsupport::Millis;

struct ProbeRow_t {
    const char* mode;
    bool stage;        // the stage's options and suppressions, else plain ThreadSanitizer
    bool reported;
    const char* frame; // a frame the report names, or null
};

constexpr int kReportedStatus = 66;

std::string Options(bool stage)
{
    std::string options = "halt_on_error=0:exitcode=" + std::to_string(kReportedStatus);
    if (!stage)
        return options;
    const char* own = std::getenv("TSAN_OPTIONS");
    return std::string(own != nullptr ? own : "") + ":" + options + ":suppressions=" UNIT_TSAN_SUPPRESSIONS;
}

TEST(TsanSuppressionsTest, OwnCodeRacesUnderGlibDispatchAreReportedAndGlibsOwnOrderIsNot)
{
    const ProbeRow_t rows[] = {
        {"timeout", true, true, "OnTimeout"},
        {"glib", false, true, "libglib-2.0.so.0"},
        {"glib", true, false, nullptr},
        {"zmq", true, true, "WriteAfterSend"},
    };
    for (const ProbeRow_t& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.stage ? ", the stage" : ", plain ThreadSanitizer"));
        cProcess probe;
        cProcess::Options run;
        run.env = {"TSAN_OPTIONS=" + Options(row.stage)};
        ASSERT_TRUE(probe.Start({RACE_PROBE, row.mode}, run)) << probe.StartError();
        const auto status = probe.WaitExit(Millis(60000));
        ASSERT_TRUE(status.has_value()) << probe.Describe();
        const std::string err = probe.Stderr();
        const bool reported = err.find("WARNING: ThreadSanitizer: data race") != std::string::npos;
        EXPECT_EQ(reported, row.reported) << probe.Describe();
        EXPECT_TRUE(status->exited) << probe.Describe();
        EXPECT_EQ(status->code, row.reported ? kReportedStatus : 0) << probe.Describe();
        if (row.frame != nullptr) {
            EXPECT_NE(err.find(row.frame), std::string::npos) << err;
        }
    }
}

} // namespace
