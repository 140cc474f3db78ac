#pragma once
// The opt-in test probe of the program's screen: off unless the environment
// variable UNIT_FP_PROBE_DIR names a folder. When on, every noted event (a
// page change, new metadata, a presentation, the window shown or minimised)
// grabs the 320 x 240 page stack into <folder>/grab-<n>.png and the texts
// the current page shows into <folder>/texts-<n>.txt (labels, buttons and
// list rows in widget order, one per line, line breaks within a text written
// as "\n"; both written to a temporary file, renamed, never through a link)
// and prints one line:
//   FpProbe <n> <event> page=<index> front=<0|1> grab=<file> texts=<file>
// where front says whether the window is the one in front (as the window
// system sees it at that moment). A change of that is an event of its own
// ("front"). GUI thread only.

#include <QObject>
#include <QString>

class QStackedWidget;
class QWidget;

namespace metaview {

class cScreenProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kFolderVariable = "UNIT_FP_PROBE_DIR";

    // Reads the variable once; without it the probe stays off.
    cScreenProbe(QWidget* window, QStackedWidget* stack, QObject* parent = nullptr);

    bool IsActive() const { return !msFolder.isEmpty(); }

public slots:
    void Note(const char* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString WriteGrab();
    QString WriteTexts();
    bool InFront() const;

    QWidget* mpWindow;
    QStackedWidget* mpStack;
    QString msFolder;
    unsigned muSequence = 0;
    bool mbFront = false; // as last noted
};

} // namespace metaview
