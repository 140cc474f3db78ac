#pragma once
// The test-only input hook of a front-panel program (library fptestinput),
// built only with the tests (CMake option UNIT_FP_TEST_INPUT, which follows
// UNIT_TESTS) and started by cFpProgram only when UNIT_FP_INPUT=1: it reads
// commands from standard input, one per line, in the GUI thread.
//   page <n>       selects page n, as the main menu's buttons do
//   tap <x> <y>    presses and releases at window coordinates x, y
// Other lines are ignored.
// Process tests drive the program with it where an operator would touch
// the screen.

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
class QWidget;

class cFpTestInput : public QObject
{
    Q_OBJECT

public:
    cFpTestInput(QWidget* window, std::function<void(int)> selectPage, QObject* parent = nullptr);
    ~cFpTestInput() override;

    // True when UNIT_FP_INPUT is "1".
    static bool Requested();
    // Starts reading standard input.
    void Start();

private:
    void ReadInput();
    void Command(const std::string& line);

    QWidget* mpWindow;
    std::function<void(int)> mSelectPage;
    std::unique_ptr<QSocketNotifier> mpNotifier;
    static constexpr size_t kMaxPending = 4096;

    std::string mPending;
};
