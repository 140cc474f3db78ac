// The meter drawing classes on a bare image: bar zones, peak marker, phase
// strip, selection frame and the header marks.

#include "meters/CompositeMeter.h"
#include "meters/MeterBar.h"
#include "meters/MeterHeaderLayout.h"
#include "meters/PeakIndicator.h"
#include "meters/PhaseIndicator.h"
#include "meters/SpeakerType.h"

#include "PixelProbe.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace fptest;

namespace {

const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 221, 51);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
// The y just below a bar: the lowest row it fills is kBottom - 1. The 40 canvas rows from here
// down leave room for the phase strip and the lower edge of the selection frame.
constexpr int kBottom = 200;
constexpr int kX = 10;
// Well inside the filled width, which runs from x = 12 to 29, so a probe up this column stays
// clear of the bar's side edges.
constexpr int kProbe = kX + 10;

QImage Canvas()
{
    QImage image(100, 240, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

// Rows count downwards from 0 at the top, so the second argument is a zone's top row and the zone
// reaches down to the top row of the one before it. With muRows at 157, green is 157 - 77 = 80
// rows high, yellow 77 - 29 = 48 and red 29. A template, because both MeterBar and PeakIndicator
// take the same zones.
template <class T>
void AddZones(T& drawing)
{
    drawing.ColorBoundaryAdd(0, 77, kGreen);
    drawing.ColorBoundaryAdd(800, 29, kYellow);
    drawing.ColorBoundaryAdd(1300, 0, kRed);
}

// The bar rises to levelRow, so a smaller value gives a taller bar. The filled height follows
// muRows and not miHeight: at row 0 the test below finds 157 filled rows although miHeight is 151.
QImage DrawBar(float levelRow)
{
    MeterBar bar;
    bar.miX = kX, bar.miY = kBottom, bar.miWidth = 20, bar.miHeight = 151;
    bar.muRows = 157;
    AddZones(bar);
    bar.mfLevelRow = levelRow;
    QImage image = Canvas();
    QPainter painter(&image);
    bar.Draw(painter);
    return image;
}

TEST(MeterDrawTest, BarFillsTheZonesTheLevelReaches)
{
    QImage image = DrawBar(50.0f);
    // Level row 50 leaves 157 - 50 = 107 rows to fill: all 80 green ones, then 77 - 50 = 27 yellow
    // ones, so the 108th row up is still black.
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 1, -1, kGreen), 80);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 81, -1, kYellow), 27);
    EXPECT_TRUE(IsColour(image, kProbe, kBottom - 108, kBlack));
    // Horizontally from x + 2 to x + width.
    EXPECT_EQ(RowRun(image, kBottom - 1, kX + 2, +1, kGreen), 18);
    EXPECT_TRUE(IsColour(image, kX + 1, kBottom - 1, kBlack));

    // Row 156 leaves 157 - 156 = 1 row, the shortest bar that still shows.
    image = DrawBar(156.0f);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 1, -1, kGreen), 1);

    // Row 0 is the full bar, with each zone at its whole height: 80 + 48 + 29 = 157.
    image = DrawBar(0.0f);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 1, -1, kGreen), 80);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 81, -1, kYellow), 48);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 129, -1, kRed), 29);
}

TEST(MeterDrawTest, ABarWithoutZonesDrawsNothing)
{
    MeterBar bar;
    bar.miX = kX, bar.miY = kBottom, bar.miWidth = 20;
    // Row 0 asks for the tallest bar, yet all 100 x 240 pixels have to stay black.
    bar.mfLevelRow = 0.0f;
    QImage image = Canvas();
    QPainter painter(&image);
    bar.Draw(painter);
    painter.end();
    EXPECT_EQ(CountColour(image, image.rect(), kBlack), image.width() * image.height());
}

// Same position, row count and zones as DrawBar, so marker and bar positions can be compared
// directly; zones = false leaves the marker without any colour to take.
QImage DrawPeak(float levelRow, bool zones = true)
{
    PeakIndicator peak;
    peak.miX = kX, peak.miY = kBottom, peak.miWidth = 20;
    peak.muRows = 157;
    if (zones)
        AddZones(peak);
    peak.mfLevelRow = levelRow;
    QImage image = Canvas();
    QPainter painter(&image);
    peak.Draw(painter);
    return image;
}

