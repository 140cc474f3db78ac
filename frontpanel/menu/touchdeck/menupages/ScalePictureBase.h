#pragma once
// A bar-meter picture that previews a meter scale: the bars, tick lines
// and scale labels of a meter picture without the reference-label column
// (a reference label is kept but never drawn), the scale's span, bottom,
// minimum and maximum, and optionally the scale's own lookup table. Paint
// draws the bars first, then ticks and labels over them; PaintForced draws
// every placed bar whole (an empty bar becomes a full one). GUI thread only.

#include "MeterPictureBase.h"

namespace touchdeck {

class ScalePictureBase : public MeterPictureBase
{
public:
    explicit ScalePictureBase(QObject* parent = nullptr);

    void PaintFull(QPainter& painter) override;
    void Paint(QPainter& painter) override;
    void PaintForced(QPainter& painter);

    // Boundary `index` moves to the level (UpdateColours applies it);
    // nothing for an index outside the boundaries. BoundaryLevel gives
    // kLevelNone for such an index.
    void SetBoundaryLevel(int index, int16_t level);
    int16_t BoundaryLevel(int index) const;

    // Whole dB; RebuildLevelTable applies them (without a scale table).
    void SetSpan(int span) { miSpan = span; }
    void SetBottom(int bottom) { miBottom = bottom; }
    int Span() const { return miSpan; }
    int BottomLevel() const { return miBottom; }
    void SetMinimum(float minimum) { mfMinimum = minimum; }
    void SetMaximum(float maximum) { mfMaximum = maximum; }
    float Minimum() const { return mfMinimum; }
    float Maximum() const { return mfMaximum; }
    // A table of kMeterRows levels, top of the scale first; null is ignored.
    void SetScaleTable(const int16_t* table);
    const int16_t* ScaleTable() const { return mpScaleTable; }

protected:
    int miSpan = 60;
    int miBottom = 73;

private:
    float mfMinimum = 0.0F;
    float mfMaximum = 0.0F;
    const int16_t* mpScaleTable = nullptr;
};

} // namespace touchdeck
