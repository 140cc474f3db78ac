/*
 * Draws the horizontal scale lines with gaps where other texts stand, then the mark texts beside
 * their ends. Lines and texts are two parallel lists joined by index, so they must be added in the
 * same order. Draw cuts each line into segments first and then asks LabelFont for a font fitted to
 * the boxes, which is kept until a line, a text or the resolution changes.
 */
#include "meters/MeterLevelLineAndLabel.h"

#include "meters/Text.h"
#include "widgets/TextFit.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <vector>

void MeterLevelLineAndLabel::Clear()
{
    mLines.clear();
    mTexts.clear();
}

namespace {

constexpr int kLeftTextX = 2;
constexpr int kRightTextGap = 4;
constexpr int kRightTextWidth = 29;
// Half the line's pen and half a pixel more, between a line and a text.
constexpr double kLineClearance = 1.0;

// A text's box, as high as the font's line and centred on the line's
// height: the text is never clipped above or below.
QRect TextBox(int left, int width, int y, int height)
{
    return QRect(left, y - height / 2, width, height);
}

int LeftTextWidth(const QLine& line)
{
    // A line starting at x = 30 leaves 27 pixels, from 2 to 28; one that starts too far left still
    // gets a width of 1, so the box is never empty or negative.
    return std::max(1, line.x1() - 1 - kLeftTextX);
}

QRect LeftTextBox(const QLine& line, int height)
{
    return TextBox(kLeftTextX, LeftTextWidth(line), line.y1(), height);
}

QRect RightTextBox(const QLine& line, int height)
{
    return TextBox(line.x2() + kRightTextGap, kRightTextWidth, line.y2(), height);
}

// The parts of the line outside every rectangle it would cross.
std::vector<std::pair<double, double>> Segments(const QLine& line, const QVector<QRectF>& keepClear)
{
    // Each rectangle cuts what the earlier ones left: a line from 20 to 200 crossed by one from 50
    // to 80 becomes 20 to 49 and 81 to 200. Only y1 is compared, so the line is taken to be
    // horizontal.
    std::vector<std::pair<double, double>> segments{{double(line.x1()), double(line.x2())}};
    for (const QRectF& clear : keepClear) {
        if (clear.top() - kLineClearance > line.y1() || clear.bottom() + kLineClearance < line.y1())
            continue;
        const double from = clear.left() - kLineClearance;
        const double to = clear.right() + kLineClearance;
        std::vector<std::pair<double, double>> kept;
        for (const auto& s : segments) {
            if (s.first < from)
                kept.push_back({s.first, std::min(s.second, from)});
            if (s.second > to)
                kept.push_back({std::max(s.first, to), s.second});
        }
        segments = kept;
    }
    return segments;
}

} // namespace

QRect MeterLevelLineAndLabel::RightTextBand() const
{
    QRect band;
    // The height of 12 is fixed and does not follow the fitted font, so the band needs no paint
    // device.
    for (const QLine& line : mLines)
        band = band.united(RightTextBox(line, 12));
    return band;
}

QFont MeterLevelLineAndLabel::LabelFont(const QPaintDevice* device) const
{
    // AddLine and AddText set the resolution back to 0 to force a new fit here; code that changes
    // mLines or mTexts directly must do the same.
    if (mFontDpi != 0 && mFontDpi == device->logicalDpiY())
        return mFont;
    QFont font = PaintedFont(QFont(QStringLiteral("Helvetica"), 9), device);
    int width = kRightTextWidth;
    // The narrowest box decides for all texts: a line starting at x = 20 leaves 17 pixels on its
    // left, less than the 29 on the right.
    for (const QLine& line : mLines)
        width = std::min(width, LeftTextWidth(line));
    FitFontToBox(&font, QStringList(mTexts.toList()), QSize(width, QFontMetrics(font).height()));
    mFont = font;
    mFontDpi = device->logicalDpiY();
    return font;
}

void MeterLevelLineAndLabel::Draw(QPainter& painter, bool rightTexts, const QVector<QRectF>& keepClear)
{
    painter.setPen(mLineColour);
    for (const QLine& line : mLines)
        for (const auto& s : Segments(line, keepClear))
            if (s.second > s.first)
                painter.drawLine(QLineF(s.first, line.y1(), s.second, line.y2()));
    const QFont font = LabelFont(painter.device());
    const int height = QFontMetrics(font).height();
    constexpr int kAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Text label;
    label.mForeground = mLabelColour;
    // Stops at the shorter list, so a line without a text is drawn bare and a text without a line
    // is left out.
    for (int i = 0; i < mLines.size() && i < mTexts.size(); ++i) {
        const QLine& line = mLines[i];
        label.mText = mTexts[i];
        mLabel = mTexts[i];
        label.Draw(painter, LeftTextBox(line, height), font, kAlignment);
        if (rightTexts)
            label.Draw(painter, RightTextBox(line, height), font, kAlignment);
    }
}
