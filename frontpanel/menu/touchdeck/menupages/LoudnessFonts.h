#pragma once
// The fixed-pitch font of the loudness panels' figures and captions.

#include <QFont>

namespace touchdeck {

// "DejaVuSansMono" at that point size, fixed pitch, anti-aliased.
QFont LoudnessMonoFont(int points);

} // namespace touchdeck
