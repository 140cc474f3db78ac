#pragma once
// The loudness page's transport panel (202, 50, 118 x 160, gray): the four
// transport buttons, whose presses it relays as LoudButtonClicked(id).

#include "widgets/Area.h"

#include <QObject>

namespace touchdeck {

class LoudControls;

class AreaLoudnessButtons : public Area
{
    Q_OBJECT

public:
    explicit AreaLoudnessButtons(QWidget* parent = nullptr);

    void SetButtonChecked(bool checked, int id);
    void SetButtonDisabled(bool disabled, int id);

    LoudControls* Controls() const { return mpControls; }

signals:
    void LoudButtonClicked(int id);

private:
    LoudControls* mpControls = nullptr;
};

} // namespace touchdeck
