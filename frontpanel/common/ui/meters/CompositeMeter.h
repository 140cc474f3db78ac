#pragma once
// One channel of the audio meter: its bar, peak marker, phase strip, header
// (channel number or route text, on the route or Dolby mark) and the scale
// lines, with what the widget keeps about the channel. x is the column's
// left edge, y the bottom of the bar.

#include "meters/HeaderMark.h"
#include "meters/MeterBar.h"
#include "meters/MeterDraw.h"
#include "meters/MeterHeaderLayout.h"
#include "meters/MeterLevelLineAndLabel.h"
#include "meters/PeakIndicator.h"
#include "meters/PhaseIndicator.h"

#include "SettingsTypes.h"

#include <QFont>
#include <QString>

#include <cstdint>

class QPainter;

// Dolby detection states the header knows.
enum DolbyDetectState_e : int {
    DOLBY_STATE_CENTRE_RED = 4,
    DOLBY_STATE_PAIR_BLUE = 6,
    DOLBY_STATE_PAIR = 7,
    DOLBY_STATE_NONE = 8,
};

// Header text alignments.
constexpr int kHeaderCentred = 132;    // Qt::AlignHCenter | Qt::AlignVCenter
constexpr int kHeaderLeftCentred = 129; // Qt::AlignLeft | Qt::AlignVCenter

class CompositeMeter : public meterDraw
{
public:
    CompositeMeter();

    // Peak marker, bar and phase strip at this meter's x, y and width.
    void Draw(QPainter& painter);
    // The header as laid out (SetHeader): the mark, then the text on it.
    void DrawChannelRouteInfo(QPainter& painter);
    // The header text: the channel number (empty for none) while the
    // channel number is shown, else the route text.
    QString HeaderText() const;
    // The mark the header shows by the Dolby detection state and the route:
    // the Dolby pair's (on its first meter; its second carries its text on
    // it), the centre mark for Dolby alone or the centre route, none for a
    // meter without channel, else the route's arrow or the square.
    HeaderMark::Kind MarkKind() const;
    // Where the header stands, in the font of every header of the widget.
    void SetHeader(const QFont& font, const MeterHeaderPlace_s& place);
    const QFont& HeaderFont() const { return mHeaderFont; }
    const MeterHeaderPlace_s& HeaderPlace() const { return mHeaderPlace; }
    // The selection frame while highlighted or soloed.
    void DrawMeterSelection(QPainter& painter) const;
    // A scale line at the row (gray) with its text (white) across the area.
    void AddScaleLines(int row, const char* text, int areaWidth);
    void RemoveScaleLines();
    // The scale lines and their texts; without `rightTexts` the texts stand
    // only left of the lines; the lines leave out `keepClear`. The numbers
    // are not used.
    void DrawLines(QPainter& painter, int, int, int, int, bool rightTexts = true,
                   const QVector<QRectF>& keepClear = {});

    QString msClusterName;
    int miClusterId = 0;
    bool mbMuteOnRecall = false;
    int miChannelNumber = -1;
    AudioSpeakerType_e meSpeakerType = AST_NONE;
    int miGain = 0;
    int miRoute = 8;
    int miDolbyState = DOLBY_STATE_NONE;
    bool mbSecondOfPair = false;
    bool mbShowChannelNumber = true;
    QString msHeaderText;
    int miHeaderAlignment = kHeaderCentred;
    QString msDolbyIconColour;

    float mfBarFraction = 0.7f;
    float mfPhaseFraction = 0.15f;
    uint16_t muScaleRows = 157;

    PeakIndicator mPeak;
    PhaseIndicator mPhase;
    MeterBar mBar;
    MeterLevelLineAndLabel mLines;
    int miNumScaleLines = 0;

private:
    // The mark's colour by the detection state and the route.
    QColor MarkColour() const;

    QFont mHeaderFont;
    MeterHeaderPlace_s mHeaderPlace;
};
