// Meter scale tables: every table rebuilt from its breakpoints (the scale's
// ends, its marks and the rows the unit's scales are known by), the row
// search, the selected scale's reference, marks and colour zones, and the
// speaker-type names of the meter routes.
//
// With FP_PRINT_SCALE_TABLES=1 the program prints the generated tables in the
// form of MeterScaleTables.cpp and stops.

#include "meters/BinarySearch.h"
#include "meters/MeterLutHelpers.h"
#include "meters/MeterLutTables.h"
#include "meters/MeterScaleTables.h"
#include "meters/SpeakerType.h"

#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using testsupport::StdoutOf;

namespace {

// Rebuilds each meter scale table from a short list of breakpoints and compares it row by row with
// the table in use, then checks what is built on those tables. Scales() holds the breakpoints and
// Generate() interpolates between them with DivideRounded(). The later tests pick a scale with
// SetTable() on a MeterLutTables object and read back rows, marks, colour bounds and reference,
// whose expected rows come from the same breakpoints. The speaker tests are separate and capture
// stdout to check error lines. An initializer at the end can print the generated tables instead of
// running tests.
struct Breakpoint
{
    // Counted from the top of the meter, 0 to 156, so a larger row means a lower level.
    int row;
    // Hundredths of a dB, so 1283 means 12.83 dB. It is held as int and narrowed to int16_t only
    // for the row search.
    int levelX100;
};

struct ScaleDefinition
{
    // Also the prefix of the array's name: the printing code appends "_TABLE" to it, so "EBU" has
    // to match EBU_TABLE.
    const char* name;
    const int16_t* table;
    // Rows must rise strictly. Generate() divides by the distance between neighbouring rows, so a
    // repeated row would divide by zero, and rows outside the first and last breakpoint would stay
    // 0.
    std::vector<Breakpoint> breakpoints; // row 0, the marks, the telling rows, row 156
};

// The scales as the unit shows them: bounds, mark rows and the rows that
// tell each scale apart.
const std::vector<ScaleDefinition>& Scales()
{
    // Built on the first call, so the list is ready even when the initializer of gPrinted asks for
    // it during program start-up.
    static const std::vector<ScaleDefinition> scales = {
        {"EBU", EBU_TABLE,
         {{0, 1300}, {6, 1200}, {29, 800}, {53, 400}, {77, 0}, {101, -400}, {125, -800}, {149, -1200}, {156, -1325}}},
        {"AES", AES_TABLE,
         {{0, 0}, {15, -1000}, {44, -2000}, {74, -3000}, {102, -4000}, {141, -6000}, {155, -7200}, {156, -10000}}},
        {"DIN", DIN_TABLE,
         {{0, 550}, {3, 500}, {32, 0}, {62, -500}, {91, -1000}, {121, -3000}, {143, -4500}, {156, -5300}}},
        {"NORDIC", NORDIC_TABLE,
         {{0, 1250}, {2, 1200}, {19, 600}, {37, 0}, {54, -600}, {72, -1200}, {90, -1800}, {107, -2400},
          {125, -3000}, {143, -3600}, {156, -4400}}},
        {"STDVU", STDVU_TABLE,
         {{0, 350}, {6, 300}, {41, 0}, {77, -300}, {118, -1000}, {132, -1500}, {147, -2000}, {156, -4500}}},
        {"EXTVU", EXTVU_TABLE,
         {{0, 1600}, {9, 1000}, {32, 0}, {62, -1000}, {91, -2000}, {115, -3000}, {147, -5000}, {156, -5600}}},
    };
    return scales;
}

// a / b rounded to the nearest integer, halves away from zero.
long long DivideRounded(long long a, long long b)
{
    // Moves the sign to the numerator, because the rounding below adds b and relies on it being
    // positive. b must not be zero.
    if (b < 0)
        a = -a, b = -b;
    // Adding half the divisor and truncating rounds a positive quotient. Integer division
    // truncates towards zero, so a negative one is rounded as its absolute value and negated: -200
    // / 3 gives (400 + 3) / 6 = 67, hence -67.
    return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
}

// Linear interpolation between the breakpoints, in hundredths of a dB.
std::vector<int> Generate(const std::vector<Breakpoint>& points)
{
    std::vector<int> table(kMeterRows);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Breakpoint a = points[i], b = points[i + 1];
        // Both ends are included, so an inner breakpoint is written by two segments. Each yields
        // exactly the breakpoint's level there, so the second write changes nothing.
        for (int r = a.row; r <= b.row; ++r) {
            const long long span = b.row - a.row;
            // Multiplies before the single rounded division, so no error builds up from row to
            // row. EBU row 1 lies between {0, 1300} and {6, 1200}: (1300 * 6 - 100 * 1) / 6 = 7700
            // / 6, which rounds to 1283.
            table[r] = int(DivideRounded(a.levelX100 * span + (b.levelX100 - a.levelX100) * (r - a.row), span));
        }
    }
    return table;
}

