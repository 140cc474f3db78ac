/*
 * Prints four colours into a scroll bar style sheet template and hands out the result from a
 * static buffer. Nothing is cached: each Get resolves the colour names and formats the text again.
 */
#include "style/ScrollBarStyle.h"

#include "FpConsole.h"
#include "style/SystemColor.h"

#include <cstdio>

// Shared by all calls: the next Get overwrites the text that an earlier pointer refers to, so copy
// it first.
char cScrollBarStyle::Temp[1024];

namespace {

const char* const kScrollBarTemplate =
    "QScrollBar:vertical {border: 2px solid grey;border-style: solid;background: transparent;min-width: 40px;"
    "margin: 2px 2px 2px 2px;}"
    "QScrollBar::add-line:vertical{border: 0px solid grey;height: 0px;subcontrol-position: bottom;"
    "subcontrol-origin: margin;}"
    "QScrollBar::sub-line:vertical{border: 0px solid grey;height: 0px;subcontrol-position: top;"
    "subcontrol-origin: margin;}"
    "QScrollBar::groove:vertical{color: orange;background: red;}"
    "QScrollBar::sub-page:vertical{background: qlineargradient(x1: 0, y1: 0,    x2: 0, y2: 1,stop: 0 #0f0, "
    "stop: 1 %s);}"
    "QScrollBar::add-page:vertical{background: %s;}"
    "QScrollBar::handle{background: %s;min-height: 40px;border: 2px solid white;border-style: solid;"
    "min-width:40px;}"
    "QScrollBar::handle:pressed{background: %s;}";

QByteArray Rgba(const char* name)
{
    // A null name is looked up as an empty one, like any other text.
    return cSysColor::GetColorString(QString::fromLatin1(name == nullptr ? "" : name)).toLatin1();
}

} // namespace

const char* cScrollBarStyle::Get(const char* subPageStop, const char* addPage, const char* handle,
                                 const char* handlePressed)
{
    const QByteArray a = Rgba(subPageStop), b = Rgba(addPage), c = Rgba(handle), d = Rgba(handlePressed);
    const int needed = std::snprintf(Temp, sizeof Temp, kScrollBarTemplate, a.constData(), b.constData(),
                                     c.constData(), d.constData());
    // snprintf returns the length without the terminating zero: 1023 characters just fit, 1024
    // lose the last one. A longer sheet is reported and returned cut.
    if (needed < 0 || needed >= int(sizeof Temp))
        FpZevError("Scroll bar style sheet does not fit into %d bytes.\n", int(sizeof Temp));
    return Temp;
}
