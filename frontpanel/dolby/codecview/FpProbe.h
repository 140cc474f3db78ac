#pragma once
// The test probe of a front-panel program: off unless the environment names
// a folder in UNIT_FP_PROBE. When on, every page change prints
// "FpProbe page <index>" on standard output and saves a grab of the page
// stack as <folder>/<program>-<n>-page<index>.png, and the window's
// hand-overs print "FpProbe window front" or "FpProbe window minimised".
// Process tests read these lines; the program never depends on them.

#include <QObject>
#include <QString>

class QStackedWidget;

class cFpProbe : public QObject
{
    Q_OBJECT

public:
    // Watches the stack when the probe is on; otherwise does nothing.
    cFpProbe(const QString& program, QStackedWidget* stack, QObject* parent = nullptr);

    bool IsOn() const { return !mFolder.isEmpty(); }
    void WindowFront();
    void WindowMinimised();

private:
    void PageChanged(int index);
    void Line(const QString& text);

    QString mProgram;
    QString mFolder;
    QStackedWidget* mpStack;
    int miShots = 0;
};
