#pragma once
// The Meter Scales page's preview bar (80 x 167 at (235, 58) of the page):
// one bar on the chosen scale with its labels and its green, yellow and red
// segments, from the colour boundaries of the seven scales it keeps. Levels
// come in whole dB, absolute; the bar shows them relative to the scale's
// reference. The panel is not filled and paints opaquely: between paints it
// keeps its pixels, and a paint redraws only the bar rows that changed
// (a full repaint after showing or reconfiguring). GUI thread only.

#include "ScaleColorBoundarySet.h"
#include "ScalePictureLoudness.h"
#include "widgets/Area.h"

#include <QString>

#include <cstdint>

namespace touchdeck {

class AreaScalesMeter : public Area
{
    Q_OBJECT

public:
    static constexpr int kScaleCount = cScaleColorBoundarySet::kScales;

    explicit AreaScalesMeter(QWidget* parent = nullptr);

    // The scale's table, limits, reference, labels and boundaries; an
    // index outside 0..6 configures AES.
    void ConfigureScale(int index);
    // The picture's boundaries from the scale's record: green, yellow, red.
    void ApplyBoundaries(int index);
    // The default red and yellow boundaries of every scale.
    void ResetBoundaries();
    // Whole dB relative to the reference; the preview repaints at once.
    void SetRedLevel(int dB);
    void SetYellowLevel(int dB);
    void StoreBoundaries(int index, int redDb, int yellowDb);
    // Hundredths of a dB; -99 for a scale outside the set.
    int16_t RedLevel(int index) const { return mBoundaries.Red(index); }
    int16_t YellowLevel(int index) const { return mBoundaries.Yellow(index); }
    int16_t GreenLevel(int index) const { return mBoundaries.Green(index); }
    int Bottom() const { return mPicture.BottomLevel(); }
    float Minimum() const { return mPicture.Minimum(); }
    float Maximum() const { return mPicture.Maximum(); }
    int Reference() const { return miReference; }

    // The preview's own picture (for inspection and for drawing it
    // elsewhere, such as a side-by-side preview of several scales).
    const ScalePictureLoudness& Picture() const { return mPicture; }
    ScalePictureLoudness& Picture() { return mPicture; }

public slots:
    void UpdateMeter(int16_t* pLevel);
    void UpdateBalasticLabel(QString text);
    void UpdateMeterWithRepaint(int16_t* pLevel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetLevel(int16_t level, int16_t peak);

    cScaleColorBoundarySet mBoundaries;
    int miReference = 100;
    bool mbFullRepaint = false;
    bool mbForcedRepaint = false;
    ScalePictureLoudness mPicture;
};

} // namespace touchdeck
