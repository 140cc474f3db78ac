// The object visualiser: the back wall of each view, the speaker squares and
// object circles where the room model puts them (pixel probes at the centres
// the drawing rules give, in the picture the area shows scaled), the grid reset, and presentation records that
// point outside their tables. Screenshots of an object moving across the
// room in both views.

#include "metaview/PageDolbyVisualiser.h"
#include "metaview/RenderArea.h"
#include "metaview/VisualiserGeometry.h"

#include "DolbyDecoderSettings.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace metaview;

namespace {

const QColor kBed(127, 0, 255);
const QColor kObject(255, 0, 0);

dlb_pwk_pa_status OnePresentation(const char* name)
{
    dlb_pwk_pa_status s{};
    s.presentation_count = 1;
    s.selected = 0;
    std::strncpy(s.presentations[0].name, name, sizeof s.presentations[0].name - 1);
    return s;
}

void AddObject(dlb_pwk_presentation& p, float x, float y, float z)
{
    dlb_pwk_object& o = p.objects[p.object_count++];
    o.x = x;
    o.y = y;
    o.z = z;
}

// The render area's own grab: the whole picture, scaled, and the caption.
QImage Picture(cPageDolbyVisualiser& page)
{
    return fptest::Grab(page.Area());
}

// The pixel of the area's grab that shows a point of the picture.
QPoint OnArea(const cPageDolbyVisualiser& page, const QPointF& picture)
{
    const QPointF at = page.Area()->PictureToArea().map(picture);
    return QPoint(int(std::lround(at.x())), int(std::lround(at.y())));
}

bool MarkerAt(const cPageDolbyVisualiser& page, const QImage& image, const QPointF& centre, const QColor& colour)
{
    const QPoint at = OnArea(page, centre);
    return fptest::IsColour(image, at.x(), at.y(), colour, 8);
}

// A point inside an object's circle (radius 16 z) beside its number.
QPointF BesideLabel(const QVector3D& position)
{
    return ScreenCentre(position) + QPointF(-9.6 * position.z(), 0);
}

// The brightest red part in rows y - 1 and y of column x (a one-pixel line
// at a whole coordinate covers half of each).
int Brightest(const QImage& image, int x, int y)
{
    return std::max(fptest::PixelAt(image, x, y - 1).red(), fptest::PixelAt(image, x, y).red());
}

TEST(Visualiser, BackWallOfEachView)
{
    cPageDolbyVisualiser page;
    page.sltSetVisualiserView("Top View");
    EXPECT_EQ(page.Area()->BackWall(), QRect(91, 52, 290, 163));
    EXPECT_EQ(page.View(), eVisualiserView::Top);
    page.sltSetVisualiserView("Front View");
    EXPECT_EQ(page.Area()->BackWall(), QRect(133, 75, 207, 117));
    EXPECT_EQ(page.View(), eVisualiserView::Front);
    // Any other text: the top view, the factors as they were.
    page.sltSetVisualiserView("Side View");
    EXPECT_EQ(page.View(), eVisualiserView::Top);
    EXPECT_EQ(page.Area()->BackWall(), QRect(133, 75, 207, 117));
    page.sltSetVisualiserView(nullptr);
    EXPECT_EQ(page.View(), eVisualiserView::Top);
}

TEST(Visualiser, FrontViewPaintsTheBackWallInTheScreenColourAndTenRings)
{
    cPageDolbyVisualiser page;
    DolbyDecoderSettings_s settings{};
    std::strcpy(settings.VisualiserMode, "Front View");
    page.sltSetDolbyDecoderMode(&settings);
    page.show();
    const QImage image = Picture(page);
    // Inside the back wall, away from the grid and the screen.
    const QPoint wall = OnArea(page, {140, 85});
    EXPECT_TRUE(fptest::IsColour(image, wall.x(), wall.y(), QColor(92, 8, 99), 4))
        << fptest::Describe(image, wall.x(), wall.y()).toStdString();
    // Ring k: int(207 * 1.07^k) x int(117 * 1.07^k) around (236, 133).
    EXPECT_EQ(page.Area()->Ring(1), QRect(236 - 221 / 2, 133 - 125 / 2, 221, 125));
    const int w10 = int(207 * std::pow(1.07, 10));
    EXPECT_EQ(page.Area()->Ring(10).width(), w10);
    // Ring 1's top edge is a white line, between the grid lines.
    const QRect ring1 = page.Area()->Ring(1);
    const QPoint edge = OnArea(page, QPointF(ring1.left() + 15, ring1.top()));
    EXPECT_GE(Brightest(image, edge.x(), edge.y()), 120);
}

TEST(Visualiser, BedSquaresSitWhereTheRoomModelPutsThem)
{
    // Check the drawing rule itself: (0, 0, 1) at the centre with side 32;
    // (1, 1, 0.5) at (339.75, 191.5) with side 16.
    EXPECT_EQ(ScreenCentre(QVector3D(0, 0, 1)), QPointF(236, 133));
    EXPECT_EQ(ScreenCentre(QVector3D(1, 1, 0.5f)), QPointF(339.75, 191.5));

    cPageDolbyVisualiser page;
    page.sltSetVisualiserView("Front View");
    dlb_pwk_pa_status s = OnePresentation("Main");
    dlb_pwk_presentation& p = s.presentations[0];
    const int speakers[] = {1, 2, 5, 6, 9}; // L, R, Ls, Rs, Ltf
    for (int index : speakers)
        p.beds[p.bed_count++].speaker_index = index;
    page.sltSetDolbyED2Data(&s);
    ASSERT_EQ(page.BedNames(), (QList<QString>{"L", "R", "Ls", "Rs", "Ltf"}));
    page.show();
    const QImage image = Picture(page);
    // Front view: L (-1, 1, 0.5) -> (132.25, 191.5); R (1, 1, 0.5) ->
    // (339.75, 191.5); Ls (-1, 1, 1) -> (28.5, 250); Ltf (-1, -1, 0.5) ->
    // (132.25, 74.5). A bed square's side is 32 z.
    EXPECT_TRUE(MarkerAt(page, image, {132.25 + 5, 191.5 + 5}, kBed));
    EXPECT_TRUE(MarkerAt(page, image, {339.75 + 5, 191.5 + 5}, kBed));
    EXPECT_TRUE(MarkerAt(page, image, {28.5 + 12, 250 + 12}, kBed));
    EXPECT_TRUE(MarkerAt(page, image, {132.25 - 7, 74.5 - 7}, kBed)); // above its label
    // Just outside L's 16-pixel square and its label: not the bed colour.
    EXPECT_FALSE(MarkerAt(page, image, {132.25 + 12, 191.5}, kBed));
    fptest::SaveScreenshot(image, QStringLiteral("metaview-visualiser-front-beds"));
}

TEST(Visualiser, ObjectsAreRedCirclesAtTheirViewPositions)
{
    const struct
    {
        const char* view;
        float x, y, z;
        QPointF centre;
    } rows[] = {
        // Top view: (x, -y, 0.3 z + 0.7); (0.5, 0.5, 1) -> (0.5, -0.5, 1).
        {"Top View", 0.5f, 0.5f, 1.0f, {236 + 103.75, 133 - 58.5}},
        // (-0.5, -0.25, 0) -> (-0.5, 0.25, 0.7).
        {"Top View", -0.5f, -0.25f, 0.0f, {236 - 72.625, 133 + 20.475}},
        // Front view: (x, 1 - 2 z, 0.75 - 0.25 y); (0, 0, 0.5) -> (0, 0, 0.75).
        {"Front View", 0.0f, 0.0f, 0.5f, {236, 133}},
        // (-0.4, 1, 0.25) -> (-0.4, 0.5, 0.5).
        {"Front View", -0.4f, 1.0f, 0.25f, {236 - 41.5, 133 + 29.25}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.view) + " " + std::to_string(row.x));
        cPageDolbyVisualiser page;
        page.sltSetVisualiserView(row.view);
        dlb_pwk_pa_status s = OnePresentation("Objects");
        AddObject(s.presentations[0], row.x, row.y, row.z);
        page.sltSetDolbyED2Data(&s);
        ASSERT_EQ(page.Objects().size(), 1);
        const QPointF centre = ScreenCentre(page.Objects().front());
        EXPECT_NEAR(centre.x(), row.centre.x(), 1e-3);
        EXPECT_NEAR(centre.y(), row.centre.y(), 1e-3);
        page.show();
        const QImage image = Picture(page);
        const QPointF probe = BesideLabel(page.Objects().front());
        EXPECT_TRUE(MarkerAt(page, image, probe, kObject))
            << fptest::Describe(image, OnArea(page, probe).x(), OnArea(page, probe).y()).toStdString();
    }
}

