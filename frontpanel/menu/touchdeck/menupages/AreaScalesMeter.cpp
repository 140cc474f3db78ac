/*
 * Previews one of seven meter scales with its labels and colour segments. ConfigureScale loads a
 * row of a constant table into the picture, together with the colour boundaries kept for that
 * scale. SetRedLevel and SetYellowLevel change just the picture and StoreBoundaries just the kept
 * set, so a trial boundary is lost at the next ConfigureScale unless it was stored too. Levels
 * pass through SetLevel, and two flags tell the next paint how much to redraw.
 */
#include "AreaScalesMeter.h"

#include "meters/MeterScaleTables.h"
#include "style/SystemColor.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace touchdeck {

namespace {

struct ScaleLabel_s
{
    // Hundredths of a dB relative to the reference. The text need not be that number: on scale 3,
    // -1200 is labelled "  1".
    int16_t level;
    const char* text;
};

// One scale's preview: its table, limits and reference (dB), labels,
// linear-table span and bottom, and the level the page shows on it.
struct ScaleConfig_s
{
    const int16_t* table;
    float minimum;
    float maximum;
    int reference;
    std::vector<ScaleLabel_s> labels;
    int span;
    int bottom;
};

const std::vector<ScaleLabel_s> kEbuLabels{{-1200, "-12"}, {-800, " -8"}, {-400, " -4"}, {0, "  0"},
                                            {400, " +4"},   {800, " +8"},  {1200, "+12"}};

const ScaleConfig_s& Config(int index)
{
    // Built on the first call and kept. Row 0 copies kEbuLabels, so that list must be constructed
    // by then.
    static const ScaleConfig_s kConfigs[AreaScalesMeter::kScaleCount] = {
        {EBU_TABLE, -13.25F, 13.0F, -18, kEbuLabels, 26, 13},
        {AES_TABLE, -72.0F, 0.0F, 0, {{-6000, "-60"}, {-4000, "-40"}, {-3000, "-30"}, {-2000, "-20"}, {0, "-00"}}, 60, 72},
        {DIN_TABLE, -53.0F, 5.5F, -15,
         {{-4500, "-45"}, {-3000, "-30"}, {-1000, "-10"}, {-500, " -5"}, {0, "  0"}, {500, " +5"}}, 58, 53},
        {EBU_TABLE, -13.25F, 13.0F, -18,
         {{-1200, "  1"}, {-800, "  2"}, {-400, "  3"}, {0, "  4"}, {400, "  5"}, {800, "  6"}, {1200, "  7"}}, 26, 13},
        {STDVU_TABLE, -45.0F, 3.5F, -20,
         {{-2000, "-20"}, {-1500, "-15"}, {-1000, "-10"}, {-300, " -3"}, {0, "  0"}, {300, " +3"}}, 26, 13},
        {EXTVU_TABLE, -56.0F, 16.0F, -20,
         {{-5000, "-50"}, {-3000, "-30"}, {-2000, "-20"}, {-1000, "-10"}, {0, "  0"}, {1000, "+10"}}, 26, 13},
        {NORDIC_TABLE, -44.0F, 12.5F, -18,
         {{-3600, "-36"}, {-3000, "-30"}, {-2400, "-24"}, {-1800, "-18"}, {-1200, "-12"}, {-600, " -6"}, {0, "  T"},
          {600, " +6"}, {1200, "+12"}},
         26, 13},
    };
    return kConfigs[index >= 0 && index < AreaScalesMeter::kScaleCount ? index : 1];
}

} // namespace

AreaScalesMeter::AreaScalesMeter(QWidget* parent)
    : Area(QPoint(235, 58), QSize(80, 167), QColor(Qt::black), false, parent)
{
    // The bar keeps what it drew: nothing erases the panel before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Fills just the kept set; the picture has no scale until ConfigureScale runs.
    ResetBoundaries();
}

