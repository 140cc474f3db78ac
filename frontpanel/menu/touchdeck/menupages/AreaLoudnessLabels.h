#pragma once
// The loudness page's readings panel (left, 110 x 240, gray): the large
// current reading with its unit, and the LRA, PROG, MAX and TP values. The
// reading takes the colour of its band: entry 0 of the colour list, or the
// last later entry whose level (hundredths, absolute) lies strictly below
// the reading. Display only; the page drives it.

#include "widgets/Area.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

class QLabel;

namespace touchdeck {

class LoudLabel;
class LoudReading;

class AreaLoudnessLabels : public Area
{
public:
    static constexpr int kMaxReadingColours = 4;

    explicit AreaLoudnessLabels(QWidget* parent = nullptr);

    // The four value texts and the reading, coloured by its band (a text
    // that is no number reads as 0).
    void SetValues(const QString& lra, const QString& program, const QString& maximum, const QString& truePeak,
                   const QString& reading);
    void SetUnit(const QString& unit);
    void ClearReadingColours();
    // Ignored once the list holds four entries.
    void AddReadingColour(int16_t level, const QColor& colour);

    int ReadingColourCount() const { return miColours; }
    // The band colour of a reading of x (LU or LKFS); invalid without any
    // entry.
    QColor ColourFor(double reading) const;
    LoudReading* Reading() const { return mpReading; }
    QLabel* ReadingValue() const;
    QLabel* ReadingUnit() const;
    LoudLabel* Value(int row) const { return mValues[static_cast<size_t>(row)]; }
    LoudLabel* Caption(int row) const { return mCaptions[static_cast<size_t>(row)]; }

private:
    struct ReadingColour_s
    {
        int16_t level;
        QColor colour;
    };

    LoudReading* mpReading = nullptr;
    std::array<LoudLabel*, 4> mCaptions{};
    std::array<LoudLabel*, 4> mValues{}; // LRA, PROG, MAX, TP
    std::array<ReadingColour_s, kMaxReadingColours> mColours{};
    int miColours = 0;
};

} // namespace touchdeck