TEST(MeterDrawTest, PeakMarkerHangsFromTheLevelInItsZoneColour)
{
    // Row 50 lies in the yellow zone (rows 77 to 29): 107 rows above the bottom.
    QImage image = DrawPeak(50.0f);
    // The marker's top edge is at y = 200 - 107 = 93, the row where a bar at the same level ends,
    // and it covers that row and the two below it.
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 107, +1, kYellow), 3);
    EXPECT_TRUE(IsColour(image, kProbe, kBottom - 108, kBlack));
    EXPECT_EQ(RowRun(image, kBottom - 107, kX + 2, +1, kYellow), 18);
    // At the top: the top of the last zone, red.
    image = DrawPeak(0.0f);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 157, +1, kRed), 3);
    // Row 100 lies below green's top row, 77, so the marker is green and starts 157 - 100 = 57
    // rows above the bottom.
    image = DrawPeak(100.0f);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 57, +1, kGreen), 3);
    image = DrawPeak(0.0f, false);
    EXPECT_EQ(CountColour(image, image.rect(), kBlack), image.width() * image.height());
}

TEST(MeterDrawTest, PhaseStripColourAndWidth)
{
    PhaseIndicator strip;
    strip.miX = kX, strip.miY = kBottom, strip.miWidth = 20, strip.miExtraWidth = 5;
    // One image serves all three draws. Each painter has its own scope so that it has ended before
    // the pixels are read and before the next one opens, as Qt allows only one active painter on a
    // device.
    QImage image = Canvas();
    {
        QPainter painter(&image);
        strip.Draw(painter); // not shown: nothing
    }
    EXPECT_TRUE(IsColour(image, kProbe, kBottom + 12, kBlack));
    strip.mbShown = true;
    {
        QPainter painter(&image);
        strip.Draw(painter);
    }
    EXPECT_TRUE(IsColour(image, kProbe, kBottom + 12, QColor(85, 107, 63)));
    // The strip starts at x + 2 like the bar, and miExtraWidth lengthens it to the right: 18 + 5 =
    // 23 pixels.
    EXPECT_EQ(RowRun(image, kBottom + 12, kX + 2, +1, QColor(85, 107, 63)), 23);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom + 10, +1, QColor(85, 107, 63)), 8);
    // Drawn over the earlier strip without clearing the image, so the red has to cover the old
    // colour completely.
    strip.mbInPhase = false;
    {
        QPainter painter(&image);
        strip.Draw(painter);
    }
    EXPECT_TRUE(IsColour(image, kProbe, kBottom + 12, kRed));
}

TEST(MeterDrawTest, SelectionFrameInWhiteOrBlue)
{
    MeterBar bar;
    bar.miX = kX, bar.miY = kBottom, bar.miWidth = 20, bar.miHeight = 151;
    bar.mfSelectionLineWidth = 1.0f;
    QImage image = Canvas();
    {
        QPainter painter(&image);
        bar.DrawMeterSelection(painter);
    }
    // The frame lies just outside a full bar. Its sides are at x = 11 and 30, around a fill from
    // 12 to 29, and its top is at y = 200 - 151 - 7 = 42, one row above the 157th filled row at y
    // = 43.
    EXPECT_TRUE(IsColour(image, kX + 1, 100, Qt::white));
    EXPECT_TRUE(IsColour(image, kX + 20, 100, Qt::white));
    EXPECT_TRUE(IsColour(image, kX + 10, kBottom + 2, Qt::white));
    EXPECT_TRUE(IsColour(image, kX + 10, kBottom - 151 - 7, Qt::white));
    bar.SetSelectionBlue(true);
    {
        QPainter painter(&image);
        bar.DrawMeterSelection(painter);
    }
    EXPECT_TRUE(IsColour(image, kX + 1, 100, Qt::blue));
}