// Comparing whole tables catches a wrong value between two marks, which the tests of single rows
// would miss.
TEST(MeterScaleTableTest, EveryTableIsItsBreakpointsInterpolated)
{
    for (const ScaleDefinition& scale : Scales()) {
        // The ends are asserted before Generate() runs: they guarantee that the breakpoints cover
        // the table and that no index runs past its last row.
        ASSERT_EQ(scale.breakpoints.front().row, 0);
        ASSERT_EQ(scale.breakpoints.back().row, kMeterRows - 1);
        const std::vector<int> expected = Generate(scale.breakpoints);
        for (int r = 0; r < kMeterRows; ++r)
            EXPECT_EQ(scale.table[r], expected[r]) << scale.name << " row " << r;
    }
}

// The row search depends on this order. Two equal neighbours would also leave a level without a
// single row of its own.
TEST(MeterScaleTableTest, EveryTableFallsStrictlyFromTopToBottom)
{
    for (const ScaleDefinition& scale : Scales()) {
        for (int r = 1; r < kMeterRows; ++r)
            EXPECT_LT(scale.table[r], scale.table[r - 1]) << scale.name << " row " << r;
    }
}

// Checks both directions, row to level and level to row. As the levels fall strictly, an exact
// level can be found at one row only.
TEST(MeterScaleTableTest, EveryBreakpointLevelStandsAtItsRow)
{
    for (const ScaleDefinition& scale : Scales()) {
        for (const Breakpoint& b : scale.breakpoints) {
            EXPECT_EQ(scale.table[b.row], b.levelX100) << scale.name << " row " << b.row;
            EXPECT_EQ(GetPixelFromDBx100(int16_t(b.levelX100), scale.table, kMeterRows), b.row)
                << scale.name << " level " << b.levelX100;
        }
    }
}

// Fixed numbers written out by hand, so a mistake shared by Generate() and the breakpoint list
// would still show here.
TEST(MeterScaleTableTest, TellingRows)
{
    // EBU falls by a sixth of a dB per row from +13.
    EXPECT_EQ(EBU_TABLE[1], 1283);
    // 7600 / 6 is 1266.67 and rounds up to 1267, while row 3 is exactly 7500 / 6 = 1250.
    EXPECT_EQ(EBU_TABLE[2], 1267);
    EXPECT_EQ(EBU_TABLE[3], 1250);
    // AES falls by 2/3 dB per row down to -10 dB at row 15, reaches -72 dB at
    // row 155 and jumps to -100 dB at the last row.
    for (int r = 0; r <= 15; ++r)
        EXPECT_EQ(AES_TABLE[r], int(DivideRounded(-200LL * r, 3))) << r;
    EXPECT_EQ(AES_TABLE[155], -7200);
    EXPECT_EQ(AES_TABLE[156], -10000);
    // STDVU spends rows 0..77 on +3.5..-3 dB and its last ten rows on -20..-45.
    EXPECT_EQ(STDVU_TABLE[0], 350);
    EXPECT_EQ(STDVU_TABLE[77], -300);
    EXPECT_EQ(STDVU_TABLE[147], -2000);
    EXPECT_EQ(STDVU_TABLE[156], -4500);
}

