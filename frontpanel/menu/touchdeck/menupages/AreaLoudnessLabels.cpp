/*
 * Shows ready-made loudness texts and colours the large reading by its level. SetValues parses the
 * reading text, looks up its band in the colour list and restyles the number and its unit
 * together. The constructor fills that list; a caller can clear it and add its own entries, in
 * rising order of level, because the lookup keeps the last match.
 */
#include "AreaLoudnessLabels.h"

#include "LoudLabel.h"
#include "LoudReading.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace touchdeck {

AreaLoudnessLabels::AreaLoudnessLabels(QWidget* parent)
    : Area(QPoint(0, 0), QSize(110, 240), Qt::gray, true, parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    mpReading = new LoudReading(this);
    grid->addWidget(mpReading, 0, 0, 2, 2);
    const char* const captions[] = {"LRA", "PROG", "MAX", "TP"};
    const char* const values[] = {"0.00", "-99.0", "-99.0", "-99.0"};
    for (int i = 0; i < 4; ++i) {
        mCaptions[static_cast<size_t>(i)] = new LoudLabel(QString::fromLatin1(captions[i]), this);
        mValues[static_cast<size_t>(i)] = new LoudLabel(QString::fromLatin1(values[i]), this);
        // The reading spans rows 0 and 1, and the value rows start at 3.
        grid->addWidget(mCaptions[static_cast<size_t>(i)], 3 + i, 0);
        grid->addWidget(mValues[static_cast<size_t>(i)], 3 + i, 1);
    }
    AddReadingColour(-2100, QColor(51, 102, 255));
    AddReadingColour(-1900, Qt::darkGray);
    AddReadingColour(-1600, QColor(255, 101, 0));
}

QLabel* AreaLoudnessLabels::ReadingValue() const
{
    return mpReading->ValueLabel();
}

QLabel* AreaLoudnessLabels::ReadingUnit() const
{
    return mpReading->UnitLabel();
}

void AreaLoudnessLabels::ClearReadingColours()
{
    // Resetting the count is enough: the old entries stay in the array, but the lookup stops at
    // the count.
    miColours = 0;
}

void AreaLoudnessLabels::AddReadingColour(int16_t level, const QColor& colour)
{
    if (miColours >= kMaxReadingColours)
        return;
    mColours[static_cast<size_t>(miColours++)] = ReadingColour_s{level, colour};
}

QColor AreaLoudnessLabels::ColourFor(double reading) const
{
    if (miColours == 0)
        return QColor();
    // Compared as a double: a reading that is no finite number takes no
    // band beyond entry 0.
    const double hundredths = std::trunc(reading * 100.0);
    // Entry 0 is the fallback and its level is not compared. With the constructor's list, -20.0
    // gives -2000 and stays blue, -18.0 gives -1800 and turns dark gray, -15.0 gives -1500 and
    // turns orange. Exactly -19.0 is still blue, because -1900 is not below itself.
    QColor colour = mColours[0].colour;
    for (int i = 1; i < miColours; ++i)
        if (mColours[static_cast<size_t>(i)].level < hundredths)
            colour = mColours[static_cast<size_t>(i)].colour;
    return colour;
}

void AreaLoudnessLabels::SetValues(const QString& lra, const QString& program, const QString& maximum,
                                   const QString& truePeak, const QString& reading)
{
    const QString* texts[] = {&lra, &program, &maximum, &truePeak};
    for (size_t i = 0; i < mValues.size(); ++i)
        mValues[i]->setText(*texts[i]);
    const QColor colour = ColourFor(reading.toDouble());
    // With an empty colour list the colour is invalid and the labels keep their last style sheet.
    if (colour.isValid()) {
        const QString sheet = QStringLiteral("QLabel { background-color : %1; color : white; }").arg(colour.name());
        ReadingValue()->setStyleSheet(sheet);
        ReadingUnit()->setStyleSheet(sheet);
    }
    ReadingValue()->setText(reading);
}

void AreaLoudnessLabels::SetUnit(const QString& unit)
{
    ReadingUnit()->setText(unit);
}

} // namespace touchdeck
