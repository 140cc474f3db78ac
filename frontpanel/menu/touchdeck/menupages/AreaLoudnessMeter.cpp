/*
 * Draws a loudness bar relative to a reference, with the drawing itself left to the picture
 * object. The reference, the tolerance colours and the scale are set by separate calls; the last
 * two read the reference, so it has to be set before them. UpdateMeter turns an absolute level
 * into a relative one and asks for a paint. Changes to colours or scale also raise a flag that
 * makes the next paint draw the whole picture first.
 */
#include "AreaLoudnessMeter.h"

#include "LoudnessFonts.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace touchdeck {

AreaLoudnessMeter::AreaLoudnessMeter(QWidget* parent)
    : Area(QPoint(110, 0), QSize(92, 240), Qt::black, false, parent)
{
    mpBallistics = new QLabel(this);
    mpBallistics->setFixedSize(92, 20);
    mpBallistics->move(0, 220);
    mpBallistics->setTextFormat(Qt::PlainText);
    mpBallistics->setAlignment(Qt::AlignCenter);
    mpBallistics->setAutoFillBackground(true);
    mpBallistics->setText(QStringLiteral("LU-St"));
    mpBallistics->setFont(LoudnessMonoFont(14));
    setStyleSheet(QStringLiteral("QLabel {background-color:  black;color :            gray;}"));
}

int16_t AreaLoudnessMeter::Hundredths(int64_t lu)
{
    // The product is formed in 64 bits and clamped before the cast: -400 gives -40000 and is held
    // at -32768, where a bare cast would wrap to 25536.
    return static_cast<int16_t>(std::clamp<int64_t>(lu * 100, INT16_MIN, INT16_MAX));
}

void AreaLoudnessMeter::SetReference(int reference)
{
    // Takes effect at once for new levels, but the colour boundaries and the reference label keep
    // the old value until they are set up again.
    miReference = reference;
}

void AreaLoudnessMeter::SetToleranceColours(int tolerance)
{
    mPicture.ClearBoundaries();
    mPicture.AddBoundary(Hundredths(int64_t{miReference} - tolerance), QColor(51, 102, 255));
    mPicture.AddBoundary(Hundredths(-int64_t{tolerance}), QColor(72, 130, 14));
    mPicture.AddBoundary(Hundredths(tolerance), QColor(255, 101, 0));
    mPicture.UpdateColours();
    // Rows already on the screen carry the old colours.
    mbFullRepaint = true;
    update();
}

void AreaLoudnessMeter::SetUpScale(int span, int bottom, const ScaleLabel_s* labels, int count)
{
    mPicture.SetSpan(span);
    mPicture.SetBottom(bottom);
    // Order matters: span and bottom are in place before the level table is rebuilt, and all
    // labels before their rows are worked out.
    mPicture.RebuildLevelTable();
    mPicture.ClearScaleLabels();
    for (int i = 0; i < count; ++i)
        mPicture.AddScaleLabel(labels[i].level, labels[i].text);
    mPicture.ClearRefLabels();
    mPicture.AddRefLabel(0, QByteArray::number(miReference).constData());
    mPicture.UpdateLabelRows();
    // The segments move with the new table.
    mPicture.UpdateColours();
    mbFullRepaint = true;
    update();
}

void AreaLoudnessMeter::ScaleEbu18()
{
    // Levels are hundredths relative to the reference, so "Ref" sits at 0.
    static const ScaleLabel_s kLabels[] = {{-3600, "-36"}, {-3000, "-30"}, {-2400, "-24"}, {-1800, "-18"},
                                           {-1200, "-12"}, {-600, " -6"},  {0, "Ref"},     {600, " +6"},
                                           {1200, "+12"},  {1800, "+18"}};
    SetUpScale(55, 36, kLabels, static_cast<int>(std::size(kLabels)));
}

void AreaLoudnessMeter::ScaleEbu9()
{
    static const ScaleLabel_s kLabels[] = {{-1800, "-18"}, {-1500, "-15"}, {-1200, "-12"}, {-900, " -9"},
                                           {-600, " -6"},  {-300, " -3"},  {0, "Ref"},     {300, " +3"},
                                           {600, " +6"},   {900, " +9"}};
    SetUpScale(33, 23, kLabels, static_cast<int>(std::size(kLabels)));
}

void AreaLoudnessMeter::ScaleItu()
{
    static const ScaleLabel_s kLabels[] = {{-2100, "-21"}, {-1800, "-18"}, {-1500, "-15"}, {-1200, "-12"},
                                           {-900, " -9"},  {-600, " -6"},  {-300, " -3"},  {0, "Ref"},
                                           {300, " +3"},   {600, " +6"},   {900, " +9"}};
    SetUpScale(30, 21, kLabels, static_cast<int>(std::size(kLabels)));
}

void AreaLoudnessMeter::UpdateMeter(int16_t* level)
{
    if (level == nullptr)
        return;
    // A level of -20 against a reference of -24 becomes 400, that is 4 LU above it.
    const int16_t relative = Hundredths(int64_t{*level} - miReference);
    const int16_t noPeak = kLevelNone;
    mPicture.SetLevels(&noPeak, &relative, 1);
    update();
}

void AreaLoudnessMeter::UpdateBalasticLabel(QString text)
{
    mpBallistics->setText(text);
}

void AreaLoudnessMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole picture goes down before the bar. Later paints skip it and rely on the pixels kept
    // from before.
    if (mbFullRepaint) {
        mPicture.PaintFull(painter);
        mbFullRepaint = false;
    }
    mPicture.Paint(painter);
}

void AreaLoudnessMeter::showEvent(QShowEvent* event)
{
    Area::showEvent(event);
    // Pixels from before the panel was hidden are not relied on.
    mbFullRepaint = true;
    update();
}

} // namespace touchdeck