// The table falls, so a key between two entries belongs to the upper one: 75 lies between 100 and
// 50 and gives row 0, -99 lies between -50 and -100 and gives row 3. Keys beyond either end are
// held to the first or last row.
TEST(BinarySearchTest, FindsTheRowOrTheLastRowAboveTheKey)
{
    const int16_t table[] = {100, 50, 0, -50, -100};
    const struct
    {
        int16_t key;
        int row;
    } cases[] = {{200, 0}, {100, 0}, {75, 0}, {50, 1}, {1, 1}, {0, 2}, {-99, 3}, {-100, 4}, {-300, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(BinarySearch(table, 5, c.key), c.row) << c.key;
    // An empty table also gives 0, so the result alone does not tell it from a hit on the top row.
    EXPECT_EQ(BinarySearch(table, 0, 0), 0);
    EXPECT_EQ(BinarySearch(table, 1, -500), 0);
}

struct NoSignalCase
{
    eScales scale;
    int row;
};

// The level -99 is taken relative to the scale's reference. On AES that is -9900, above the last
// entry of -10000, so the search stops at row 155. On EBU it is -99 + 18 = -81 dB, below the
// table's end at -13.25, so it lands on row 156.
TEST(MeterLutTablesTest, NoSignalLandsOnTheLastRowButOnAes)
{
    const NoSignalCase cases[] = {{SCALE_EBU, 156}, {SCALE_AES, 155},   {SCALE_DIN, 156},   {SCALE_BBC, 156},
                                  {SCALE_VU, 156},  {SCALE_EXTVU, 156}, {SCALE_NORDIC, 156}, {SCALE_AES_ALT, 155}};
    MeterLutTables tables;
    for (const NoSignalCase& c : cases) {
        tables.SetTable(c.scale);
        // Both arguments go in as levels in dB and come back as rows, so they have to be set
        // afresh for each scale.
        int16_t first = -99, second = -99;
        EXPECT_EQ(tables.GetMeterHeightPixels(&first, &second), 0);
        EXPECT_EQ(first, c.row) << c.scale;
        EXPECT_EQ(second, c.row) << c.scale;
    }
}

struct LevelRowCase
{
    eScales scale;
    // Whole dB, unlike the hundredths used in the tables.
    int16_t levelDbFs;
    int row;
};

// The row is looked up for (level - reference) * 100. DIN has reference -15, so -20 becomes -500
// and lands on row 62; EBU has -18, so -5 becomes +1300 and lands on row 0.
TEST(MeterLutTablesTest, LevelsRelativeToTheScaleReference)
{
    // The VU entry with level 327 gives 327 + 20 = 347, or 34700 in hundredths, which is more than
    // the 32767 an int16_t holds.
    const LevelRowCase cases[] = {
        {SCALE_EBU, -18, 77},   {SCALE_EBU, -5, 0},       {SCALE_EBU, -60, 156}, {SCALE_EBU, 0, 0},
        {SCALE_AES, 0, 0},      {SCALE_AES, -20, 44},     {SCALE_AES, 10, 0},    {SCALE_DIN, -15, 32},
        {SCALE_DIN, -20, 62},   {SCALE_VU, -20, 41},      {SCALE_VU, -17, 6},    {SCALE_EXTVU, -20, 32},
        {SCALE_EXTVU, -10, 9},  {SCALE_NORDIC, -18, 37},  {SCALE_NORDIC, -6, 2}, {SCALE_BBC, -18, 77},
        // Levels far outside the table (a 16-bit level difference times 100
        // would not fit) still land on the ends.
        {SCALE_VU, 327, 0},     {SCALE_VU, -327, 156},
    };
    MeterLutTables tables;
    for (const LevelRowCase& c : cases) {
        tables.SetTable(c.scale);
        int16_t level = c.levelDbFs, other = 0;
        tables.GetMeterHeightPixels(&level, &other);
        EXPECT_EQ(level, c.row) << "scale " << c.scale << " level " << c.levelDbFs;
    }
}

struct MarkExpectation
{
    eScales scale;
    int reference;
    // The texts are padded with spaces to a common width within a scale, and the comparison
    // includes that padding.
    std::vector<std::pair<int, const char*>> marks; // row, text
    bool ballistic;
};

TEST(MeterLutTablesTest, EveryScaleHasItsReferenceMarksAndBallistics)
{
    const MarkExpectation expectations[] = {
        {SCALE_EBU, -18, {{6, "+12"}, {29, " +8"}, {53, " +4"}, {77, "  0"}, {101, " -4"}, {125, " -8"}, {149, "-12"}}, true},
        {SCALE_AES, 0, {{0, "-00"}, {44, "-20"}, {74, "-30"}, {102, "-40"}, {141, "-60"}}, false},
        {SCALE_DIN, -15, {{3, " +5"}, {32, "  0"}, {62, " -5"}, {91, "-10"}, {121, "-30"}, {143, "-45"}}, true},
        {SCALE_BBC, -18, {{6, "7"}, {29, "6"}, {53, "5"}, {77, "4"}, {101, "3"}, {125, "2"}, {149, "1"}}, true},
        {SCALE_VU, -20, {{6, " +3"}, {41, "  0"}, {77, " -3"}, {118, "-10"}, {132, "-15"}, {147, "-20"}}, true},
        {SCALE_EXTVU, -20, {{9, "+10"}, {32, "  0"}, {62, "-10"}, {91, "-20"}, {115, "-30"}, {147, "-50"}}, true},
        {SCALE_NORDIC, -18,
         {{2, "+12"}, {19, " +6"}, {37, "  T"}, {54, " -6"}, {72, "-12"}, {90, "-18"}, {107, "-24"}, {125, "-30"},
          {143, "-36"}},
         true},
        {SCALE_AES_ALT, 0, {{0, "-00"}, {44, "-20"}, {74, "-30"}, {102, "-40"}, {141, "-60"}}, false},
    };
    MeterLutTables tables;
    for (const MarkExpectation& e : expectations) {
        EXPECT_EQ(tables.SetTable(e.scale), 0);
        EXPECT_EQ(tables.Reference(), e.reference) << e.scale;
        EXPECT_EQ(tables.IsBallasticPpmMeter(), e.ballistic) << e.scale;
        // Starts at a value no scale has, so a call that leaves the count alone fails the size
        // check.
        int16_t count = -1;
        const ScaleMark_t* marks = tables.GetScales(&count);
        ASSERT_NE(marks, nullptr);
        // Asserted rather than expected, because the loop below indexes both lists up to this
        // count.
        ASSERT_EQ(count, int(e.marks.size())) << e.scale;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(marks[i].Row, e.marks[i].first) << e.scale << " mark " << i;
            EXPECT_STREQ(marks[i].Text, e.marks[i].second) << e.scale << " mark " << i;
        }
    }
}

struct ZoneExpectation
{
    eScales scale;
    // Upper ends of the zones, from the lowest zone to the highest.
    int green, yellow, red; // hundredths of a dB relative to the reference
    // The rows where those levels stand on the scale's table. They shrink from green to red
    // because row 0 is at the top.
    int greenRow, yellowRow, redRow;
};

// Nordic's green bound has no breakpoint of its own: -1000 lies between {54, -600} and {72,
// -1200}, two thirds of the way down, which is row 66. The other bounds coincide with breakpoints.
TEST(MeterLutTablesTest, EveryScaleHasItsThreeColourZones)
{
    const ZoneExpectation expectations[] = {
        {SCALE_EBU, 0, 800, 1300, 77, 29, 0},      {SCALE_BBC, 0, 800, 1300, 77, 29, 0},
        {SCALE_AES, -3000, -2000, 0, 74, 44, 0},   {SCALE_DIN, -500, 0, 550, 62, 32, 0},
        {SCALE_NORDIC, -1000, 0, 1250, 66, 37, 0}, {SCALE_VU, -300, 0, 350, 77, 41, 0},
        {SCALE_EXTVU, -1000, 0, 1600, 62, 32, 0},
    };
    MeterLutTables tables;
    for (const ZoneExpectation& e : expectations) {
        tables.SetTable(e.scale);
        int16_t count = 0;
        const ColorBound_t* bounds = tables.GetColorBoundary(&count);
        ASSERT_EQ(count, 3) << e.scale;
        EXPECT_EQ(bounds[0].Level, e.green);
        EXPECT_EQ(bounds[1].Level, e.yellow);
        EXPECT_EQ(bounds[2].Level, e.red);
        EXPECT_EQ(bounds[0].Row, e.greenRow) << e.scale;
        EXPECT_EQ(bounds[1].Row, e.yellowRow) << e.scale;
        EXPECT_EQ(bounds[2].Row, e.redRow) << e.scale;
        EXPECT_EQ(bounds[0].Colour, QColor(0, 255, 0));
        EXPECT_EQ(bounds[1].Colour, QColor(255, 221, 51));
        EXPECT_EQ(bounds[2].Colour, QColor(255, 0, 0));
    }
}

// BBC and EBU share rows but not texts, so one object is switched there and back to show that
// neither scale's texts remain after the change.
TEST(MeterLutTablesTest, BbcKeepsTheEbuRowsWithItsOwnTextsUntilEbuComesBack)
{
    MeterLutTables tables;
    tables.SetTable(SCALE_EBU);
    tables.SetTable(SCALE_BBC);
    int16_t count = 0;
    const ScaleMark_t* marks = tables.GetScales(&count);
    ASSERT_EQ(count, 7);
    EXPECT_EQ(marks[0].Row, 6);
    EXPECT_STREQ(marks[0].Text, "7");
    EXPECT_STREQ(marks[6].Text, "1");
    tables.SetTable(SCALE_EBU);
    // Fetched again after the switch instead of relying on the earlier pointer.
    marks = tables.GetScales(&count);
    EXPECT_STREQ(marks[0].Text, "+12");
    EXPECT_STREQ(marks[6].Text, "-12");
}

TEST(MeterLutTablesTest, AScaleNumberWithoutATableUsesAesRowsAndKeepsTheRest)
{
    MeterLutTables tables;
    // Selecting EBU first gives the object a reference and colour bounds that the unknown number
    // can then leave in place.
    tables.SetTable(SCALE_EBU);
    EXPECT_EQ(tables.SetTable(eScales(9)), 0);
    EXPECT_EQ(tables.Table(), AES_TABLE);
    EXPECT_EQ(tables.Reference(), -18);
    // An arbitrary value that must survive: with no marks to give, the call returns null and does
    // not write the count, so a caller has to test the pointer first.
    int16_t count = 42;
    EXPECT_EQ(tables.GetScales(&count), nullptr);
    EXPECT_EQ(count, 42);
    EXPECT_FALSE(tables.IsBallasticPpmMeter());
    int16_t bounds = 0;
    EXPECT_EQ(tables.GetColorBoundary(&bounds)[1].Row, 29); // the EBU yellow top stays
    int16_t level = -38, other = 0; // -20 dB relative to -18 on the AES table
    tables.GetMeterHeightPixels(&level, &other);
    EXPECT_EQ(level, 44);
}

TEST(MeterLutTablesTest, MovingTheYellowAndRedBoundsOnEbu)
{
    MeterLutTables tables;
    tables.SetTable(SCALE_EBU);
    // The bound is passed in whole dB and stored in hundredths. The returned row is where +6 dB
    // stands: halfway between {29, 800} and {53, 400}, so row 41.
    EXPECT_EQ(tables.ChangeColorBouandary(6, 0, SCALE_EBU), 41);
    int16_t count = 0;
    const ColorBound_t* bounds = tables.GetColorBoundary(&count);
    EXPECT_EQ(bounds[0].Row, 77);
    EXPECT_EQ(bounds[0].Colour, QColor(0, 255, 0));
    EXPECT_EQ(bounds[1].Row, 41);
    EXPECT_EQ(bounds[1].Level, 600);
    EXPECT_EQ(bounds[1].Colour, QColor(255, 221, 51));
}

// Three additions are enough to pass the limit of five, so a newly built object already holds
// bounds of its own.
TEST(MeterLutTablesDeathTest, ASixthColourBoundStopsTheProgram)
{
    // In this style the child process starts the test program anew instead of carrying on from a
    // fork. The flag must be set before EXPECT_DEATH.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            MeterLutTables tables;
            tables.SetColorBouandary(0, 0, Qt::red);
            tables.SetColorBouandary(0, 0, Qt::red);
            tables.SetColorBouandary(0, 0, Qt::red);
        },
        "NumColorBounds <= 5");
}

