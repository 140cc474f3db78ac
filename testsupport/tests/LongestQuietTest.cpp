// The measure behind every "longest time without a beat (a record)" bound:
// a fault here would let those bounds pass whatever the program did.
#include "testsupport/LongestQuiet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;

struct QuietRow
{
    const char* name;
    std::vector<long> arrivalsMs; // after the span's start
    long toMs;                    // the span's end
    long quietMs;
};

const QuietRow kQuietRows[] = {
    {"nothing arrived: the whole span", {}, 3000, 3000},
    {"the longest gap between two arrivals", {100, 200, 1700, 1800}, 2000, 1500},
    {"from the start to the first arrival", {900, 1000}, 1100, 900},
    {"from the last arrival to the end", {100, 200}, 2500, 2300},
    {"arrivals outside the span are left out", {-500, 100, 200, 2600}, 2500, 2300},
    {"an arrival at each end", {0, 400, 1000}, 1000, 600},
};

} // namespace

TEST(LongestQuiet, TakesTheLongestPartOfTheSpanWithoutAnArrival)
{
    const Clock::time_point from = Clock::now();
    for (const QuietRow& row : kQuietRows) {
        std::vector<Clock::time_point> arrivals;
        for (long ms : row.arrivalsMs)
            arrivals.push_back(from + Millis(ms));
        EXPECT_EQ(LongestQuiet(arrivals, from, from + Millis(row.toMs)), Millis(row.quietMs)) << row.name;
    }
}
