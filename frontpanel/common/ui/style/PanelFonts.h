#pragma once
// The fonts the front panels draw with, chosen by the programs themselves
// whatever else the machine has installed: the upright and bold faces of
// DejaVu Sans, DejaVu Sans Mono and DejaVu Serif from Debian's
// fonts-dejavu-core (tools/setup.sh). Every family a page names ("Arial",
// "Helvetica", "Serif", "DejaVuSansMono", a fixed-pitch request, ...)
// resolves to one of them, and an italic is the upright face slanted. The
// front-panel test main uses the same fonts, so a page in a test is the page
// on the unit at the same dpi: another machine's oblique or condensed faces,
// or its own idea of "Sans Serif", cannot widen a row.

#include <QString>
#include <QStringList>

class cPanelFonts
{
public:
    // The family of the application font and of every text that names none.
    static constexpr const char* kFamily = "DejaVu Sans";
    // The application font's size in points.
    static constexpr int kPoints = 12;

    // The font files, absolute paths.
    static QStringList Files();

    // Makes these fonts the only ones of the process. Call before the
    // QApplication is built (Qt reads the font list once). False when a file
    // is missing or cannot be read: a console line names it and the process
    // keeps the machine's fonts.
    static bool Use();

    // The application font, once the QApplication exists.
    static void SetApplicationFont();
};