TEST(Visualiser, ResetDrawsTheRoomAloneUntilReleased)
{
    cPageDolbyVisualiser page;
    page.sltSetVisualiserView("Front View");
    dlb_pwk_pa_status s = OnePresentation("Main");
    AddObject(s.presentations[0], 0, 0, 0.5f);
    page.sltSetDolbyED2Data(&s);
    page.show();
    const QPointF probe = BesideLabel(page.Objects().front());
    ASSERT_TRUE(MarkerAt(page, Picture(page), probe, kObject));
    page.sltResetDolbyGrid(true);
    EXPECT_FALSE(MarkerAt(page, Picture(page), probe, kObject));
    page.sltSetDolbyED2Data(&s); // new data while reset: still the room alone
    EXPECT_FALSE(MarkerAt(page, Picture(page), probe, kObject));
    page.sltResetDolbyGrid(false);
    EXPECT_TRUE(MarkerAt(page, Picture(page), probe, kObject));
}

TEST(Visualiser, ViewChangeMovesAKeptPresentation)
{
    cPageDolbyVisualiser page;
    page.sltSetVisualiserView("Top View");
    dlb_pwk_pa_status s = OnePresentation("Main");
    AddObject(s.presentations[0], 0.5f, 0.5f, 1.0f);
    s.presentations[0].beds[s.presentations[0].bed_count++].speaker_index = 3; // C
    page.sltSetDolbyED2Data(&s);
    EXPECT_EQ(page.Objects().front(), QVector3D(0.5f, -0.5f, 1.0f));
    EXPECT_EQ(page.Beds().front(), QVector3D(0, -1, 0.68f));
    page.sltSetVisualiserView("Front View");
    EXPECT_EQ(page.Objects().front(), QVector3D(0.5f, -1.0f, 0.625f));
    EXPECT_EQ(page.Beds().front(), QVector3D(0, 1, 0.5f));
    EXPECT_EQ(page.Area()->Caption(), QStringLiteral("Front View : Main "));
}

