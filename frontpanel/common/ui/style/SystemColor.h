#pragma once
// The named colours every front-panel program paints with. Built once by
// Init() at the start of main (before the style sheets, which need it), then
// only read, from the GUI thread.

#include <QColor>
#include <QMap>
#include <QString>

class cSysColor
{
public:
    // Fills ColorMap with the 57 named colours.
    static void Init();
    // Inserts the 57 colours in table order; an existing name is replaced.
    static void AddColors();

    // The colour of that name (case-sensitive). An unknown name prints a
    // console line and gives the colour of "Red".
    static QColor GetColor(const QString& name);
    // "rgba(r, g, b, a)" of GetColor(name), each part 0..255: the form in
    // which every style sheet receives its colours.
    static QString GetColorString(const QString& name);

    static QMap<QString, QColor> ColorMap;
};
