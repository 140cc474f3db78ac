#pragma once
// The headers of a meter widget's shown meters, laid out together so that
// neighbours agree. Each header stands in a cell of the header band centred
// over its bar: one row of cells one column wide (at most kMaxCellWidth)
// where every text fits its mark there in readable type; otherwise two
// rows, the meters from the left alternating up and down, each cell two
// columns wide (its neighbours on its row are two columns away). One font
// for every text: the designed "Serif" 10 points in pixels on the device,
// at the largest size down to the readable floor at which every text stands
// whole on its mark (HeaderMark.h).

#include "meters/HeaderMark.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPaintDevice;

struct MeterHeaderSlot_s
{
    QString text;
    HeaderMark::Kind mark = HeaderMark::Kind::None;
    double centreX = 0; // the middle of the meter's bar
    bool alignLeft = false;
};

struct MeterHeaderPlace_s
{
    HeaderMark mark;
    QPointF origin; // where the text's baseline starts
    QRectF ink;     // where its letters stand
};

class MeterHeaderLayout
{
public:
    // The band: under the loudness bracket and the widgets along the top of
    // the pages, above the clusters' frames.
    static constexpr int kTop = 34;
    static constexpr int kHeight = 21;
    static constexpr int kMaxCellWidth = 24;

    MeterHeaderLayout() = default;
    // The slots in column order, for columns of that width, on the device.
    MeterHeaderLayout(const std::vector<MeterHeaderSlot_s>& headers, int columnWidth, const QPaintDevice* device);

    const QFont& Font() const { return mFont; }
    bool TwoRows() const { return mbTwoRows; }
    // False when some text stands whole on its mark at no readable size (it
    // is then centred on its cell at the floor).
    bool Fits() const { return mbFits; }
    const std::vector<MeterHeaderPlace_s>& Places() const { return mPlaces; }

private:
    QRectF Cell(size_t index, bool twoRows) const;
    std::vector<HeaderMark> Marks(bool twoRows) const;
    bool Place(const std::vector<HeaderMark>& marks, const QFont& font);

    std::vector<MeterHeaderSlot_s> mSlots;
    int miColumnWidth = 0;
    QFont mFont;
    bool mbTwoRows = false;
    bool mbFits = true;
    std::vector<MeterHeaderPlace_s> mPlaces;
};
