/*
 * Shows a scrolling list of two-line texts, name above value. The constructor turns the sample
 * table into lines through SampleLines and Line, puts them in the model and attaches the model to
 * the view; SetLines later hands other lines to the same model. ScrollBy works on the view's
 * scroll bar alone and leaves the lines untouched.
 */
#include "DolbyMetaData.h"

#include "DolbyMessageDataModel.h"
#include "style/ScrollBarStyle.h"
#include "widgets/WholeRowsView.h"

#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A plain array keeps both the order and repeated names: "Dynamic compression word" occurs twice,
// with 1 and with 6, which a map keyed by name could not hold.
struct SampleItem
{
    const char* name;
    int value;
};

// In display order: the left column of each row of the sample table before
// its right column.
const SampleItem kSampleItems[] = {
    {"Band", 0},
    {"Center trim", 16},
    {"CRC errors", 0},
    {"Decode error count", 0},
    {"Height trim", 6},
    {"Number of bed objects", 12},
    {"Number of dynamic objects", 0},
    {"Audio coding mode", 7},
    {"Type of A/D converter technology", 0},
    {"Bitstream Identification", 16},
    {"Bitstream mode", 0},
    {"RF compression word", 6},
    {"Data rate (in kbps)", 640},
    {"Dialogue normalization value (in dB)", -21},
    {"Dynamic compression word", 1},
    {"Downmix Scale factor (in dB)", 16},
    {"Dolby Surround EX mode", 1},
    {"Dolby surround mode", 1},
    {"Dynamic compression word", 6},
    {"External programme first auxiliary channel Scale factor (in dB)", 16},
    {"External programme second auxiliary channel Scale factor (in dB)", 16},
    {"Center channel Scale factor (in dB)", 16},
    {"Left channel Scale factor (in dB)", 16},
    {"Left Surround channel Scale factor (in dB)", 16},
    {"Right channel Scale factor (in dB)", 16},
    {"Right Surround channel Scale factor (in dB)", 16},
    {"Scale factor (in dB)", 0},
    {"LFE channel status", 1},
    {"Nominal downmix level of the Center channel w.r.t. L/R (Lo/Ro downmix)", 4},
    {"Nominal downmix level of the surround channels w.r.t L/R (Lo/Ro downmix)", 6},
    {"Nominal downmix level of the Center channel w.r.t. L/R (Lt/Rt downmix)", 4},
    {"Nominal downmix level of the surround channels w.r.t L/R (Lt/Rt downmix)", 6},
    {"", 1},
    {"Mean angle of rotation index", 0},
    {"Program scale factor does not exist", 0},
    {"Room type", 2},
    {"Surround trim", 8},
    {"Type", 0},
};

} // namespace

cDolbyMetaData::cDolbyMetaData(QWidget* parent)
    : QFrame(parent)
{
    setStyleSheet(QStringLiteral("QFrame{border: 2px solid grey;background-color: black;}"));
    mpView = new tWholeRowsView<QListView>(this);
    mpView->setStyleSheet(QStringLiteral("QListView {background-color: black;color:white;font: 14px;"
                                         "text-align:center;margin:0px;border: 0px solid black;}"));
    // Lays the items out again when the view is resized, so the wrapped names follow the new
    // width.
    mpView->setResizeMode(QListView::Adjust);
    mpView->setWordWrap(true);
    // The bar then counts items instead of pixels, which ScrollBy relies on: a step of 1 is one
    // entry, not one pixel.
    mpView->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A bar that stays visible keeps the width for the text, and so its wrapping, the same however
    // many lines there are.
    mpView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mpView->verticalScrollBar()->setStyleSheet(
        QString::fromLatin1(cScrollBarStyle::Get("Green", "GreenDark", "GrayLight", "GrayDark")));
    // Owned by this frame: setModel does not take ownership of a model.
    mpModel = new cDolbyMessageDataModel(this);
    mpModel->setData(SampleLines());
    mpView->setModel(mpModel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(mpView);
}

// The line break inside the text puts the value under its name: "Room type" and "2" give "Room
// type \n 2".
QString cDolbyMetaData::Line(const QString& name, const QString& value)
{
    return name + QStringLiteral(" \n ") + value;
}

QList<QString> cDolbyMetaData::SampleLines()
{
    QList<QString> lines;
    for (const SampleItem& item : kSampleItems)
        lines.append(Line(QString::fromLatin1(item.name), QString::number(item.value)));
    return lines;
}

void cDolbyMetaData::SetLines(const QList<QString>& lines)
{
    mpModel->setData(lines);
}

void cDolbyMetaData::ScrollBy(int step)
{
    // Bar values grow downwards, hence the minus: from 5, a step of +1 gives 4. QScrollBar keeps
    // the value within its range, so +1 at the top stays at 0.
    QScrollBar* bar = mpView->verticalScrollBar();
    bar->setValue(bar->value() - step);
}
