#pragma once
// The test-only input hook of the program (built with the CMake option
// UNIT_FP_TEST_INPUT, and active only with the screen probe): commands read
// line by line from standard input, as an operator's touches would act.
//   page <n>      shows page n, as the main menu's buttons do
//   tap <x> <y>   a touch pressed and lifted at window point (x, y)
// Unknown lines are ignored. GUI thread only.

#include <QObject>
#include <QString>

class QSocketNotifier;
class QWidget;

namespace metaview {

class MainWindow;

class cTestInput : public QObject
{
    Q_OBJECT

public:
    explicit cTestInput(MainWindow* window, QObject* parent = nullptr);

    // Starts reading standard input.
    void Start();
    // One command line.
    void Execute(const QString& line);

private:
    void ReadAvailable();
    void Tap(int x, int y);

    MainWindow* mpWindow;
    QSocketNotifier* mpNotifier = nullptr;
    QByteArray mPending;
};

} // namespace metaview
