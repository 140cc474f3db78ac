// The painted-text check's rules (testkit/PaintedTextCheck.h) on recorded
// paints made for the purpose: what it takes for a text's ground and what it
// still reports.

#include "PaintRecorder.h"
#include "PaintedTextCheck.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Dots per inch on both axes of the recorders made by the two drawing helpers below.
constexpr int kDpi = 100;

// The size is set in pixels, not points, so the recorder's resolution does not scale the letters.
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
    // The box of the inked pixels, relative to the text's origin on the baseline and measured for
    // the recorder rather than the screen.
    const QRectF ink = QFontMetricsF(font, &drawn).tightBoundingRect(text);
    // The panel covers rows 0 to 49 and the area under it starts at row 50, so the two meet with
    // neither gap nor overlap.
    const QRect panel(0, 0, 200, 50);
    const QRect under(0, 50, 200, 50);
    painter.fillRect(panel, Qt::black);
    if (belowFirst)
        painter.fillRect(under, below);
    painter.setFont(font);
    painter.setPen(Qt::gray);
    // QRect::bottom() is the last row, 49, so adding 1 gives the panel's lower edge at y = 50.
    // Taking off ink.bottom() moves the baseline so that the ink ends exactly there.
    painter.drawText(QPointF(80, panel.bottom() + 1 - ink.bottom()), text);
    if (!belowFirst)
        painter.fillRect(under, below);
    painter.end();
    return fptest::MisfitPaintedTexts(drawn, QStringLiteral("test"));
}

// A black area continues the panel whichever is painted first, while a blue one makes the panel's
// edge a real edge right at the letters. The transparent fill leaves the pixels below unchanged,
// so there the black ends with nothing beside it and the text is reported too.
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
        // The reason is read only when there is a misfit, since front() on an empty vector is
        // undefined.
        EXPECT_EQ(!misfits.empty(), c.misfit) << (misfits.empty() ? "" : misfits.front().why.toStdString());
    }
}

// A gray text at (80, 40) on black with what the case draws around it, before
// or after it.
std::vector<fptest::TextMisfit> TextWith(const std::function<void(QPainter&, const QRectF&)>& before,
                                         const std::function<void(QPainter&, const QRectF&)>& after)
{
    fptest::cPaintRecorder drawn(QSize(200, 100), kDpi, kDpi);
    QPainter painter(&drawn);
    const QFont font = TestFont();
    const QString text = QStringLiteral("Target");
    const QPointF baseline(80, 40);
    // Moved to the baseline, the ink box is in the recorder's coordinates, so the callbacks can
    // place their shapes relative to the letters.
    const QRectF ink = QFontMetricsF(font, &drawn).tightBoundingRect(text).translated(baseline);
    painter.fillRect(QRect(0, 0, 200, 100), Qt::black);
    painter.setPen(Qt::gray);
    before(painter, ink);
    // The callback may have left another pen behind, as the frames do, so the text's font and pen
    // are set after it.
    painter.setFont(font);
    painter.setPen(Qt::gray);
    painter.drawText(baseline, text);
    // A callback that sets no pen draws in white here but in gray when it runs before the text.
    painter.setPen(Qt::white);
    after(painter, ink);
    painter.end();
    return fptest::MisfitPaintedTexts(drawn, QStringLiteral("test"));
}

// Lines and pictures are judged by where they lie and when they are drawn: a frame clear of the
// ink passes in either order, and the same plate passes below the text but not over it.
TEST(PaintedTextCheck, ATablesFrameAndHeaderPlateAreNoLineOrPictureThroughItsTexts)
{
    const auto nothing = [](QPainter&, const QRectF&) {};
    const auto frame = [](QPainter& p, const QRectF& ink) {
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::white);
        p.drawRect(ink.adjusted(-20, -10, 20, 10));
    };
    // The right edge is pulled in by half the ink's width, so it runs down the middle of the text
    // while the other three edges stay clear.
    const auto frameThrough = [](QPainter& p, const QRectF& ink) {
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::white);
        p.drawRect(ink.adjusted(-20, -10, -ink.width() / 2, 10));
    };
    const auto lineThrough = [](QPainter& p, const QRectF& ink) {
        p.drawLine(QPointF(ink.left() - 5, ink.center().y()), QPointF(ink.right() + 5, ink.center().y()));
    };
    // Stretches an 8 x 8 picture to 10 pixels beyond the ink at the sides and 4 above and below,
    // so the whole text lies on it.
    const auto plate = [](QPainter& p, const QRectF& ink) {
        QPixmap section(8, 8);
        section.fill(Qt::darkBlue);
        p.drawPixmap(ink.adjusted(-10, -4, 10, 4), section, QRectF(0, 0, 8, 8));
    };
    // Starts at the middle of the ink, so the left half of the text stays on black and the right
    // half lies on the picture.
    const auto plateUnderHalf = [](QPainter& p, const QRectF& ink) {
        QPixmap icon(8, 8);
        icon.fill(Qt::darkBlue);
        p.drawPixmap(ink.adjusted(ink.width() / 2, -4, 10, 4), icon, QRectF(0, 0, 8, 8));
    };
    const struct
    {
        const char* what;
        std::function<void(QPainter&, const QRectF&)> before;
        std::function<void(QPainter&, const QRectF&)> after;
        bool misfit;
    } cases[] = {
        {"within a frame", frame, nothing, false},
        {"within a frame drawn after it", nothing, frame, false},
        {"a frame's edge through it", frameThrough, nothing, true},
        {"a line through it", lineThrough, nothing, true},
        {"a line drawn through it after it", nothing, lineThrough, true},
        {"a frame and a line through it", frame, lineThrough, true},
        {"on a plate drawn as a picture", plate, nothing, false},
        {"on a picture under half of it", plateUnderHalf, nothing, true},
        {"under a picture drawn after it", nothing, plate, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<fptest::TextMisfit> misfits = TextWith(c.before, c.after);
        EXPECT_EQ(!misfits.empty(), c.misfit) << (misfits.empty() ? "" : misfits.front().why.toStdString());
    }
}

} // namespace
