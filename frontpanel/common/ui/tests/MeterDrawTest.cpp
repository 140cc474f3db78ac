// The meter drawing classes on a bare image: bar zones, peak marker, phase
// strip, selection frame, header marks and the vertical cluster-name boxes.

#include "meters/CompositeMeter.h"
#include "meters/MeterBar.h"
#include "meters/PeakIndicator.h"
#include "meters/PhaseIndicator.h"
#include "meters/SpeakerType.h"
#include "meters/Text.h"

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
constexpr int kBottom = 200;
constexpr int kX = 10;
constexpr int kProbe = kX + 10;

QImage Canvas()
{
    QImage image(100, 240, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

template <class T>
void AddZones(T& drawing)
{
    drawing.ColorBoundaryAdd(0, 77, kGreen);
    drawing.ColorBoundaryAdd(800, 29, kYellow);
    drawing.ColorBoundaryAdd(1300, 0, kRed);
}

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
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 1, -1, kGreen), 80);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 81, -1, kYellow), 27);
    EXPECT_TRUE(IsColour(image, kProbe, kBottom - 108, kBlack));
    // Horizontally from x + 2 to x + width.
    EXPECT_EQ(RowRun(image, kBottom - 1, kX + 2, +1, kGreen), 18);
    EXPECT_TRUE(IsColour(image, kX + 1, kBottom - 1, kBlack));

    image = DrawBar(156.0f);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 1, -1, kGreen), 1);

    image = DrawBar(0.0f);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 1, -1, kGreen), 80);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 81, -1, kYellow), 48);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 129, -1, kRed), 29);
}

TEST(MeterDrawTest, ABarWithoutZonesDrawsNothing)
{
    MeterBar bar;
    bar.miX = kX, bar.miY = kBottom, bar.miWidth = 20;
    bar.mfLevelRow = 0.0f;
    QImage image = Canvas();
    QPainter painter(&image);
    bar.Draw(painter);
    painter.end();
    EXPECT_EQ(CountColour(image, image.rect(), kBlack), image.width() * image.height());
}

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
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 107, +1, kYellow), 3);
    EXPECT_TRUE(IsColour(image, kProbe, kBottom - 108, kBlack));
    EXPECT_EQ(RowRun(image, kBottom - 107, kX + 2, +1, kYellow), 18);
    // At the top: the top of the last zone, red.
    image = DrawPeak(0.0f);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 157, +1, kRed), 3);
    image = DrawPeak(100.0f);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom - 57, +1, kGreen), 3);
    image = DrawPeak(0.0f, false);
    EXPECT_EQ(CountColour(image, image.rect(), kBlack), image.width() * image.height());
}

TEST(MeterDrawTest, PhaseStripColourAndWidth)
{
    PhaseIndicator strip;
    strip.miX = kX, strip.miY = kBottom, strip.miWidth = 20, strip.miExtraWidth = 5;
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
    EXPECT_EQ(RowRun(image, kBottom + 12, kX + 2, +1, QColor(85, 107, 63)), 23);
    EXPECT_EQ(ColumnRun(image, kProbe, kBottom + 10, +1, QColor(85, 107, 63)), 8);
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

QImage DrawHeader(CompositeMeter& meter)
{
    QImage image(80, 80, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    meter.DrawChannelRouteInfo(painter);
    return image;
}

TEST(MeterDrawTest, HeaderMarksByDolbyStateAndRoute)
{
    CompositeMeter meter;
    meter.miX = 20;
    meter.setRoutePath();
    meter.miChannelNumber = 3;
    meter.miDolbyState = 0;
    meter.miRoute = FP_ROUTE_RIGHT;
    QImage image = DrawHeader(meter);
    const QColor sky(68, 204, 255);
    EXPECT_TRUE(IsColour(image, 20 + 22, 41, sky)) << Describe(image, 42, 41).toStdString(); // near the arrow tip
    meter.miRoute = FP_ROUTE_LEFT;
    image = DrawHeader(meter);
    EXPECT_TRUE(IsColour(image, 20 - 1, 41, sky)) << Describe(image, 19, 41).toStdString();
    EXPECT_TRUE(IsColour(image, 20 + 22, 41, kBlack));
    meter.miDolbyState = DOLBY_STATE_CENTRE_RED;
    image = DrawHeader(meter);
    EXPECT_TRUE(IsColour(image, 20 + 5, 34, kRed)) << Describe(image, 25, 34).toStdString();

    // A Dolby pair: the first meter draws the mark in its icon colour, the
    // second only its text.
    meter.miDolbyState = DOLBY_STATE_PAIR;
    meter.msDolbyIconColour = QStringLiteral("YellowAmp");
    image = DrawHeader(meter);
    EXPECT_TRUE(IsColour(image, 20 + 4, 54, QColor(255, 255, 0))) << Describe(image, 24, 54).toStdString();
    meter.mbSecondOfPair = true;
    image = DrawHeader(meter);
    EXPECT_TRUE(IsColour(image, 20 + 4, 54, kBlack));
}

TEST(MeterDrawTest, VerticalNameBoxesRunBelowTheFixedLine)
{
    const QVector<QRect> boxes = Text::VerticalBoxes(100, 121, 20, 216, 3);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].top(), 121);
    EXPECT_EQ(boxes[1].top(), 157);
    EXPECT_EQ(boxes[2].top(), 193);
    EXPECT_EQ(boxes[0].height(), -97);
    EXPECT_EQ(boxes[1].height(), -133);
    EXPECT_EQ(boxes[2].height(), -169);
    EXPECT_EQ(boxes[0].left(), 100);
    EXPECT_EQ(boxes[0].width(), 20);
}

} // namespace
