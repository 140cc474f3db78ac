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

void cFpProgram::ShowWindow(FpWindow& window)
{
    Say("DovEvuZira: Initializing main Qt window.");
    window.init();
    Say("DovEvuZira: Connecting slots by name (if any).");
    QMetaObject::connectSlotsByName(window.widget.get());
    Say("DovEvuZira: Showing window.");
    window.show();
}

int cFpProgram::Run(int argc, char** argv)
{
    // A stop signal from now on ends the program in time.
    InstallStopDeadline(mSettings.name);
    // Before any socket: the process-wide limits a peer can reach, and the
    // Qt loop, not CZMQ, takes SIGINT and SIGTERM.
    (void)MqPrepareProcess();
    MqDisableCzmqSignalHandler();
    SetUpLogger();

    // The panels' own fonts, before Qt reads the machine's (it reads them
    // once): the tests lay the pages out in the same.
    (void)cPanelFonts::Use();
    QApplication app(argc, argv);
    InitStyles();
    if (mSettings.announceWindow)
        Say("DovEvuZira: Creating main Qt window.");
    FpWindow window = mSettings.makeWindow(argc, argv);
    ShowWindow(window);

    cFpStopSignals stop;
    QObject::connect(&stop, &cFpStopSignals::sigStop, &app, [](int) {
        qDebug("Bye :)");
        QApplication::quit();
    });
    if (!stop.Install())
        Say("ZEV_ERROR : SIGINT and SIGTERM are not handled.");

#ifdef FP_TEST_INPUT
    cFpTestInput input(window.widget.get(), window.selectPage);
    if (cFpTestInput::Requested())
        input.Start();
#endif
    if (cFpProbe* probe = window.probe)
        QTimer::singleShot(0, probe, [probe] { probe->Note("start"); });

    Say("DovEvuZira: Starting event loop.");
    // The steps of the stop, each named for the deadline's line.
    StopStage("the Qt event loop");
    const int result = app.exec();
    // From here on the program is leaving: a further stop must not end it
    // by the default action before it ends with the loop's status.
    stop.IgnoreFromNowOn();
    Say("DovEvuZira: Event loop exited.");
    if (mpLogger != nullptr && mSettings.logToSink) {
        StopStage("the log sink");
        mpLogger->DetachMq();
    }
    StopStage("the window and its pages");
    window.widget.reset();
    // The stop signals, the test input and the application go on return.
    StopStage("the Qt application");
    return result;
}
