#pragma once
// The opt-in test probe of a front-panel program: off unless the
// environment variable UNIT_FP_PROBE names a folder; without it the probe
// watches nothing, writes nothing and prints nothing. Process tests see
// through it what the program shows; the program never depends on it.
//
// When on, every event but a note pictures the watched page stack into
// <folder>/grab-<n>.png and the texts the current page shows into
// <folder>/texts-<n>.txt (labels, buttons and list rows in widget order,
// one per line, a line break within a text written as "\n"; both files
// written to a temporary file, renamed, never through a link) and prints
// one line on standard output:
//   FpProbe <n> <event> page=<index> front=<0|1> grab=<file> texts=<file>
// followed by " note=<text>" for a note; a file not written (a note's, or
// one that could not be written) is "-". <n> counts the events from 1. Events:
//   start      the program's event loop runs (cFpProgram)
//   page       the stack shows another page
//   front      the window came to the front or left it (as the window
//              system sees it), whatever moved it
//   note       a page or the window told what it was asked (sltNote)
//   <word>     any other event the program names (Note)
// The picture is what the screen shows: the window's pending paint is done
// (as the event loop would do it next) and the stack's pixels are read back
// from the window system. The probe never paints a page anywhere else: a
// page that paints in full once after it is shown and in part afterwards
// (the loudness bar, the scales preview) would spend that paint on the
// picture and leave the screen showing the page before it. A window off the
// screen (not shown, minimised) has nothing to read: its stack is rendered.
// GUI thread only.

#include <QObject>
#include <QString>

class QPixmap;
class QStackedWidget;
class QWidget;

class cFpProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kVariable = "UNIT_FP_PROBE";

    // Reads the variable once.
    explicit cFpProbe(QObject* parent = nullptr);

    bool IsOn() const { return !mFolder.isEmpty(); }

    // Follows the stack's page changes and the window's place in front;
    // nothing while the probe is off.
    void Watch(QWidget* window, QStackedWidget* stack);

public slots:
    // One event of the program, a single word.
    void Note(const char* event);
    // A "note" event with its text.
    void sltNote(const QString& note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Event(const char* event, const QString& note);
    // The stack as the screen shows it (see above).
    QPixmap Picture() const;
    QString WriteGrab();
    QString WriteTexts();
    bool InFront() const;

    QString mFolder;
    QWidget* mpWindow = nullptr;
    QStackedWidget* mpStack = nullptr;
    unsigned muSequence = 0;
    bool mbFront = false; // as last printed
};