// The entries stand in the order of the enumeration, because the position in the list is used as
// the type's number in all three lookups.
TEST(SpeakerTypeTest, NamesAndRoutesOfEveryType)
{
    const struct
    {
        const char* name;
        int route;
    } types[] = {{"None", 8},          {"Left", 0},           {"Right", 1},          {"Center", 2},
                 {"LowFrequencyEffects", 2}, {"LeftSurround", 0}, {"RightSurround", 1}, {"BackSurroundLeft", 0},
                 {"BackSurroundRight", 1}, {"MonoSurround", 2},  {"LeftRearSurround", 0}, {"RightRearSurround", 1},
                 {"LeftTopRear", 0},   {"RightTopRear", 1},   {"LeftHeadPhone", 0},  {"RightHeadPhone", 1},
                 {"LeftTopFront", 0},  {"RightTopFront", 1},  {"LeftTopMiddle", 0},  {"RightTopMiddle", 1}};
    for (int t = 0; t < 20; ++t) {
        EXPECT_STREQ(GetSpeakerNameFromSpeakerType(AudioSpeakerType_e(t)), types[t].name);
        EXPECT_EQ(GetSpeakerIndexFromJsonName(types[t].name), t);
        EXPECT_EQ(GetFpChannelRoute(AudioSpeakerType_e(t)), types[t].route) << t;
    }
    // Route 9 marks a value that is no speaker type, distinct from 8, the route of "None".
    EXPECT_EQ(GetFpChannelRoute(AST_SPEAKER_MAX), 9);
    EXPECT_EQ(GetFpChannelRoute(AST_SPEAKER_INVALID), 9);
}

