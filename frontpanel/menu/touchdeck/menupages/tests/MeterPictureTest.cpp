// The menu's bar picture on the loudness scale: the level lookup, the
// layout, the row colours and, painting successively into one image as a
// widget that keeps its pixels does, only the rows that changed.

#include "menupages/MeterPictureLoudness.h"

#include "LoudnessTestSupport.h"
#include "PixelProbe.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using touchdeck::MeterPictureHeader;
using touchdeck::MeterPictureLoudness;

using loudtest::kBlue;
using loudtest::kGreen;
using loudtest::kOrange;

// The loudness picture's table: 208 rows over 55 LU from -36 LU, entry
// i = -3600 + 5500 i / 208 (integer division).
int Entry(int i)
{
    return -3600 + 5500 * i / 208;
}

TEST(MeterPicture, LoudnessScaleGeometry)
{
    MeterPictureLoudness picture;
    EXPECT_EQ(picture.ScaleHeight(), 207);
    EXPECT_EQ(picture.EntryCount(), 208);
    for (int i : {0, 1, 100, 207})
        EXPECT_EQ(picture.LevelTable()[i], Entry(i)) << i;
    EXPECT_EQ(picture.LevelTable()[208], 9900);
    EXPECT_EQ(picture.LevelTable()[240], 9900);
    EXPECT_GT(picture.BarWidth(), 2);
    EXPECT_LE(picture.BarWidth(), 30);
    // Ticks, the bar and both label columns stay inside the 92 pixels, the
    // reference column left of the bar and the scale column right of it.
    const auto& bar = picture.Movement(0);
    EXPECT_EQ(bar.Right() - bar.Left() + 1, picture.BarWidth());
    EXPECT_LT(picture.RefLabelX(), picture.TickStartX());
    EXPECT_LE(picture.TickStartX(), bar.Left());
    EXPECT_LE(bar.Right(), picture.TickEndX());
    EXPECT_LT(picture.TickEndX(), picture.ScaleLabelX());
    EXPECT_LT(picture.ScaleLabelX(), 92);
    EXPECT_EQ(bar.Top(), 10);
    EXPECT_EQ(bar.Bottom(), 217);
}

TEST(MeterPicture, LevelToRow)
{
    MeterPictureLoudness picture;
    const struct { int level; int row; } rows[] = {
        {-9900, 0}, {Entry(1) - 1, 0}, {Entry(1), 1}, {Entry(100), 100}, {Entry(100) + 1, 100},
        {Entry(101) - 1, 100}, {Entry(207), 207}, {Entry(207) + 500, 207}, {9900, 207}, {32767, 207},
        {-2400, 45}, // -24 LU lies between entries 45 (-2411) and 46 (-2384)
    };
    for (const auto& r : rows)
        EXPECT_EQ(picture.LevelToRow(static_cast<int16_t>(r.level)), r.row) << r.level;
}

TEST(MeterPicture, LabelRowsCountFromTheTopOfTheScale)
{
    MeterPictureLoudness picture;
    ASSERT_EQ(picture.ScaleLabelCount(), 10);
    EXPECT_STREQ(picture.ScaleLabel(0).text, "-36");
    EXPECT_EQ(picture.ScaleLabel(0).row, 207); // bottom row
    EXPECT_STREQ(picture.ScaleLabel(6).text, "Ref");
    EXPECT_EQ(picture.ScaleLabel(6).row, 207 - picture.LevelToRow(0));
    ASSERT_EQ(picture.RefLabelCount(), 1);
    EXPECT_STREQ(picture.RefLabel(0).text, "-24");
    picture.ClearRefLabels();
    picture.AddRefLabel(0, "-1234");
    picture.AddRefLabel(0, "-9");
    EXPECT_STREQ(picture.RefLabel(0).text, "-12");
    EXPECT_STREQ(picture.RefLabel(1).text, "-9");
    for (int i = 0; i < 20; ++i)
        picture.AddScaleLabel(0, "x");
    EXPECT_EQ(picture.ScaleLabelCount(), 16);
}

TEST(MeterPicture, RowColoursFollowTheBoundaries)
{
    MeterPictureLoudness picture;
    const int minus1 = picture.LevelToRow(-100);
    const int plus1 = picture.LevelToRow(100);
    EXPECT_EQ(picture.RowColour(0), QColor(Qt::black));
    EXPECT_EQ(picture.RowColour(1), kBlue); // boundary 0 starts at row 1 whatever its level
    EXPECT_EQ(picture.RowColour(minus1 - 1), kBlue);
    EXPECT_EQ(picture.RowColour(minus1), kGreen);
    EXPECT_EQ(picture.RowColour(plus1 - 1), kGreen);
    EXPECT_EQ(picture.RowColour(plus1), kOrange);
    EXPECT_EQ(picture.RowColour(207), kOrange);

    picture.ClearBoundaries();
    picture.UpdateColours();
    EXPECT_EQ(picture.RowColour(1), QColor(Qt::white));
    EXPECT_EQ(picture.RowColour(207), QColor(Qt::white));
    picture.AddBoundary(3000, kGreen);
    picture.UpdateColours();
    EXPECT_EQ(picture.RowColour(1), kGreen);
    EXPECT_EQ(picture.RowColour(207), kGreen);
    for (int i = 0; i < 8; ++i)
        picture.AddBoundary(0, Qt::red);
    EXPECT_EQ(picture.BoundaryCount(), 5);
}

