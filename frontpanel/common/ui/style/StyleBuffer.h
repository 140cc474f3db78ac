#pragma once
// Formats a style-sheet template into a buffer of the size the style tables
// have always used, so a sheet that would not fit is noticed instead of being
// stored cut.

#include "FpConsole.h"

#include <QString>

#include <cstdio>

// The formatted sheet, or a null QString when it needs `bufferSize` bytes or
// more (a console line names the style then).
template <int bufferSize, class... Args>
QString FormatStyleSheet(const char* styleName, const char* sheetTemplate, Args... args)
{
    char buffer[bufferSize];
    const int needed = std::snprintf(buffer, sizeof buffer, sheetTemplate, args...);
    if (needed < 0 || needed >= bufferSize) {
        FpZevError("Style sheet %s does not fit into %d bytes.\n", styleName, bufferSize);
        return QString();
    }
    return QString::fromLatin1(buffer, needed);
}
