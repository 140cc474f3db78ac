#include "FpProgram.h"

#include "FpProbe.h"
#include "FpStopSignals.h"
#ifdef FP_TEST_INPUT
#include "FpTestInput.h"
#endif

#include "Logger.h"
#include "MqProcess.h"
#include "MqSignals.h"
#include "StopDeadline.h"
#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "style/PanelFonts.h"
#include "style/SystemColor.h"

#include <QApplication>
#include <QDebug>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

// The panels' first code, before their libraries (Qt, ICU, GLib) start:
// from there on SIGINT and SIGTERM note the stop and arm its deadline.
__attribute__((section(".preinit_array"), used)) void (*gTakeStopSignalsFirst)(int, char**, char**) =
    MqTakeStopSignalsFirst;

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

cFpProgram::cFpProgram(FpProgramSettings settings)
    : mSettings(std::move(settings))
{
}

void cFpProgram::SetUpLogger()
{
    mpLogger = Logger::GetInstance();
    if (mpLogger == nullptr)
        return;
    mpLogger->SetModuleName(mSettings.name);
    if (mSettings.logDebug)
        mpLogger->SetLogLevel(MsgLevel_Debug);
    if (mSettings.logToSink)
        (void)mpLogger->AttachMqOverIpc();
    if (mSettings.logToConsole)
        mpLogger->AttachConsole();
    if (mSettings.shareLogger)
        mSettings.shareLogger(mpLogger);
}

void cFpProgram::InitStyles()
{
    Say(mSettings.banner);
    Say("DovEvuZira: Initializing static classes.");
    cPanelFonts::SetApplicationFont();
    cSysColor::Init();
    cButtonStyle::Init();
    cLabelStyle::Init();
}

bool cFpProgram::ShowWindow(FpWindow& window)
{
    Say("DovEvuZira: Initializing main Qt window.");
    window.init();
    if (StoppedInStart())
        return false;
    Say("DovEvuZira: Connecting slots by name (if any).");
    QMetaObject::connectSlotsByName(window.widget.get());
    Say("DovEvuZira: Showing window.");
    window.show();
    return true;
}

bool cFpProgram::StoppedInStart()
{
    if (!MqStopRequested())
        return false;
    qDebug("Bye :)");
    return true;
}

int cFpProgram::Run(int argc, char** argv)
{
    // First thing in main (they were taken before the libraries started):
    // the deadline under the program's own name, CZMQ's handler off; until
    // the Qt loop takes them over, SIGINT and SIGTERM note the stop and arm
    // its deadline, and a stop during the start ends it at its next step.
    InstallStopDeadline(mSettings.name);
    MqInstallStopSignals();
    // Before any socket: the process-wide limits a peer can reach.
    (void)MqPrepareProcess();
    SetUpLogger();
    StopStage("the start-up");
    const int result = RunApplication(argc, argv);
    if (mpLogger != nullptr && mSettings.logToSink) {
        StopStage("the log sink");
        mpLogger->DetachMq();
    }
    return result;
}

int cFpProgram::RunApplication(int argc, char** argv)
{
    if (StoppedInStart())
        return 0;
    // The panels' own fonts, before Qt reads the machine's (it reads them
    // once): the tests lay the pages out in the same.
    (void)cPanelFonts::Use();
    QApplication app(argc, argv);
    InitStyles();
    const int result = StoppedInStart() ? 0 : RunWindow(app, argc, argv);
    StopStage("the Qt application");
    return result;
}

int cFpProgram::RunWindow(QApplication& app, int argc, char** argv)
{
    if (mSettings.announceWindow)
        Say("DovEvuZira: Creating main Qt window.");
    FpWindow window = mSettings.makeWindow(argc, argv);
    const int result = !StoppedInStart() && ShowWindow(window) ? RunLoop(app, window) : 0;
    StopStage("the window and its pages");
    window.widget.reset();
    return result;
}

int cFpProgram::RunLoop(QApplication& app, FpWindow& window)
{
    cFpStopSignals stop;
    QObject::connect(&stop, &cFpStopSignals::sigStop, &app, [](int) {
        qDebug("Bye :)");
        QApplication::quit();
    });
    if (!stop.Install())
        Say("ZEV_ERROR : SIGINT and SIGTERM are not handled.");
    // A stop that came before the loop took the signals over ends here.
    if (StoppedInStart())
        return 0;

#ifdef FP_TEST_INPUT
    cFpTestInput input(window.widget.get(), window.selectPage);
    if (cFpTestInput::Requested())
        input.Start();
#endif
    if (cFpProbe* probe = window.probe)
        QTimer::singleShot(0, probe, [probe] { probe->Note("start"); });

    Say("DovEvuZira: Starting event loop.");
    StopStage("the Qt event loop");
    const int result = app.exec();
    // From here on the program is leaving: a further stop must not end it
    // by the default action before it ends with the loop's status.
    stop.IgnoreFromNowOn();
    Say("DovEvuZira: Event loop exited.");
    return result;
}