TEST(SpeakerTypeTest, OutOfRangeLookupsPrintAndNeverGiveANameToFormat)
{
    // Starts non-null, so the null checks below prove that the lookup returned null and not that
    // the lambda left the variable alone.
    const char* name = "x";
    EXPECT_EQ(StdoutOf([&] { name = GetSpeakerNameFromSpeakerType(AST_SPEAKER_MAX); }),
              "ZEV_ERROR : Index 20 or in GetSpeakerNameFromSpeakerType.\n");
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(StdoutOf([&] { name = GetSpeakerNameFromSpeakerType(AudioSpeakerType_e(-1)); }),
              "ZEV_ERROR : Index -1 or in GetSpeakerNameFromSpeakerType.\n");
    EXPECT_EQ(name, nullptr);
    AudioSpeakerType_e type = AST_NONE;
    // The match is case-sensitive: "Left" is a valid name, "left" is not.
    EXPECT_EQ(StdoutOf([&] { type = GetSpeakerIndexFromJsonName("left"); }),
              "ZEV_ERROR : left is not a valid Audio Speaker type.\n");
    EXPECT_EQ(type, AST_SPEAKER_INVALID);
    EXPECT_EQ(GetSpeakerIndexFromJsonName(nullptr), AST_SPEAKER_INVALID);
}

