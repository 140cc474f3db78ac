// Where a picture's marker labels go (widgets/MarkerLabels.h): on their
// markers when free, else beside them, always a blank pixel apart and
// within the bounds; and the painted-text check's rule that a plate hides
// the lines beneath it (testkit/PaintedTextCheck.h), on a recorded paint.

#include "widgets/MarkerLabels.h"

#include "PaintRecorder.h"
#include "PaintedTextCheck.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QRectF kBounds(0, 0, 320, 200);

bool Apart(const QRectF& a, const QRectF& b)
{
    return !a.adjusted(-1, -1, 1, 1).intersects(b);
}

TEST(MarkerLabels, PlatesStayApartOnTheirMarkersOrBesideThem)
{
    const struct
    {
        const char* what;
        std::vector<QRectF> markers;
    } cases[] = {
        {"far apart", {{20, 20, 20, 20}, {200, 100, 20, 20}}},
        {"one spot", {{150, 90, 20, 20}, {150, 90, 20, 20}, {150, 90, 20, 20}, {152, 92, 16, 16}}},
        {"neighbours", {{100, 50, 12, 12}, {108, 50, 12, 12}, {116, 50, 12, 12}}},
        {"in the corners", {{-5, -5, 20, 20}, {305, 185, 20, 20}, {0, 0, 10, 10}}},
        {"twelve at one spot", std::vector<QRectF>(12, QRectF(150, 90, 14, 14))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MarkerLabel> labels;
        for (const QRectF& marker : c.markers)
            labels.push_back({marker, QSizeF(18, 14)});
        const std::vector<QRectF> plates = PlaceLabels(labels, kBounds);
        ASSERT_EQ(plates.size(), labels.size());
        for (size_t i = 0; i < plates.size(); ++i) {
            EXPECT_EQ(plates[i].size(), QSizeF(18, 14)) << i;
            EXPECT_TRUE(kBounds.contains(plates[i])) << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_TRUE(Apart(plates[i], plates[j])) << i << " meets " << j;
        }
    }
}

TEST(MarkerLabels, AFreeLabelIsCentredOnItsMarkerAndAHiddenOneBesideIt)
{
    const std::vector<QRectF> plates =
        PlaceLabels({{{100, 50, 30, 30}, QSizeF(18, 14)}, {{100, 50, 30, 30}, QSizeF(18, 14)}}, kBounds);
    EXPECT_EQ(plates[0].center(), QPointF(115, 65));
    // The second one right beside the marker, level with it.
    EXPECT_EQ(plates[1].center().y(), 65);
    EXPECT_GE(plates[1].left(), 130);
    EXPECT_LE(plates[1].left(), 132);
}

// A label on its plate over a room's lines: the lines under the plate do not
// touch the letters; a line drawn after the plate does.
TEST(MarkerLabels, APlateHidesTheLinesBeneathItFromTheCheck)
{
    for (const bool lineOver : {false, true}) {
        fptest::cPaintRecorder drawn(QSize(320, 200), 100, 100);
        {
            QPainter painter(&drawn);
            painter.fillRect(QRect(0, 0, 320, 200), Qt::black);
            painter.setPen(QPen(Qt::white, 1));
            painter.drawLine(0, 100, 320, 100);
            painter.drawLine(150, 0, 150, 200);
            QFont font;
            font.setPixelSize(12);
            DrawMarkerLabels(painter, font, 1.0, {{QRectF(140, 90, 20, 20), QStringLiteral("LFE"), Qt::red}},
                             QRectF(0, 0, 320, 200));
            if (lineOver)
                painter.drawLine(0, 101, 320, 101);
        }
        const std::vector<fptest::TextMisfit> misfits = fptest::MisfitPaintedTexts(drawn, QStringLiteral("test"));
        EXPECT_EQ(misfits.size(), lineOver ? 1u : 0u) << (misfits.empty() ? "" : misfits[0].why.toStdString());
    }
}

} // namespace
