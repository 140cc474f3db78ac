/*
 * Builds a two-button page whose clicks become sigExitToPage with the chosen page number. The page
 * does not switch anything itself: whoever listens to that signal decides what is shown.
 */
#include "LoudnessMenu.h"

#include "FpConnect.h"
#include "menupages/PageIndex.h"
#include "widgets/ButtonMain.h"

#include <QVBoxLayout>

namespace touchdeck {

cLoudnessMenu::cLoudnessMenu(QWidget* parent)
    : cSubMenuPage(parent, QStringLiteral("Loudness"))
{
    cButtonMain* meter = AddTarget(QStringLiteral("Loudness Meter"), PAGE_LOUDNESS_METER);
    cButtonMain* settings = AddTarget(QStringLiteral("Loudness Settings"), PAGE_LOUDNESS_SETTINGS);
    meter->setMinimumHeight(40);
    settings->setMinimumHeight(40);
    // Only the column is laid out; the title and the "Menu" button keep
    // their own places.
    auto* column = new QVBoxLayout(this);
    // The stretches above and below share the spare height, which keeps the two buttons together
    // in the vertical middle.
    column->addStretch();
    column->addWidget(meter);
    column->addWidget(settings);
    column->addStretch();
    bool ok = true;
    FpConnect(ok, settings, &cButtonMain::clicked, this, &cLoudnessMenu::sltExitToLoudnessSettings);
    FpConnect(ok, meter, &cButtonMain::clicked, this, &cLoudnessMenu::sltExitToLoudnessMeters);
    // Reports once for both connections, so it must come after the last FpConnect.
    CheckConnections(ok, "Could not make sig/slot connect in Loudness Menu Page.");
}

void cLoudnessMenu::sltExitToLoudnessSettings()
{
    emit sigExitToPage(PAGE_LOUDNESS_SETTINGS);
}

void cLoudnessMenu::sltExitToLoudnessMeters()
{
    emit sigExitToPage(PAGE_LOUDNESS_METER);
}

} // namespace touchdeck
