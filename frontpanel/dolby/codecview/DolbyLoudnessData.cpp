#include "DolbyLoudnessData.h"

#include "DolbyText.h"

#include "style/ButtonStyle.h"
#include "widgets/FontFit.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const char* const kReadoutNames[cDolbyLoudnessData::kReadouts] = {
    "Integ. Ungated Loudness",      "S.T. 10s Ungated Loudness", "Integ. Level Gated Loudness",
    "S.T. 10s Gated Loudness",      "Integ. Speech Gated Loudness", "S.T. 3s Ungated Loudness",
    "Integ. Loudness Range",        "Momentary Loudness",        "Integ. Speech Percentage",
    "Sample Peak",                  "True Peak",                 "Dialnorm",
};

constexpr int kLabelHeight = 23;
constexpr int kNamePoints = 9;
// A further pair sits this much lower, as far as six rows fit the tab.
constexpr int kRowSpacing = 2;

QLabel* MakeLabel(QWidget* parent, const QString& text, const char* style, int points, int width)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    SetFontPoints(label, points);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumWidth(width);
    label->setFixedHeight(kLabelHeight);
    // Two pairs share a 320-pixel row: the labels take what the grid gives
    // them and the names wrap and shrink to fit (resizeEvent).
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setWordWrap(true);
    return label;
}

} // namespace

cDolbyLoudnessData::cDolbyLoudnessData(QWidget* parent)
    : QFrame(parent)
{
    setStyleSheet(QStringLiteral("QFrame{border: 2px solid grey;background-color: black;}"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(kRowSpacing);
    for (int i = 0; i < kReadouts; ++i) {
        mpNames[i] = MakeLabel(this, QString::fromLatin1(kReadoutNames[i]), "Maroon", kNamePoints, 220);
        mpValues[i] = MakeLabel(this, QStringLiteral("-0.0"), "GrayBlack", 12, 200);
        const int row = i / 2;
        const int column = (i % 2) * 2;
        grid->addWidget(mpNames[i], row, column);
        grid->addWidget(mpValues[i], row, column + 1);
    }
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 5);
    grid->setColumnStretch(3, 2);
}

void cDolbyLoudnessData::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    for (QLabel* name : mpNames) {
        SetFontPoints(name, kNamePoints);
        SetFontPoints(name, ShrinkFontToFit(name->text(), name));
    }
}

void cDolbyLoudnessData::SetLoudness(const dlb_pwk_m_loud_meter_callback_data& data)
{
    const double values[kReadouts] = {
        data.integrated_ungated,      data.short_term_10s_ungated, data.integrated_level_gated,
        data.short_term_10s_gated,    data.integrated_speech_gated, data.short_term_3s_ungated,
        data.loudness_range,          data.momentary,              data.speech_percentage,
        data.sample_peak,             data.true_peak,              double(data.dialnorm),
    };
    for (int i = 0; i < kReadouts; ++i)
        mpValues[i]->setText(TwoDecimals(values[i]));
}
