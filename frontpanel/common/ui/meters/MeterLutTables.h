#pragma once
// The selected meter scale: which table maps levels to rows, its reference
// level, its marks with their texts and its colour zones. GUI thread only.

#include "meters/ColorBound.h"
#include "style/FpCommon.h"

#include <QColor>
#include <QObject>

#include <cstdint>

// One scale mark: the row it stands at and its text (leading blanks kept).
struct ScaleMark_t
{
    int16_t Row = 0;
    char Text[9] = {};
};

class MeterLutTables : public QObject
{
    Q_OBJECT

public:
    explicit MeterLutTables(QObject* parent = nullptr);

    // Selects the scale's table, reference, marks and colour zones; returns 0.
    // A number outside 0..7 is stored and selects the AES table only; the
    // reference, marks and zones of the previous scale remain.
    int SetTable(eScales scale);

    void SetScaleEBU();
    void SetScaleAES();
    void SetScaleDin();
    void SetScaleBBC();
    void SetScaleStdVu();
    void SetScaleExtVu();
    void SetScaleNordic();

    // Replaces both levels (whole dB full scale) by their rows; returns 0.
    int GetMeterHeightPixels(int16_t* first, int16_t* second) const;
    // The selected scale's marks and their number; null (count unchanged)
    // for an unknown scale number.
    const ScaleMark_t* GetScales(int16_t* count) const;
    // True for every scale but AES.
    bool IsBallasticPpmMeter() const;
    const ColorBound_t* GetColorBoundary(int16_t* count) const;
    // Appends a zone; a sixth stops the program.
    void SetColorBouandary(int16_t level, uint16_t row, const QColor& colour);
    void ColorBoundaryClear();
    // Move the first zone's top (where yellow begins) or the second's (where
    // red begins) to the level (whole dB relative to the reference) and its
    // row in the table; return the new row.
    int SetYellowColorBoundary(int dB, const int16_t* table);
    int SetRedColorBoundary(int dB, const int16_t* table);
    // Both of the above on the table of `scale`; returns the red row.
    int ChangeColorBouandary(int redDb, int yellowDb, eScales scale);

    // The table a scale number uses (AES for numbers without a table).
    static const int16_t* TableOf(eScales scale);

    eScales Scale() const { return meScale; }
    int Reference() const { return miReference; }
    const int16_t* Table() const { return mpTable; }
    int16_t Rows() const { return miRows; }

private:
    struct MarkLevel
    {
        int dB;
        const char* text;
    };
    void SetMarks(ScaleMark_t* marks, const MarkLevel* levels, int count, const int16_t* table);
    void SetBounds(const int16_t* table, int greenDb100, int yellowDb100, int redDb100);
    int MoveBound(int index, int dB, const int16_t* table);

    int miReference = 0;
    int16_t miRows;
    const int16_t* mpTable;
    eScales meScale = SCALE_AES;
    ColorBoundList mZones;
    ScaleMark_t mEbuMarks[7];
    ScaleMark_t mAesMarks[5];
    ScaleMark_t mDinMarks[6];
    ScaleMark_t mNordicMarks[9];
    ScaleMark_t mStdVuMarks[6];
    ScaleMark_t mExtVuMarks[6];
};
