// The Atmos grid page: the objects' wandering rules, the circle by depth,
// the same pictures for the same seed, the page's button, a screenshot.

#include "codecview/AreaDolbyRectangle.h"
#include "codecview/DolbyGrid.h"
#include "codecview/DolbyGridPage.h"

#include "PixelProbe.h"
#include "QtWait.h"
#include "Screenshot.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct Step
{
    QPoint from;
    int move;
    QPoint to;
};

TEST(DolbyGrid, ObjectsTurnBackAtTheEdges)
{
    const Step steps[] = {
        {{36, 100}, 0, {41, 97}},   // x - 3 would be below 36: x + 5
        {{100, 21}, 2, {97, 26}},   // y - 3 would be below 21
        {{389, 100}, 1, {384, 103}}, // x + 3 = 392 is above 390: x - 5
        {{100, 179}, 3, {103, 174}}, // y + 3 = 182 is above 180
        {{200, 100}, 4, {197, 97}},
        {{200, 100}, 5, {203, 103}},
        {{387, 177}, 7, {390, 180}}, // landing on the edge is allowed
    };
    for (const Step& s : steps)
        EXPECT_EQ(DolbyGrid::StepObject(s.from, s.move), s.to) << s.from.x() << "," << s.from.y() << " m" << s.move;
}

QImage Picture(DolbyGrid& grid)
{
    QImage image(480, 230, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    grid.DrawPicture(&painter);
    return image;
}

TEST(DolbyGrid, CirclesGrowAndBrightenTowardsTheViewer)
{
    DolbyGrid grid;
    Picture(grid); // stores the nested frames
    const QRect inner = grid.Rectangles()[0];
    const QRect outer = grid.Rectangles()[9];
    // Ten frames, each 1.13 times the one inside, centred on 240, 115.
    EXPECT_EQ(inner, QRect(int(240 - 120 * 1.13 / 2), int(115 - 57 * 1.13 / 2), int(120 * 1.13), int(57 * 1.13)));
    EXPECT_NEAR(outer.width(), 120 * std::pow(1.13, 10), 1.0);

    EXPECT_EQ(grid.CircleSizeAt(QPoint(240, 115)), 18);
    EXPECT_EQ(grid.CircleColourAt(QPoint(240, 115)), QColor(128, 0, 0));
    const QRect r4 = grid.Rectangles()[4];
    const QPoint inFrame4(r4.left() + 1, 115); // strictly inside 4, outside 3
    ASSERT_FALSE(grid.Rectangles()[3].contains(inFrame4, true));
    EXPECT_EQ(grid.CircleSizeAt(inFrame4), 26);
    EXPECT_EQ(grid.CircleColourAt(inFrame4), QColor(255, 102, 102));
    const QPoint onEdge(outer.left(), 115); // an edge is not inside
    EXPECT_EQ(grid.CircleSizeAt(onEdge), 38);
    EXPECT_EQ(grid.CircleColourAt(QPoint(5, 5)), QColor(255, 0, 0));
}

TEST(DolbyGrid, AnObjectOutsideEveryFrameIsDrawnBigAndRed)
{
    DolbyGrid grid;
    Picture(grid);
    for (int i = 0; i < DolbyGrid::kObjects; ++i)
        grid.SetObject(i, QPoint(240, 110)); // all at the back wall
    grid.SetObject(0, QPoint(2, 190));       // outside everything
    const QImage image = Picture(grid);
    // A 38-pixel red circle from (2, 190): 4 rows below its top (above the
    // number) it is red 2 x sqrt(19^2 - 15^2) = 23 pixels across.
    EXPECT_GE(fptest::RowRun(image, 194, 2 + 19, 1, QColor(255, 0, 0), 40), 9);
    EXPECT_GE(fptest::RowRun(image, 194, 2 + 19, -1, QColor(255, 0, 0), 40), 9);
    EXPECT_LE(fptest::RowRun(image, 194, 2 + 19, 1, QColor(255, 0, 0), 40), 14);
}

TEST(DolbyGrid, TheSameSeedWandersTheSameWay)
{
    DolbyGrid a(7);
    DolbyGrid b(7);
    DolbyGrid c(8);
    EXPECT_EQ(a.Objects(), b.Objects());
    EXPECT_NE(a.Objects(), c.Objects());
    for (int step = 0; step < 50; ++step) {
        a.SetRandomMovements();
        b.SetRandomMovements();
    }
    EXPECT_EQ(a.Objects(), b.Objects());
    for (const QPoint& p : a.Objects()) {
        EXPECT_GE(p.x(), DolbyGrid::kMinX);
        EXPECT_LE(p.x(), DolbyGrid::kMinX + 389 + 5);
        EXPECT_GE(p.y(), DolbyGrid::kMinY);
    }
}

TEST(DolbyGridPage, TheMetadataButtonLeadsToPageThree)
{
    cDolbyGrid page;
    int target = -1;
    QObject::connect(&page, &cPageBase::sigExitToPage, [&](int p) { target = p; });
    page.MakeConnections(); // a second connection is not made
    page.show();
    QTest::mouseClick(page.MetadataButton(), Qt::LeftButton);
    EXPECT_EQ(target, 3);
    EXPECT_EQ(page.MetadataButton()->geometry(), QRect(170, 10, 140, 30));
}

TEST(DolbyGridPage, ThePictureMovesOnlyOnceShown)
{
    cDolbyGrid page;
    AreaDolbyRectangle* area = page.DrawingArea();
    EXPECT_TRUE(area->IsAnimating());
    EXPECT_EQ(area->geometry(), QRect(0, 40, 320, 200));
    const auto before = area->Grid().Objects();
    fptest::WaitWithEvents([] { return false; }, std::chrono::milliseconds(250));
    EXPECT_FALSE(area->WasShown());
    EXPECT_EQ(area->Grid().Objects(), before);
    page.resize(320, 240);
    page.show();
    EXPECT_TRUE(fptest::WaitWithEvents([&] { return area->Grid().Objects() != before; },
                                       std::chrono::milliseconds(3000)));
}

TEST(DolbyGridPage, Screenshot)
{
    cDolbyGrid page;
    page.resize(320, 240);
    page.show();
    fptest::WaitWithEvents([] { return false; }, std::chrono::milliseconds(300));
    const QImage image = fptest::Grab(&page);
    fptest::SaveScreenshot(image, "codecview-atmos-grid");
    // The picture, scaled, in the area 40 pixels down.
    AreaDolbyRectangle* area = page.DrawingArea();
    const auto onPage = [&](const QRect& picture) {
        return area->PictureToArea().mapRect(QRectF(picture)).toRect().translated(area->pos());
    };
    // The back wall's purple (92, 8, 99) shows inside it unless an object
    // covers it.
    const QRect wall = onPage(QRect(181, 88, 118, 55));
    EXPECT_GT(fptest::CountColour(image, wall, QColor(92, 8, 99), 2), wall.width() * wall.height() / 4);
    // The room's ceiling is lines on black, not a white panel over it.
    const QRect ceiling = onPage(QRect(60, 28, 210, 101));
    EXPECT_LT(fptest::CountColour(image, ceiling, Qt::white, 60), ceiling.width() * ceiling.height() / 3);
    // The whole room is on the screen: its front edge's corners are white.
    const QRect outer = onPage(area->Grid().Rectangles()[DolbyGrid::kRectangles - 1]);
    EXPECT_TRUE(QRect(0, 0, 320, 240).contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width();
}

} // namespace
