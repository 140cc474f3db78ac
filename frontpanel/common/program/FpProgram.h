#pragma once
// The one skeleton of the front-panel programs' main() (Touchdeck, Barview,
// Codecview, Metaview), as cBackendProgram is the daemons'. Run, in this
// order, every console line on standard output:
//   0. the stop's deadline (StopDeadline.h, under the program's name: a
//      stop that does not finish in time ends the program with a line
//      naming the step it was in) and SIGINT and SIGTERM noted as the stop
//      request, before the program's libraries start (an entry of
//      .preinit_array of every program built on this skeleton: only the
//      runtime's own start comes before it), and again first thing in main
//      (MqInstallStopSignals, CZMQ's handler off): a stop from there until
//      the loop takes the signals over (step 4) ends the start at its next
//      step ("Bye :)" on Qt's debug stream, status 0, what was made goes as
//      after the loop);
//   1. the process settings (MqPrepareProcess: descriptor limit, mmap
//      threshold), before any socket; the logger (module name, level, sink,
//      console) and the shared readers' loggers, before anything can log;
//   2. the panels' own fonts (cPanelFonts), the QApplication; the banner
//      line and "DovEvuZira: Initializing static classes."; the
//      application font, the colour map, button and label styles;
//   3. ("DovEvuZira: Creating main Qt window." when announced) the window,
//      "DovEvuZira: Initializing main Qt window." and its Init,
//      "DovEvuZira: Connecting slots by name (if any)." and Qt's
//      connect-slots-by-name, "DovEvuZira: Showing window." and the
//      program's way of showing it;
//   4. SIGINT and SIGTERM into the loop (cFpStopSignals): "Bye :)" on Qt's
//      debug stream and the loop quits; "ZEV_ERROR : SIGINT and SIGTERM are
//      not handled." when they cannot be taken;
//   5. the test hooks: the stdin input hook when built with the tests and
//      UNIT_FP_INPUT=1 (cFpTestInput), the probe's "start" event once the
//      loop runs (cFpProbe, when UNIT_FP_PROBE is set);
//   6. "DovEvuZira: Starting event loop.", the loop, "DovEvuZira: Event
//      loop exited.", the window deleted, the application, the log sink
//      detached; the exit status is the loop's result (0 after a stop
//      signal or a quit). Once the loop has exited, SIGINT and SIGTERM are
//      ignored: a further stop cannot change that status. Each step of the
//      start and of the stop is named for the deadline's line ("the
//      start-up", "the Qt event loop", "the window and its pages", "the Qt
//      application", "the log sink").

#include <QWidget>

#include <functional>
#include <memory>

class QApplication;
class cFpProbe;
class Logger;

// What the skeleton needs of a program's main window.
struct FpWindow
{
    std::unique_ptr<QWidget> widget;
    std::function<void()> init;          // the window's Init
    std::function<void()> show;          // how it first appears
    std::function<void(int)> selectPage; // the test input's "page <n>"
    cFpProbe* probe = nullptr;           // the window's probe, if any
};

// The usual window: Init(), sltSwitchPage(int), Probe(); shown by `show`.
template <class Window, class Show>
FpWindow FpWindowOf(std::unique_ptr<Window> window, Show show)
{
    Window* w = window.get();
    FpWindow result;
    result.widget = std::move(window);
    result.init = [w] { w->Init(); };
    result.show = [w, show] { show(*w); };
    result.selectPage = [w](int page) { w->sltSwitchPage(page); };
    result.probe = w->Probe();
    return result;
}

struct FpProgramSettings
{
    const char* name = "";      // the logger's module name
    bool logDebug = true;       // Debug level, else the logger's own
    bool logToConsole = true;   // log lines on the console too
    bool logToSink = false;     // the log sink (detached at the end)
    std::function<void(Logger*)> shareLogger; // the shared readers' loggers
    const char* banner = "";    // the program's first line
    bool announceWindow = false; // "DovEvuZira: Creating main Qt window."
    // Builds the window once the application and the styles exist.
    std::function<FpWindow(int argc, char** argv)> makeWindow;
};

class cFpProgram
{
public:
    explicit cFpProgram(FpProgramSettings settings);

    // The whole program; its exit status.
    [[nodiscard]] int Run(int argc, char** argv);

private:
    void SetUpLogger();
    void InitStyles();
    // False when a stop came during the window's Init (not shown then).
    bool ShowWindow(FpWindow& window);
    // The steps of Run, each leaving early after a stop in the start.
    int RunApplication(int argc, char** argv);
    int RunWindow(QApplication& app, int argc, char** argv);
    int RunLoop(QApplication& app, FpWindow& window);
    // True ("Bye :)" on Qt's debug stream) once a stop was requested.
    bool StoppedInStart();

    FpProgramSettings mSettings;
    Logger* mpLogger = nullptr;
};