// The cycle covers types 1 to 9. Stepping forward from MonoSurround or from RightTopMiddle gives
// Left, while stepping back from RightTopMiddle just goes to the type before it.
TEST(SpeakerTypeTest, RotaryRouteChoiceCyclesLeftToMonoSurround)
{
    for (int t = 1; t <= 8; ++t)
        EXPECT_EQ(GetNextSpeakerType(AudioSpeakerType_e(t)), t + 1);
    EXPECT_EQ(GetNextSpeakerType(AST_SPEAKER_MS), AST_SPEAKER_LEFT);
    EXPECT_EQ(GetNextSpeakerType(AST_SPEAKER_RTM), AST_SPEAKER_LEFT);
    EXPECT_EQ(GetPrevSpeakerType(AST_SPEAKER_LEFT), AST_SPEAKER_MS);
    EXPECT_EQ(GetPrevSpeakerType(AST_SPEAKER_RIGHT), AST_SPEAKER_LEFT);
    EXPECT_EQ(GetPrevSpeakerType(AST_SPEAKER_RTM), AST_SPEAKER_LTM);
    // The two directions treat "None" differently: stepping back enters the cycle at its end,
    // while stepping forward, checked below, prints an error and yields the invalid type.
    EXPECT_EQ(GetPrevSpeakerType(AST_NONE), AST_SPEAKER_MS);
    AudioSpeakerType_e type = AST_NONE;
    EXPECT_EQ(StdoutOf([&] { type = GetNextSpeakerType(AST_NONE); }),
              "ZEV_ERROR : Index 0 or in GetSpeakerNameFromSpeakerType.\n");
    EXPECT_EQ(type, AST_SPEAKER_INVALID);
    EXPECT_EQ(StdoutOf([&] { type = GetPrevSpeakerType(AST_SPEAKER_MAX); }),
              "ZEV_ERROR : Index 20 or in GetSpeakerNameFromSpeakerType.\n");
    EXPECT_EQ(type, AST_SPEAKER_INVALID);
}

