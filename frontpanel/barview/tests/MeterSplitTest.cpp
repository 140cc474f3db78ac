// Which slots each display shows and which indices its requests name, for
// every configuration size a preset can have and a few it cannot: the left
// display channels 1..8, the right display 9..16, never an index below 0
// or above 16.

#include "barview/MeterSplit.h"

#include <gtest/gtest.h>

using namespace barview;

namespace {

constexpr int kNone = 0;
constexpr int kLeft = 1;
constexpr int kRight = 2;

struct SplitRow
{
    int display;
    int count;
    int first;
    int last;
};

TEST(MeterSplitTest, ANewConfigurationGivesEachDisplayItsHalf)
{
    const SplitRow rows[] = {
        {kLeft, 16, 0, 8},  {kRight, 16, 8, 16}, {kNone, 16, 8, 16},
        {kLeft, 12, 0, 8},  {kRight, 12, 8, 12},
        {kLeft, 9, 0, 8},   {kRight, 9, 8, 9},
        {kLeft, 8, 0, 8},   {kRight, 8, 8, 8},
        // Six channels: all on the left, none on the right (no underflow).
        {kLeft, 6, 0, 6},   {kRight, 6, 8, 8},   {kNone, 6, 8, 8},
        {kLeft, 0, 0, 0},   {kRight, 0, 8, 8},
        // More than the widget's 16 meters: cut to 16.
        {kLeft, 20, 0, 8},  {kRight, 20, 8, 16}, {kRight, 255, 8, 16},
    };
    for (const SplitRow& row : rows) {
        const SlotRange_s range = SplitForDisplay(row.display, uint8_t(row.count));
        EXPECT_EQ(range.first, row.first) << "display " << row.display << " count " << row.count;
        EXPECT_EQ(range.last, row.last) << "display " << row.display << " count " << row.count;
        EXPECT_LE(range.first, range.last);
    }
}

TEST(MeterSplitTest, RequestsNameTheDisplaysOwnIndices)
{
    const SplitRow rows[] = {
        {kLeft, 16, 0, 8}, {kLeft, 4, 0, 8},    {kRight, 16, 8, 16}, {kRight, 12, 8, 12},
        {kRight, 6, 8, 8}, {kRight, 0, 8, 8},   {kNone, 10, 8, 10},  {kRight, 200, 8, 16},
    };
    for (const SplitRow& row : rows) {
        const SlotRange_s range = PublishRange(row.display, uint8_t(row.count));
        EXPECT_EQ(range.first, row.first) << "display " << row.display << " count " << row.count;
        EXPECT_EQ(range.last, row.last) << "display " << row.display << " count " << row.count;
    }
}

struct RebuildRow
{
    int count;
    int metersToShow;
    int offset;
    int first;
    int last;
};

TEST(MeterSplitTest, ARebuildShowsTheMeterSetNotTheDisplaysHalf)
{
    const RebuildRow rows[] = {
        {16, 16, 0, 0, 16}, {16, 16, 8, 0, 16}, // sixteen meters: every slot
        {16, 8, 0, 0, 8},   {16, 8, 8, 8, 16},  // eight: the chosen half
        {12, 8, 8, 8, 12},  {6, 8, 0, 0, 6},    // never past the channels
        {6, 8, 8, 8, 8},    {20, 16, 0, 0, 16},
    };
    for (const RebuildRow& row : rows) {
        const SlotRange_s range = RebuildRange(uint8_t(row.count), row.metersToShow, row.offset);
        EXPECT_EQ(range.first, row.first) << row.count << "/" << row.metersToShow << "/" << row.offset;
        EXPECT_EQ(range.last, row.last) << row.count << "/" << row.metersToShow << "/" << row.offset;
    }
}

} // namespace
