#pragma once
// The named label style sheets. Init() runs once at the start of main, after
// cSysColor::Init() (the sheets are filled with its colours); afterwards the
// map is only read, from the GUI thread. Label and button styles are separate
// name spaces.

#include <QMap>
#include <QString>

#include <cstdint>

class cLabelStyle
{
public:
    // Replaces the map by the 8 label styles.
    static void Init();
    static void AddStyles();

    // Fills the label template with the two colour names' rgba texts and the
    // corner radius and stores it under `name` (replacing an older sheet).
    static void SetStyle(const char* name, const QString& background, const QString& text, uint8_t radius);

    // The sheet of that name; an unknown name prints a console line and
    // gives an empty sheet.
    static QString Get(const QString& name);

    static QMap<QString, QString> Map;
};
