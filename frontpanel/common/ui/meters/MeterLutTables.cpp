/*
 * Keeps what belongs to the selected meter scale: its level-to-row table, reference level, marks
 * and colour zones. SetTable selects a scale and has the matching SetScale method fill in the
 * marks and zones; levels are then turned into rows by GetMeterHeightPixels. Marks, zone edges and
 * levels go through the same lookup, in hundredths of a dB relative to the reference, which is
 * what makes them line up on the bar. Zone edges can be moved afterwards, but the next SetTable
 * for a known scale builds them anew.
 */
#include "meters/MeterLutTables.h"

#include "meters/MeterLutHelpers.h"
#include "meters/MeterScaleTables.h"
#include "style/SystemColor.h"

#include <cstring>

namespace {

// Takes the length from the array's type, so a mark list can grow or shrink without a count to
// keep in step; a pointer does not compile here.
template <class T, int N>
constexpr int CountOf(const T (&)[N])
{
    return N;
}

} // namespace

MeterLutTables::MeterLutTables(QObject* parent)
    : QObject(parent)
    , miRows(kMeterRows)
    , mpTable(AES_TABLE)
{
    SetScaleAES();
}

int MeterLutTables::SetTable(eScales scale)
{
    meScale = scale;
    mpTable = TableOf(scale);
    switch (scale) {
    case SCALE_EBU:
        miReference = -18;
        SetScaleEBU();
        break;
    case SCALE_AES:
    case SCALE_AES_ALT:
        miReference = 0;
        SetScaleAES();
        break;
    case SCALE_DIN:
        miReference = -15;
        SetScaleDin();
        break;
    case SCALE_BBC:
        miReference = -18;
        SetScaleBBC();
        break;
    case SCALE_VU:
        miReference = -20;
        SetScaleStdVu();
        break;
    case SCALE_EXTVU:
        miReference = -20;
        SetScaleExtVu();
        break;
    case SCALE_NORDIC:
        miReference = -18;
        SetScaleNordic();
        break;
    default:
        break;
    }
    return 0;
}

const int16_t* MeterLutTables::TableOf(eScales scale)
{
    switch (scale) {
    case SCALE_EBU:
    // These two scales share table, reference and zones and differ only in their mark texts.
    case SCALE_BBC:
        return EBU_TABLE;
    case SCALE_DIN:
        return DIN_TABLE;
    case SCALE_VU:
        return STDVU_TABLE;
    case SCALE_EXTVU:
        return EXTVU_TABLE;
    case SCALE_NORDIC:
        return NORDIC_TABLE;
    default:
        return AES_TABLE;
    }
}

void MeterLutTables::SetMarks(ScaleMark_t* marks, const MarkLevel* levels, int count, const int16_t* table)
{
    for (int i = 0; i < count; ++i) {
        // The levels are relative to the scale's reference, so no reference is taken off here. The
        // caller's list must not be longer than the array of marks it fills.
        marks[i].Row = int16_t(GetPixelFromDBx100(int16_t(levels[i].dB * 100), table, miRows));
        std::strncpy(marks[i].Text, levels[i].text, sizeof marks[i].Text - 1);
        // strncpy writes no terminator when the text fills the space it is given, so the last byte
        // is set by hand.
        marks[i].Text[sizeof marks[i].Text - 1] = '\0';
    }
}

// Each value is the upper end of its zone, in hundredths of a dB: on the AES scale green ends at
// -30 dB, yellow at -20 and red at 0. The order green, yellow, red matters twice, as the bar is
// filled from the bottom and MoveBound's callers address the zones by index.
void MeterLutTables::SetBounds(const int16_t* table, int greenDb100, int yellowDb100, int redDb100)
{
    // Without this the new zones would be added behind those of the scale selected before.
    ColorBoundaryClear();
    const struct
    {
        int level;
        const char* colour;
    } bounds[] = {{greenDb100, "Green"}, {yellowDb100, "Yellow"}, {redDb100, "Red"}};
    for (const auto& b : bounds) {
        const int16_t level = int16_t(b.level);
        SetColorBouandary(level, uint16_t(GetPixelFromDBx100(level, table, miRows)),
                          cSysColor::GetColor(QString::fromLatin1(b.colour)));
    }
}

void MeterLutTables::SetScaleEBU()
{
    static const MarkLevel marks[] = {{12, "+12"}, {8, " +8"}, {4, " +4"}, {0, "  0"},
                                      {-4, " -4"}, {-8, " -8"}, {-12, "-12"}};
    SetMarks(mEbuMarks, marks, CountOf(marks), EBU_TABLE);
    SetBounds(EBU_TABLE, 0, 800, 1300);
}

void MeterLutTables::SetScaleBBC()
{
    static const MarkLevel marks[] = {{12, "7"}, {8, "6"}, {4, "5"}, {0, "4"}, {-4, "3"}, {-8, "2"}, {-12, "1"}};
    // Writes into the same marks as the EBU scale, so the texts there are those of whichever of
    // the two was set last. One step of the BBC numbers is 4 dB, with \"4\" at the reference.
    SetMarks(mEbuMarks, marks, CountOf(marks), EBU_TABLE);
    SetBounds(EBU_TABLE, 0, 800, 1300);
}

void MeterLutTables::SetScaleAES()
{
    static const MarkLevel marks[] = {{0, "-00"}, {-20, "-20"}, {-30, "-30"}, {-40, "-40"}, {-60, "-60"}};
    SetMarks(mAesMarks, marks, CountOf(marks), AES_TABLE);
    SetBounds(AES_TABLE, -3000, -2000, 0);
}

