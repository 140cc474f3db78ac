#pragma once
// The fixed-pitch font of the loudness panels' figures and captions, and
// the unit's point sizes: its screen renders at 72 dpi, so a point there is
// a pixel, whatever the resolution the program runs at.

#include <QFont>

namespace touchdeck {

// "DejaVuSansMono" at that point size, fixed pitch, anti-aliased.
QFont LoudnessMonoFont(int points);
// The font at that point size of the unit's screen.
QFont UnitPointFont(QFont font, int points);

} // namespace touchdeck
