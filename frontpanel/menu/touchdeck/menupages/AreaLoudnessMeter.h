#pragma once
// The loudness page's bar panel (110, 0, 92 x 240, black, keeps its pixels
// between paints): the loudness bar relative to the loudness reference over
// a ballistics label ("LU-M", "LU-ST", ...). Shown anew, it repaints
// whole and the bar stays empty until the next level. Display only; the page
// drives it. GUI thread only.

#include "MeterPictureLoudness.h"
#include "widgets/Area.h"

#include <QString>

#include <cstdint>

class QLabel;

namespace touchdeck {

class AreaLoudnessMeter : public Area
{
    Q_OBJECT

public:
    explicit AreaLoudnessMeter(QWidget* parent = nullptr);

    // Hundredths of whole LU, kept within the int16 levels of the pictures
    // and colour lists whatever reference and tolerance a configuration
    // brings.
    static int16_t Hundredths(int64_t lu);

    // Whole LU (or LKFS), absolute; the reference label follows at the next
    // scale set-up.
    void SetReference(int reference);
    int Reference() const { return miReference; }
    // Blue up to -t below the reference, green within +-t, orange above.
    void SetToleranceColours(int tolerance);
    // The three scales (whole LU relative to the reference): -36..+18,
    // -18..+9 and -21..+9.
    void ScaleEbu18();
    void ScaleEbu9();
    void ScaleItu();

    const MeterPictureLoudness& Picture() const { return mPicture; }
    QLabel* BallisticsLabel() const { return mpBallistics; }
    bool FullRepaintPending() const { return mbFullRepaint; }

public slots:
    // Null is ignored.
    void UpdateMeter(int16_t* level);
    void UpdateBalasticLabel(QString text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ScaleLabel_s
    {
        int16_t level;
        const char* text;
    };
    void SetUpScale(int span, int bottom, const ScaleLabel_s* labels, int count);

    int miReference = -24;
    bool mbFullRepaint = false;
    QLabel* mpBallistics = nullptr;
    MeterPictureLoudness mPicture;
};

} // namespace touchdeck
