#include "DolbyLoudnessData.h"

#include "DolbyText.h"

#include "style/ButtonStyle.h"
#include "widgets/FontFit.h"
#include "widgets/TextFit.h"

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
// A name takes two lines of the smallest readable type (25 pixels): the
// label gives up its padding above and below for them (23 pixels with 3 of
// padding each way held one line, and the longer names lost their second).
constexpr int kNameHeight = 25;
const char kNameSheet[] = "QLabel{padding-top: 0px;padding-bottom: 0px;}";

QLabel* MakeLabel(QWidget* parent, const QString& sheet, int points, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(sheet);
    SetReadablePoints(label, points);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumWidth(width);
    label->setFixedHeight(height);
    // Two pairs share a 320-pixel row: the labels take what the grid gives
    // them.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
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
    const QString nameSheet = cButtonStyle::Get(QStringLiteral("Maroon")) + QLatin1String(kNameSheet);
    for (int i = 0; i < kReadouts; ++i) {
        mpNames[i] = MakeLabel(this, nameSheet, kNamePoints, 220, kNameHeight);
        mpNames[i]->setWordWrap(true);
        // The names shrink and wrap to whatever width the grid gives them.
        KeepFitted(mpNames[i], QString::fromLatin1(kReadoutNames[i]));
        mpValues[i] = MakeLabel(this, cButtonStyle::Get(QStringLiteral("GrayBlack")), 12, 200, kLabelHeight);
        KeepFitted(mpValues[i], QStringLiteral("-0.0"));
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

void cDolbyLoudnessData::SetLoudness(const dlb_pwk_m_loud_meter_callback_data& meter)
{
    const double values[kReadouts] = {
        meter.integrated_ungated,      meter.short_term_10s_ungated, meter.integrated_level_gated,
        meter.short_term_10s_gated,    meter.integrated_speech_gated, meter.short_term_3s_ungated,
        meter.loudness_range,          meter.momentary,              meter.speech_percentage,
        meter.sample_peak,             meter.true_peak,              double(meter.dialnorm),
    };
    for (int i = 0; i < kReadouts; ++i)
        KeepFitted(mpValues[i], TwoDecimals(values[i]));
}
