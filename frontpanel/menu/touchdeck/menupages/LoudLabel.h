#pragma once
// A caption or value cell of the loudness readings panel: white
// fixed-pitch text on blue.

#include <QLabel>

namespace touchdeck {

class LoudLabel : public QLabel
{
    Q_OBJECT

public:
    LoudLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace touchdeck