void AreaScalesMeter::ConfigureScale(int index)
{
    const ScaleConfig_s& c = Config(index);
    mPicture.SetScaleTable(c.table);
    mPicture.SetSpan(c.span);
    mPicture.SetBottom(c.bottom);
    // Comes after the table, span and bottom are set, so that the rebuild sees the new scale.
    mPicture.RebuildLevelTable();
    mPicture.SetMinimum(c.minimum);
    mPicture.SetMaximum(c.maximum);
    miReference = c.reference;
    mPicture.ClearScaleLabels();
    for (const ScaleLabel_s& label : c.labels)
        mPicture.AddScaleLabel(label.level, label.text);
    // The same fallback as in Config, so that an index of 9 gets both the labels and the
    // boundaries of row 1.
    ApplyBoundaries(index >= 0 && index < kScaleCount ? index : 1);
    mPicture.ClearRefLabels();
    mPicture.AddRefLabel(0, QByteArray::number(c.reference).constData());
    mPicture.UpdateLabelRows();
    // Set before repaint(), which paints at once. On a hidden panel repaint() does nothing and the
    // flag waits for the next paint.
    mbFullRepaint = true;
    repaint();
}

void AreaScalesMeter::ApplyBoundaries(int index)
{
    mPicture.ClearBoundaries();
    // The order fixes the positions: green 0, yellow 1, red 2. SetYellowLevel and SetRedLevel
    // address their boundary by these numbers.
    mPicture.AddBoundary(GreenLevel(index), cSysColor::GetColor(QStringLiteral("Green")));
    mPicture.AddBoundary(YellowLevel(index), cSysColor::GetColor(QStringLiteral("Yellow")));
    mPicture.AddBoundary(RedLevel(index), cSysColor::GetColor(QStringLiteral("Red")));
    mPicture.UpdateColours();
}

void AreaScalesMeter::ResetBoundaries()
{
    mBoundaries.ResetToDefaults();
}

void AreaScalesMeter::SetRedLevel(int dB)
{
    // The clamp keeps the product within int16: 400 dB is held at 300 and gives 30000, while 40000
    // would not fit.
    mPicture.SetBoundaryLevel(2, static_cast<int16_t>(std::clamp(dB, -300, 300) * 100));
    mPicture.UpdateColours();
    mbFullRepaint = true;
    repaint();
}

void AreaScalesMeter::SetYellowLevel(int dB)
{
    mPicture.SetBoundaryLevel(1, static_cast<int16_t>(std::clamp(dB, -300, 300) * 100));
    mPicture.UpdateColours();
    mbFullRepaint = true;
    repaint();
}

void AreaScalesMeter::StoreBoundaries(int index, int redDb, int yellowDb)
{
    // The picture does not change here; it takes the stored values at the next ApplyBoundaries.
    mBoundaries.SetRed(index, static_cast<int16_t>(std::clamp(redDb, -300, 300) * 100));
    mBoundaries.SetYellow(index, static_cast<int16_t>(std::clamp(yellowDb, -300, 300) * 100));
}

void AreaScalesMeter::SetLevel(int16_t level, int16_t peak)
{
    // Hundredths relative to the reference, kept within the level range.
    const int relative = std::clamp((static_cast<int>(level) - miReference) * 100, -32768, 32767);
    // On a scale with reference -18, a level of -20 arrives here as -200. The clamp above makes
    // the cast lossless.
    const int16_t levels[1] = {static_cast<int16_t>(relative)};
    const int16_t peaks[1] = {peak};
    mPicture.SetLevels(peaks, levels, 1);
}

void AreaScalesMeter::UpdateMeter(int16_t* pLevel)
{
    if (pLevel == nullptr)
        return;
    SetLevel(*pLevel, kLevelNone);
    update();
}

void AreaScalesMeter::UpdateBalasticLabel(QString text)
{
    (void)text;
}

void AreaScalesMeter::UpdateMeterWithRepaint(int16_t* pLevel)
{
    if (pLevel == nullptr)
        return;
    // Unlike UpdateMeter, this passes a peak of 0 instead of kLevelNone and sends the next paint
    // through the forced branch.
    SetLevel(*pLevel, 0);
    mbForcedRepaint = true;
    update();
}

void AreaScalesMeter::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    // This branch already draws the whole picture, so it clears both flags and skips the normal
    // bar paint.
    if (mbForcedRepaint) {
        mPicture.PaintFull(painter);
        mPicture.PaintForced(painter);
        mbForcedRepaint = false;
        mbFullRepaint = false;
        return;
    }
    if (mbFullRepaint) {
        mPicture.PaintFull(painter);
        mbFullRepaint = false;
    }
    mPicture.Paint(painter);
}

void AreaScalesMeter::showEvent(QShowEvent* event)
{
    Area::showEvent(event);
    // Pixels kept from before hiding are not relied on, so the first paint after showing draws
    // everything.
    mbFullRepaint = true;
    update();
}

} // namespace touchdeck