void MeterLutTables::SetScaleDin()
{
    static const MarkLevel marks[] = {{5, " +5"}, {0, "  0"}, {-5, " -5"}, {-10, "-10"}, {-30, "-30"}, {-45, "-45"}};
    SetMarks(mDinMarks, marks, CountOf(marks), DIN_TABLE);
    SetBounds(DIN_TABLE, -500, 0, 550);
}

void MeterLutTables::SetScaleNordic()
{
    static const MarkLevel marks[] = {{12, "+12"}, {6, " +6"},   {0, "  T"},   {-6, " -6"},  {-12, "-12"},
                                      {-18, "-18"}, {-24, "-24"}, {-30, "-30"}, {-36, "-36"}};
    SetMarks(mNordicMarks, marks, CountOf(marks), NORDIC_TABLE);
    SetBounds(NORDIC_TABLE, -1000, 0, 1250);
}

void MeterLutTables::SetScaleStdVu()
{
    static const MarkLevel marks[] = {{3, " +3"}, {0, "  0"}, {-3, " -3"}, {-10, "-10"}, {-15, "-15"}, {-20, "-20"}};
    SetMarks(mStdVuMarks, marks, CountOf(marks), STDVU_TABLE);
    SetBounds(STDVU_TABLE, -300, 0, 350);
}

void MeterLutTables::SetScaleExtVu()
{
    static const MarkLevel marks[] = {{10, "+10"}, {0, "  0"}, {-10, "-10"}, {-20, "-20"}, {-30, "-30"}, {-50, "-50"}};
    SetMarks(mExtVuMarks, marks, CountOf(marks), EXTVU_TABLE);
    SetBounds(EXTVU_TABLE, -1000, 0, 1600);
}

int MeterLutTables::GetMeterHeightPixels(int16_t* first, int16_t* second) const
{
    for (int16_t* level : {first, second}) {
        // Each level is replaced in place by its row, and a null pointer is skipped. On the DIN
        // scale, with its reference of -15, a level of -20 becomes -500 and so lands on the row
        // where green ends. The sum is done in long, so that extreme levels reach the clamp
        // without overflowing.
        if (level != nullptr)
            *level = int16_t(
                GetPixelFromDBx100(ClampLevelX100((long(*level) - miReference) * 100), mpTable, uint16_t(miRows)));
    }
    return 0;
}

const ScaleMark_t* MeterLutTables::GetScales(int16_t* count) const
{
    const ScaleMark_t* marks = nullptr;
    int16_t n = 0;
    switch (meScale) {
    case SCALE_EBU:
    case SCALE_BBC:
        marks = mEbuMarks, n = CountOf(mEbuMarks);
        break;
    case SCALE_AES:
    case SCALE_AES_ALT:
        marks = mAesMarks, n = CountOf(mAesMarks);
        break;
    case SCALE_DIN:
        marks = mDinMarks, n = CountOf(mDinMarks);
        break;
    case SCALE_VU:
        marks = mStdVuMarks, n = CountOf(mStdVuMarks);
        break;
    case SCALE_EXTVU:
        marks = mExtVuMarks, n = CountOf(mExtVuMarks);
        break;
    case SCALE_NORDIC:
        marks = mNordicMarks, n = CountOf(mNordicMarks);
        break;
    default:
        // An unknown scale gives null and leaves the count untouched, so the caller must test the
        // pointer before using the count.
        return nullptr;
    }
    if (count != nullptr)
        *count = n;
    return marks;
}

bool MeterLutTables::IsBallasticPpmMeter() const
{
    // Rests on the order of the values in eScales: a scale added between the two ends counts as
    // ballistic unless it is excluded here as SCALE_AES is.
    return meScale >= SCALE_EBU && meScale <= SCALE_NORDIC && meScale != SCALE_AES;
}

const ColorBound_t* MeterLutTables::GetColorBoundary(int16_t* count) const
{
    if (count != nullptr)
        *count = mZones.miCount;
    // This is the object's own list, not a copy, so later changes to the zones show through the
    // pointer.
    return mZones.mBounds;
}

void MeterLutTables::SetColorBouandary(int16_t level, uint16_t row, const QColor& colour)
{
    mZones.Add(level, row, colour);
}

void MeterLutTables::ColorBoundaryClear()
{
    mZones.Clear();
}

int MeterLutTables::MoveBound(int index, int dB, const int16_t* table)
{
    const int16_t level = ClampLevelX100(long(dB) * 100);
    const int row = GetPixelFromDBx100(level, table, uint16_t(miRows));
    // With no zone at that index nothing is moved, but the row is still returned. The zone keeps
    // its colour, and its neighbours are not checked, so the caller must keep the edges in order.
    if (index < mZones.miCount) {
        mZones.mBounds[index].Level = level;
        mZones.mBounds[index].Row = uint16_t(row);
    }
    return row;
}

int MeterLutTables::SetYellowColorBoundary(int dB, const int16_t* table)
{
    // Yellow begins where green ends, so the edge to move is the upper end of zone 0; in the same
    // way red begins at the end of zone 1.
    return MoveBound(0, dB, table);
}

int MeterLutTables::SetRedColorBoundary(int dB, const int16_t* table)
{
    return MoveBound(1, dB, table);
}

int MeterLutTables::ChangeColorBouandary(int redDb, int yellowDb, eScales scale)
{
    // The scale given here only picks the table for the lookup; the selected scale, its reference
    // and its marks stay as they are. The result is the row of the red edge.
    const int16_t* table = TableOf(scale);
    SetYellowColorBoundary(yellowDb, table);
    return SetRedColorBoundary(redDb, table);
}