// Paints into one image that keeps its pixels, as the host widget does.
class PictureCanvas : public ::testing::Test
{
protected:
    void SetLevel(int level, int peak = -9900)
    {
        const int16_t l = static_cast<int16_t>(level), p = static_cast<int16_t>(peak);
        mPicture.SetLevels(&p, &l, 1);
    }
    void Paint(bool full = false)
    {
        QPainter painter(&mImage);
        if (full)
            mPicture.PaintFull(painter);
        mPicture.Paint(painter);
    }
    // The bar's middle column, rows counted from the bottom row 0.
    QColor Row(int row) const
    {
        const auto& bar = mPicture.Movement(0);
        return fptest::PixelAt(mImage, (bar.Left() + bar.Right()) / 2, bar.Bottom() - row);
    }
    // The highest lit row (the gray tick lines cross the bar).
    int Top() const
    {
        for (int r = 207; r > 0; --r)
            if (Row(r) != QColor(Qt::black) && Row(r) != QColor(Qt::gray))
                return r;
        return 0;
    }

    MeterPictureLoudness mPicture;
    QImage mImage{92, 220, QImage::Format_ARGB32};
};

TEST_F(PictureCanvas, SuccessivePaintsDrawOnlyTheChange)
{
    mImage.fill(Qt::magenta);
    Paint(true);
    EXPECT_EQ(fptest::CountColour(mImage, mImage.rect(), Qt::magenta), 0) << "the full paint covers the picture";
    EXPECT_EQ(Top(), 0) << "empty after the full paint";

    SetLevel(0); // the reference
    Paint();
    const int ref = mPicture.LevelToRow(0);
    EXPECT_EQ(Top(), ref);
    EXPECT_EQ(Row(1), kBlue);
    EXPECT_EQ(Row(ref), kGreen);

    // A mark left by someone else above the bar survives a paint that has
    // nothing to change: nothing is redrawn.
    const auto& bar = mPicture.Movement(0);
    mImage.setPixel(bar.Left(), bar.Bottom() - 150, qRgb(1, 2, 3));
    Paint();
    EXPECT_EQ(fptest::PixelAt(mImage, bar.Left(), bar.Bottom() - 150), QColor(1, 2, 3));

    // A rise repaints only from the old top: the mark below stays.
    mImage.setPixel(bar.Left(), bar.Bottom() - 10, qRgb(1, 2, 3));
    SetLevel(1200);
    Paint();
    EXPECT_EQ(Top(), mPicture.LevelToRow(1200));
    EXPECT_EQ(Row(mPicture.LevelToRow(1200)), kOrange);
    EXPECT_EQ(fptest::PixelAt(mImage, bar.Left(), bar.Bottom() - 10), QColor(1, 2, 3));

    // A fall erases the new level's own row too: one row lower than a rise.
    SetLevel(0);
    Paint();
    EXPECT_EQ(Top(), ref - 1);
    // A rise to the same level from there repaints that row.
    SetLevel(Entry(ref + 5));
    Paint();
    EXPECT_EQ(Top(), ref + 5);

    // Below the table: nothing at all.
    SetLevel(-9900);
    Paint();
    EXPECT_EQ(Top(), 0);
}

TEST_F(PictureCanvas, PeakMarkerTakesTwoRowsAndGoesAway)
{
    Paint(true);
    const int peak = mPicture.LevelToRow(600);
    SetLevel(-1800, 600);
    Paint();
    const int level = mPicture.LevelToRow(-1800);
    EXPECT_EQ(mPicture.RowColour(peak), kOrange);
    EXPECT_EQ(Row(peak), mPicture.RowColour(peak));
    EXPECT_EQ(Row(peak - 1), mPicture.RowColour(peak));
    EXPECT_EQ(Row(peak + 1), QColor(Qt::black));
    EXPECT_EQ(Row(peak - 2), QColor(Qt::black));
    EXPECT_EQ(Row(level), kBlue);
    EXPECT_EQ(Row(level + 1), QColor(Qt::black));
    // The peak moves down: its old rows are erased.
    SetLevel(-1800, -600);
    Paint();
    EXPECT_EQ(Row(peak), QColor(Qt::black));
    EXPECT_EQ(Row(peak - 1), QColor(Qt::black));
    EXPECT_NE(Row(mPicture.LevelToRow(-600)), QColor(Qt::black));
    // A peak on row 0 or 1 draws no marker.
    Paint(true);
    SetLevel(-9900, Entry(1));
    Paint();
    EXPECT_EQ(Row(1), QColor(Qt::black));
}

// A picture too narrow for its bars is laid out anyway, with a console line.
class NarrowPicture : public touchdeck::MeterPictureBase
{
public:
    explicit NarrowPicture(const MeterPictureHeader& header) { Init(header); }

protected:
    void FillLevelTable(int16_t* table, int count) override
    {
        for (int i = 0; i < count; ++i)
            table[i] = static_cast<int16_t>(i * 10);
    }
    void AddScaleLabels() override {}
    void AddColourBoundaries() override {}
};

TEST(MeterPicture, BarsThatDoNotFitAreReportedAndWideOnesCapped)
{
    testing::internal::CaptureStdout();
    NarrowPicture narrow({40, 100, 5, 5, 4, 2, 1});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("METER_ERR : Meters do not fit the picture!!"), std::string::npos) << out;
    EXPECT_LE(narrow.BarWidth(), 2);
    NarrowPicture wide({300, 100, 5, 5, 4, 1, 0});
    EXPECT_EQ(wide.BarWidth(), 30);
    EXPECT_EQ(wide.Movement(0).Right() - wide.Movement(0).Left() + 1, 30);
    // No boundaries: every row white.
    EXPECT_EQ(wide.RowColour(1), QColor(Qt::white));
    EXPECT_EQ(wide.RowColour(90), QColor(Qt::white));
}

} // namespace