TEST(Visualiser, RecordsPointingOutsideTheirTablesAreNotReadPastThem)
{
    cPageDolbyVisualiser page;
    dlb_pwk_pa_status s = OnePresentation("Main");
    s.presentations[0].object_count = 1000;
    s.presentations[0].bed_count = -3;
    page.sltSetDolbyED2Data(&s);
    EXPECT_EQ(page.Objects().size(), 16);
    EXPECT_EQ(page.Beds().size(), 0);
    // Selected presentation outside 0..15, or no presentation at all.
    for (int32_t selected : {16, -1, 1 << 30}) {
        s.selected = selected;
        page.sltSetDolbyED2Data(&s);
        EXPECT_TRUE(page.Objects().isEmpty()) << selected;
    }
    s.selected = 0;
    s.presentation_count = 0;
    page.sltSetDolbyED2Data(&s);
    EXPECT_TRUE(page.Objects().isEmpty());
    // Speaker index 17 is reported and skipped; 0 is the empty name.
    s.presentation_count = 1;
    s.presentations[0].object_count = 0;
    s.presentations[0].bed_count = 3;
    s.presentations[0].beds[0].speaker_index = 17;
    s.presentations[0].beds[1].speaker_index = 0;
    s.presentations[0].beds[2].speaker_index = 7; // Lrs: no place, (0, 0, 0)
    const std::string out = testsupport::StdoutOf([&] { page.sltSetDolbyED2Data(&s); });
    EXPECT_EQ(out, "ZEV_ERROR : Index 17 or in GetTargetNameFromSources.\n");
    EXPECT_EQ(page.BedNames(), (QList<QString>{"", "Lrs"}));
    EXPECT_EQ(page.Beds(), (QList<QVector3D>{QVector3D(0, 0, 0), QVector3D(0, 0, 0)}));
}

TEST(Visualiser, PositionsFarOutsideTheRoomAreNotDrawn)
{
    cPageDolbyVisualiser page;
    page.sltSetVisualiserView("Front View");
    dlb_pwk_pa_status s = OnePresentation("Wild");
    AddObject(s.presentations[0], NAN, 0, 0.5f);
    AddObject(s.presentations[0], 1e30f, 0, 0.5f);
    AddObject(s.presentations[0], 0, 0, -200.0f);
    AddObject(s.presentations[0], 0, 0, INFINITY);
    page.sltSetDolbyED2Data(&s);
    page.show();
    const QImage image = Picture(page);
    EXPECT_EQ(fptest::CountColour(image, image.rect(), kObject, 8), 0);
}

TEST(Visualiser, MovingObjectScreenshots)
{
    for (const char* view : {"Top View", "Front View"}) {
        cPageDolbyVisualiser page;
        page.sltSetVisualiserView(view);
        page.show();
        for (int step = 0; step < 4; ++step) {
            dlb_pwk_pa_status s = OnePresentation("Dialogue");
            dlb_pwk_presentation& p = s.presentations[0];
            for (int index : {1, 2, 3, 4, 5, 6})
                p.beds[p.bed_count++].speaker_index = index;
            const float t = step / 3.0f;
            AddObject(p, -0.8f + 1.2f * t, -0.6f + 0.8f * t, 0.2f + 0.6f * t);
            AddObject(p, 0.6f, 0.3f, 0.5f);
            page.sltSetDolbyED2Data(&s);
            const QImage image = fptest::Grab(&page);
            const QPointF probe = BesideLabel(page.Objects().front());
            EXPECT_TRUE(MarkerAt(page, image, probe, kObject)) << view << " step " << step;
            fptest::SaveScreenshot(image, QStringLiteral("metaview-visualiser-%1-%2")
                                              .arg(QString::fromLatin1(view).section(' ', 0, 0).toLower())
                                              .arg(step));
        }
    }
}

} // namespace
