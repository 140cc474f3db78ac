/*
 * Wraps one LoudControls widget that fills the panel: clicks leave through a signal, checked and
 * disabled states go in by button id, and no button state is kept here.
 */
#include "AreaLoudnessButtons.h"

#include "LoudControls.h"
#include "FpConsole.h"

#include <QGridLayout>

namespace touchdeck {

AreaLoudnessButtons::AreaLoudnessButtons(QWidget* parent)
    : Area(QPoint(202, 50), QSize(118, 160), Qt::gray, true, parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    mpControls = new LoudControls(this);
    grid->addWidget(mpControls, 0, 0, 2, 2);
    // Signal to signal, so the id passes on without a slot; a failed connect is logged and
    // construction goes on.
    if (!connect(mpControls, &LoudControls::buttonClicked, this, &AreaLoudnessButtons::LoudButtonClicked))
        FpZevError("Could not make sig/slot connect in Area Loudness Buttons.\n");
}

void AreaLoudnessButtons::SetButtonChecked(bool checked, int id)
{
    mpControls->SetButtonChecked(checked, id);
}

void AreaLoudnessButtons::SetButtonDisabled(bool disabled, int id)
{
    mpControls->SetButtonDisabled(disabled, id);
}

} // namespace touchdeck
