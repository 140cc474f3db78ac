#pragma once
// The named button style sheets. Init() runs once at the start of main, after
// cSysColor::Init(); afterwards the map is only read, from the GUI thread.
// The first selector of every sheet names QPushButton and QLabel, so a button
// style also colours a label.

#include <QMap>
#include <QString>

class cButtonStyle
{
public:
    // Replaces the map by the 56 button styles.
    static void Init();
    static void AddStyles();

    // Fills the button template (colour names become rgba texts) and stores
    // it under `name`. The disabled look is the same for every style.
    static void SetStyle(const char* name, const QString& background, const QString& pressedBackground,
                         const QString& checkedBackground, const QString& text, const QString& checkedText,
                         int radius, int borderWidth);

    // The sheet of that name, or an empty sheet (silently) for an unknown one.
    static QString Get(const QString& name);

    static QMap<QString, QString> Map;
};