// The meter's header alone, laid out for a 30-pixel column whose bar's
// middle is at x = 40, drawn on black.
QImage DrawHeader(CompositeMeter& meter)
{
    QImage image(80, 80, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // The layout reads the meter's text and mark kind, so the channel number, state and route must
    // be set before this call. SetHeader has to come before the drawing, and the place it stores
    // stays in the meter, where the callers read it back through HeaderPlace().
    const MeterHeaderLayout layout({{meter.HeaderText(), meter.MarkKind(), 40, false}}, 30, &image);
    meter.SetHeader(layout.Font(), layout.Places().front());
    QPainter painter(&image);
    meter.DrawChannelRouteInfo(painter);
    return image;
}

// Each detection state and route shows its mark in its colour in the
// header cell (24 x 21 from x = 28, y = 34), the channel number on it in
// black; the second meter of a Dolby pair only its number.
TEST(MeterDrawTest, HeaderMarksByDolbyStateAndRoute)
{
    const QImage plainCanvas(80, 80, QImage::Format_ARGB32);
    const QColor sky(68, 204, 255);
    const QColor yellow(255, 255, 0);
    struct Case
    {
        const char* name;
        int state;
        int route;
        bool second;
        QPoint filled;     // a point of the mark
        QPoint background; // a point of the cell outside it
        QColor colour;
    };
    // The points tell the shapes apart: an arrow reaches the cell's edge at mid height but leaves
    // the corner empty, while the centre mark fills the top corners and not the bottom ones. The
    // square and the pair mark are checked against x = 27, one pixel left of the cell. In the
    // fifth row the Dolby state wins over the route, which alone would give a sky-blue left arrow.
    const Case cases[] = {
        {"right arrow", 0, FP_ROUTE_RIGHT, false, {50, 44}, {50, 35}, sky},
        {"left arrow", 0, FP_ROUTE_LEFT, false, {29, 44}, {29, 35}, sky},
        {"centre route", 0, FP_ROUTE_CENTRE_RED, false, {29, 35}, {29, 53}, kRed},
        {"other route: square", 0, FP_ROUTE_CENTRE, false, {29, 53}, {27, 44}, sky},
        {"Dolby alone: centre mark", DOLBY_STATE_CENTRE_RED, FP_ROUTE_LEFT, false, {50, 35}, {50, 53}, kRed},
        {"Dolby pair", DOLBY_STATE_PAIR, FP_ROUTE_LEFT, false, {50, 35}, {27, 44}, yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompositeMeter meter;
        meter.miChannelNumber = 3;
        meter.miDolbyState = c.state;
        meter.miRoute = c.route;
        meter.mbSecondOfPair = c.second;
        // Set in every case, but only the pair row is expected in yellow; the route marks keep
        // their own colours.
        meter.msDolbyIconColour = QStringLiteral("YellowAmp");
        const QImage image = DrawHeader(meter);
        EXPECT_TRUE(IsColour(image, c.filled.x(), c.filled.y(), c.colour))
            << Describe(image, c.filled.x(), c.filled.y()).toStdString();
        EXPECT_TRUE(IsColour(image, c.background.x(), c.background.y(), kBlack))
            << Describe(image, c.background.x(), c.background.y()).toStdString();
        const QRect ink = meter.HeaderPlace().ink.toAlignedRect();
        EXPECT_GT(CountColour(image, ink, kBlack, 60), 0) << "the number in black on its mark";
    }

    // A pair laid out together: the first meter draws the box over both
    // cells with a white half in each; the second only its number, in black
    // on its half.
    CompositeMeter first;
    CompositeMeter second;
    first.miChannelNumber = 3;
    second.miChannelNumber = 4;
    first.miDolbyState = second.miDolbyState = DOLBY_STATE_PAIR;
    second.mbSecondOfPair = true;
    // The middles are one column width apart, 70 - 40 = 30, so the cells are neighbours, x = 28 to
    // 51 and 58 to 81. The texts have to match the channel numbers set above.
    const MeterHeaderLayout pair({{QStringLiteral("3"), first.MarkKind(), 40, false},
                                  {QStringLiteral("4"), second.MarkKind(), 70, false}},
                                 30, &plainCanvas);
    ASSERT_TRUE(pair.Fits());
    first.SetHeader(pair.Font(), pair.Places()[0]);
    second.SetHeader(pair.Font(), pair.Places()[1]);
    // Wider than the canvas in DrawHeader, because the second cell reaches x = 81.
    QImage image(100, 80, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        second.DrawChannelRouteInfo(painter);
    }
    // The second meter's number is black on black here, so any other pixel would be a mark it drew
    // itself.
    EXPECT_EQ(CountColour(image, image.rect(), kBlack, 0), 100 * 80) << "no mark of its own";
    {
        QPainter painter(&image);
        // The first meter must draw before the second, or its white half would cover the second
        // one's number.
        first.DrawChannelRouteInfo(painter);
        second.DrawChannelRouteInfo(painter);
    }
    EXPECT_TRUE(IsColour(image, 81, 35, kRed)) << Describe(image, 81, 35).toStdString(); // the box's far corner
    EXPECT_TRUE(IsColour(image, 31, 44, Qt::white)) << Describe(image, 31, 44).toStdString();
    EXPECT_TRUE(IsColour(image, 80, 44, Qt::white)) << Describe(image, 80, 44).toStdString();
    EXPECT_GT(CountColour(image, second.HeaderPlace().ink.toAlignedRect(), kBlack, 60), 0);

    // Without a mark (no channel route): the number in white on black.
    CompositeMeter none;
    none.miChannelNumber = 7;
    none.miDolbyState = DOLBY_STATE_NONE;
    const QImage plain = DrawHeader(none);
    EXPECT_GT(CountColour(plain, none.HeaderPlace().ink.toAlignedRect(), Qt::white, 60), 0);
    // This is the corner that the red centre mark fills in the table above.
    EXPECT_TRUE(IsColour(plain, 29, 35, kBlack));
}

} // namespace
