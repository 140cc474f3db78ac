/*
 * Makes fonts sized in pixels instead of points, so the screen's resolution does not change the
 * text height.
 */
#include "LoudnessFonts.h"

namespace touchdeck {

QFont UnitPointFont(QFont font, int points)
{
    font.setPixelSize(points);
    return font;
}

QFont LoudnessMonoFont(int points)
{
    QFont font = UnitPointFont(QFont(QStringLiteral("DejaVuSansMono")), points);
    font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace touchdeck
