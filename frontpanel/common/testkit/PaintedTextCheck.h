#pragma once
// The front panels' text rule for the texts a page paints itself (the
// meters' cluster names, scale texts and headers, the visualiser's labels)
// and for every text as it lands among what is painted around it: judged
// from a recorded paint (PaintRecorder.h), in device pixels. A text is
// reported when:
//   - its letters leave the device, or reach out of the clip it was drawn
//     under (a text wider or taller than the box it was drawn in is clipped
//     to that box);
//   - its type is smaller than the panels' readable floor (kReadablePixels,
//     widgets/TextFit.h), also where a scaled painter made it so;
//   - it keeps no blank pixel to another text, to a filled area it does not
//     stand on whole (a bar, a mark, a slider's marker), to a line or an
//     outline (half a pixel: a line's pen is centred on it), or to a picture;
//   - something painted after it covers part of it;
//   - it stands whole on an area of its own colour.
// A filled area it stands on whole, with a blank pixel around its letters,
// is its background (abutting opaque areas of one colour count as one), and
// so is a picture drawn before it that holds it so (a table's header
// section); a line around it (a table's frame) does not meet it. A shape
// shows only where no opaque area filled after it covers it (a label's
// plate hides the lines beneath). A text drawn again at the same place (a
// header drawn before and after its mark) counts once, as last drawn. A
// transparent shape, or one in the colour of what it is painted on, shows
// nothing and is not looked at.
// Whether a fitted text was shrunk or elided although it had room is the
// fitting code's to show (it knows the room); see the meter tests.

#include "TextFitCheck.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace fptest {

class cPaintRecorder;

// The recorded texts that break the rule, each named `painter` (what drew it).
std::vector<TextMisfit> MisfitPaintedTexts(const cPaintRecorder& drawn, const QString& painter);

// The widget and its visible children as the screen shows them, recorded on
// a device of the widget's size and logical resolution.
std::unique_ptr<cPaintRecorder> RecordWidget(QWidget* widget);

// Lets the widget take the events its last change posted, records it and
// returns its painted misfits described ("<program> <state>: ..."; empty
// when every text is whole and readable where it was painted).
QString CheckPaintedTexts(QWidget* widget, const QString& program, const QString& state);

} // namespace fptest
