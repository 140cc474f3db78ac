#pragma once
// The loudness tab of the Dolby metadata page: twelve named readouts, two
// per row, each starting at "-0.0" until the decoder's loudness arrives.

#include "DolbyLoudnessRecord.h"

#include <QFrame>
#include <QString>

class QLabel;

class cDolbyLoudnessData : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kReadouts = 12;

    explicit cDolbyLoudnessData(QWidget* parent = nullptr);

    // Every value with two decimals, in the readouts' order (the dialnorm,
    // a whole number, too).
    void SetLoudness(const dlb_pwk_m_loud_meter_callback_data& meter);

    QLabel* NameLabel(int i) const { return mpNames[i]; }
    QLabel* ValueLabel(int i) const { return mpValues[i]; }

private:
    QLabel* mpNames[kReadouts] = {};
    QLabel* mpValues[kReadouts] = {};
};
