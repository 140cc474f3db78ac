#pragma once
// The loudness page's large current reading: the value over its unit
// ("LKFS" or "LUFS"), both on the colour the alarm setting gives the value.

#include <QWidget>

class QLabel;

namespace touchdeck {

class LoudReading : public QWidget
{
    Q_OBJECT

public:
    explicit LoudReading(QWidget* parent = nullptr);

    QLabel* ValueLabel() const { return mpValue; }
    QLabel* UnitLabel() const { return mpUnit; }

private:
    QLabel* mpValue = nullptr;
    QLabel* mpUnit = nullptr;
};

} // namespace touchdeck
