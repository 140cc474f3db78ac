// The painted-text check's rules (testkit/PaintedTextCheck.h) on recorded
// paints made for the purpose: what it takes for a text's ground and what it
// still reports.

#include "PaintRecorder.h"
#include "PaintedTextCheck.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int kDpi = 100;

QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

// Draws the text in gray on a black panel with the last row of its letters
// on the panel's last row, and lays the second area below the panel before
// or after the text.
std::vector<fptest::TextMisfit> TextOnThePanelsEdge(const QColor& below, bool belowFirst)
{
    fptest::cPaintRecorder drawn(QSize(200, 100), kDpi, kDpi);
    QPainter painter(&drawn);
    const QFont font = TestFont();
    const QString text = QStringLiteral("-36");
    const QRectF ink = QFontMetricsF(font, &drawn).tightBoundingRect(text);
    const QRect panel(0, 0, 200, 50);
    const QRect under(0, 50, 200, 50);
    painter.fillRect(panel, Qt::black);
    if (belowFirst)
        painter.fillRect(under, below);
    painter.setFont(font);
    painter.setPen(Qt::gray);
    painter.drawText(QPointF(80, panel.bottom() + 1 - ink.bottom()), text);
    if (!belowFirst)
        painter.fillRect(under, below);
    painter.end();
    return fptest::MisfitPaintedTexts(drawn, QStringLiteral("test"));
}

TEST(PaintedTextCheck, AbuttingAreasOfOneColourAreOneGroundAndOfTwoColoursAnEdge)
{
    const struct
    {
        const char* what;
        QColor below;
        bool belowFirst;
        bool misfit;
    } cases[] = {
        {"a black label laid after it", Qt::black, false, false},
        {"a black area laid before it", Qt::black, true, false},
        {"a blue label laid after it", Qt::blue, false, true},
        {"a blue area laid before it", Qt::blue, true, true},
        {"nothing", Qt::transparent, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<fptest::TextMisfit> misfits = TextOnThePanelsEdge(c.below, c.belowFirst);
        EXPECT_EQ(!misfits.empty(), c.misfit) << (misfits.empty() ? "" : misfits.front().why.toStdString());
    }
}

} // namespace
