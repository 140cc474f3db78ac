// The ratios a benchmark program prints after its table: each measurement's
// real time per iteration over its reference's, whatever time unit each
// benchmark reports in (a 100 ms poll is timed in microseconds, the system
// call it is compared with in nanoseconds).

#include "testsupport/CaptureStd.h"
#include "testsupport/RatioReporter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using BenchRun = benchmark::BenchmarkReporter::Run;

// A run of `iterations` that took `secondsPerIteration` each, reported in `unit`.
BenchRun RunOf(const std::string& name, double secondsPerIteration, benchmark::IterationCount iterations,
          benchmark::TimeUnit unit)
{
    BenchRun run;
    run.run_name.function_name = name;
    run.iterations = iterations;
    run.time_unit = unit;
    run.real_accumulated_time = secondsPerIteration * static_cast<double>(iterations);
    run.cpu_accumulated_time = run.real_accumulated_time;
    return run;
}

struct UnitCase
{
    benchmark::TimeUnit reference;
    benchmark::TimeUnit measured;
};

class RatioReporterTest : public ::testing::TestWithParam<UnitCase>
{
protected:
    // The printed ratio lines after both runs were reported.
    std::string Ratios(const std::vector<BenchRun>& runs, const std::string& reference,
                       const std::vector<std::string>& names)
    {
        testsupport::cRatioReporter reporter;
        std::ostringstream table;
        reporter.SetOutputStream(&table);
        reporter.SetErrorStream(&table);
        reporter.ReportRuns(runs);
        return testsupport::StdoutOf([&] { reporter.PrintRatios(reference, names); });
    }
};

// A poll of 6.95 us against a system call of 100 ns costs 69.5 calls.
TEST_P(RatioReporterTest, ARatioIsTheSameInEveryPairOfUnits)
{
    const UnitCase& c = GetParam();
    const std::string printed = Ratios({RunOf("BM_SyscallFloor", 100e-9, 1000000, c.reference),
                                        RunOf("BM_SimMeterPhasePoll", 6.95e-6, 1000, c.measured)},
                                       "BM_SyscallFloor", {"BM_SimMeterPhasePoll"});
    EXPECT_EQ(printed, "BM_SimMeterPhasePoll / BM_SyscallFloor = 69.5000\n");
}

INSTANTIATE_TEST_SUITE_P(
    Units, RatioReporterTest,
    ::testing::Values(UnitCase{benchmark::kNanosecond, benchmark::kNanosecond},
                      UnitCase{benchmark::kNanosecond, benchmark::kMicrosecond},
                      UnitCase{benchmark::kMicrosecond, benchmark::kNanosecond},
                      UnitCase{benchmark::kNanosecond, benchmark::kMillisecond},
                      UnitCase{benchmark::kMillisecond, benchmark::kSecond}),
    [](const ::testing::TestParamInfo<UnitCase>& row) {
        return std::string(benchmark::GetTimeUnitString(row.param.reference)) + "_against_" +
               benchmark::GetTimeUnitString(row.param.measured);
    });

TEST_F(RatioReporterTest, NothingIsPrintedWithoutTheReferenceAndNamesThatDidNotRunAreLeftOut)
{
    const std::vector<BenchRun> runs = {RunOf("BM_A", 1e-6, 100, benchmark::kMicrosecond),
                                   RunOf("BM_B", 3e-6, 100, benchmark::kNanosecond)};
    EXPECT_EQ(Ratios(runs, "BM_Missing", {"BM_A", "BM_B"}), "");
    EXPECT_EQ(Ratios(runs, "BM_A", {"BM_B", "BM_Missing"}), "BM_B / BM_A = 3.0000\n");
}

} // namespace
