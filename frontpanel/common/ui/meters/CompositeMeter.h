#pragma once
// One channel of the audio meter: its bar, peak marker, phase strip, header
// (channel number or route text, with the route or Dolby mark) and the scale
// lines, with what the widget keeps about the channel. x is the column's
// left edge, y the bottom of the bar.

#include "meters/MeterBar.h"
#include "meters/MeterDraw.h"
#include "meters/MeterLevelLineAndLabel.h"
#include "meters/PeakIndicator.h"
#include "meters/PhaseIndicator.h"

#include "SettingsTypes.h"

#include <QPainterPath>
#include <QRect>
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

    // Rebuilds the route, centre, square and Dolby outlines for the current x;
    // call whenever x changes.
    void setRoutePath();
    // Peak marker, bar and phase strip at this meter's x, y and width.
    void Draw(QPainter& painter);
    // The header: the text in black, then the Dolby or route mark with the
    // text again over it.
    void DrawChannelRouteInfo(QPainter& painter);
    // The header text: the channel number (empty for none) while the
    // channel number is shown, else the route text.
    QString HeaderText() const;
    // The selection frame while highlighted or soloed.
    void DrawMeterSelection(QPainter& painter) const;
    // A scale line at the row (gray) with its text (white) across the area.
    void AddScaleLines(int row, const char* text, int areaWidth);
    void RemoveScaleLines();
    // The scale lines and their texts; without `rightTexts` the texts stand
    // only left of the lines. The numbers are not used.
    void DrawLines(QPainter& painter, int, int, int, int, bool rightTexts = true);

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

    QPainterPath mLeftArrow;
    QPainterPath mRightArrow;
    QPainterPath mCentreMark;
    QPainterPath mSquare;
    QPainterPath mDolbyLeft;
    QPainterPath mDolbyRight;
    QRect mDolbyBox;

    float mfBarFraction = 0.7f;
    float mfPhaseFraction = 0.15f;
    uint16_t muScaleRows = 157;

    PeakIndicator mPeak;
    PhaseIndicator mPhase;
    MeterBar mBar;
    MeterLevelLineAndLabel mLines;
    int miNumScaleLines = 0;

private:
    void DrawMark(QPainter& painter, const QPainterPath& mark, const char* colour);
};
