// The unit's goals (tools/unit-goals.txt) judged alike by both tools that
// judge them: run-unit.sh --stats (through tools/unit-goals.sh) and the
// soak's table (tools/soak-table.awk), on the same figures, close to each
// border of CPU and resident memory.

#include "testsupport/Process.h"
#include "testsupport/TestRunRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace unitgoals {

std::string Source()
{
    const char* dir = std::getenv("UNIT_SOURCE_DIR");
    return dir != nullptr ? dir : "";
}

struct Figures
{
    const char* program; // as the run names it
    long cpuHundredths;  // % of one core, in hundredths
    long rssKb;
    const char* verdict; // "met", "NOT met", or "" for no goal
};

// run-unit.sh's verdict: "met", "NOT met", or "" when the program has no goal.
std::string RunUnitVerdict(const Figures& f)
{
    const std::string script = "source '" + Source() + "/tools/unit-goals.sh' && goals_load '" + Source() +
                               "/tools/unit-goals.txt' || exit 1\n"
                               "goal_of \"$1\"; [ -n \"$goal\" ] || exit 0\n"
                               "goal_met \"$2\" \"$3\"; printf '%s' \"$met\"\n";
    return testsupport::OutputOf({"bash", "-c", script, "goals", f.program, std::to_string(f.cpuHundredths),
                                  std::to_string(f.rssKb)});
}

// The soak table's verdict on one program that ran minutes 0 to 2 at that
// CPU share (10000 clock ticks a second make it exact) and resident memory.
std::string SoakVerdict(const Figures& f, const std::string& dir)
{
    const std::string samples = dir + "/samples";
    const std::string beats = dir + "/beats";
    {
        std::ofstream out(samples);
        for (int minute = 0; minute <= 2; ++minute)
            out << "P " << minute << ' ' << 60 * minute << " main/" << f.program << " 4242 "
                << 60 * f.cpuHundredths * minute << ' ' << f.rssKb << '\n';
        std::ofstream(beats).flush();
    }
    const std::string table =
        testsupport::OutputOf({"awk", "-v", "final=running", "-v", "tck=10000", "-v", "minutes=2", "-v", "start=0",
                               "-v", "goals=" + Source() + "/tools/unit-goals.txt", "-f",
                               Source() + "/tools/soak-table.awk", samples, beats});
    const std::string row = "main/" + std::string(f.program) + " ";
    const size_t at = table.find(row);
    if (at == std::string::npos)
        return "no row in:\n" + table;
    const std::string line = table.substr(at, table.find('\n', at) - at);
    if (line.find("NOT met") != std::string::npos)
        return "NOT met";
    return line.find(": met") != std::string::npos ? "met" : "";
}

TEST(UnitGoalsTest, RunUnitAndTheSoakJudgeTheSameFiguresAlike)
{
    ASSERT_FALSE(Source().empty()) << "run through ctest";
    testsupport::cTestRunRoot root;
    ASSERT_TRUE(root.Ok()) << root.Error();
    const Figures cases[] = {
        // 20 MiB is 20480 kB: the soak judged 10^6-byte MB, run-unit.sh
        // rounded to a tenth of a MiB.
        {"Rackd", 149, 20479, "met"},
        {"Loudd", 149, 20480, "NOT met"},
        {"Cardd", 149, 20000, "met"},
        {"Cardd", 150, 20000, "NOT met"},
        {"Cardloud-3", 151, 1000, "NOT met"},
        {"Cardloud-8", 50, 30000, "NOT met"},
        // Memory not judged for the front panels.
        {"Barview-left", 999, 900000, "met"},
        {"Metaview", 1001, 1000, "NOT met"},
        // Per stream: Audiocast sends one, Cardcast five.
        {"Audiocast", 1001, 1000, "NOT met"},
        {"Cardcast", 4999, 1000, "met"},
        {"Cardcast", 5001, 1000, "NOT met"},
        // Stand-ins have no goal.
        {"unit-appserver", 5000, 900000, ""},
    };
    for (const Figures& f : cases) {
        SCOPED_TRACE(std::string(f.program) + " at " + std::to_string(f.cpuHundredths) + " hundredths of %, " +
                     std::to_string(f.rssKb) + " kB");
        EXPECT_EQ(RunUnitVerdict(f), f.verdict);
        EXPECT_EQ(SoakVerdict(f, root.Path()), f.verdict);
    }
}

} // namespace unitgoals