TEST(SpeakerTypeTest, DolbyShortNames)
{
    const struct
    {
        const char* shortName;
        const char* name;
    } cases[] = {{"L", "Left"},           {"R", "Right"},          {"C", "Center"},
                 {"LFE", "LowFrequencyEffects"}, {"Ls", "LeftSurround"}, {"Rs", "RightSurround"},
                 {"Lrs", "LeftRearSurround"}, {"Rrs", "RightRearSurround"}, {"Ltf", "LeftTopFront"},
                 {"Rtf", "RightTopFront"}, {"Ltm", "LeftTopMiddle"}, {"Rtm", "RightTopMiddle"},
                 {"Ltr", "LeftTopRear"},  {"Rtr", "RightTopRear"}, {"Lh", "LeftHeadPhone"},
                 {"Rh", "RightHeadPhone"}, {"", "None"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetJsonSpeakerNameFromDolbySpeakerName(c.shortName), c.name) << c.shortName;
    // Begins as null, so the "None" compared below has to come from the call. An unknown short
    // name thus still yields a usable string, and the printed line reports the failure.
    const char* name = nullptr;
    EXPECT_EQ(StdoutOf([&] { name = GetJsonSpeakerNameFromDolbySpeakerName("Lfw"); }),
              "ZEV_ERROR : Index Lfw in GetJsonSpeakerNameFromDolbySpeakerName.\n");
    EXPECT_STREQ(name, "None");
}

// FP_PRINT_SCALE_TABLES=1: print the generated tables and stop.
const bool gPrinted = [] {
    // Runs while the program's globals are initialized, before main() starts any test. Any value
    // other than exactly "1" lets the tests run as usual.
    const char* flag = std::getenv("FP_PRINT_SCALE_TABLES");
    if (flag == nullptr || std::strcmp(flag, "1") != 0)
        return false;
    for (const ScaleDefinition& scale : Scales()) {
        const std::vector<int> t = Generate(scale.breakpoints);
        std::printf("const int16_t %s_TABLE[kMeterRows] = {\n", scale.name);
        // Twelve values to a line: 157 rows make thirteen full lines and a last one with a single
        // value, which is why the inner loop also checks the table's end.
        for (int i = 0; i < kMeterRows; i += 12) {
            std::printf("   ");
            for (int j = i; j < i + 12 && j < kMeterRows; ++j)
                std::printf(" %d,", t[j]);
            std::printf("\n");
        }
        std::printf("};\n\n");
    }
    // Ends the process here, which also flushes the printed tables, so the test runner's output
    // does not mix with them.
    std::exit(0);
}();

} // namespace
