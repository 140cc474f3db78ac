#include "LoudnessFonts.h"

namespace touchdeck {

QFont LoudnessMonoFont(int points)
{
    QFont font(QStringLiteral("DejaVuSansMono"), points);
    font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace touchdeck
