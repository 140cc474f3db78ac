#pragma once
// A benchmark program's console reporter that also keeps each benchmark's
// real time per iteration, so that the program can print, after the table,
// each measurement as a ratio to its reference measured in the same run
// (the figures the benchmarks' goals are stated in). Header-only: only the
// benchmark programs, which link Google Benchmark, include it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

namespace testsupport {

class cRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Coloured on a terminal only: a log or CTest's output stays plain text.
    cRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Each benchmark reports in its own unit (->Unit()): kept in seconds,
        // so that a ratio never mixes them.
        for (const Run& run : runs) {
            const double perIteration = run.GetAdjustedRealTime(); // in run.time_unit
            mSeconds[run.benchmark_name()] = perIteration / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "<name> / <reference> = <ratio>" for each name that ran, nothing when
    // the reference did not run (a filter left it out).
    void PrintRatios(const std::string& reference, const std::vector<std::string>& names) const
    {
        const auto ref = mSeconds.find(reference);
        if (ref == mSeconds.end() || ref->second <= 0.0)
            return;
        for (const std::string& name : names) {
            const auto it = mSeconds.find(name);
            if (it != mSeconds.end())
                std::printf("%s / %s = %.4f\n", name.c_str(), reference.c_str(), it->second / ref->second);
        }
    }

private:
    std::map<std::string, double> mSeconds; // real time per iteration
};

} // namespace testsupport
