// Codecview: the Dolby meter front panel. Starts minimised behind the other
// front-panel programs and comes to the front when a "Switch" names it.
// SIGINT and SIGTERM end the event loop; the program then exits with the
// loop's result (0).

#include "MainWindow.h"
#include "SignalPipe.h"
#ifdef CODECVIEW_TEST_INPUT
#include "FpTestInput.h"
#endif

#include "Logger.h"
#include "MqNames.h"
#include "MqProcess.h"
#include "MqSignals.h"
#include "display/WindowSystem.h"
#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "style/SystemColor.h"

#include <QApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <csignal>
#include <cstdio>

namespace {

void Print(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    (void)MqPrepareProcess(); // before any socket
    // Before any socket: CZMQ must not take SIGINT/SIGTERM from Qt's loop.
    MqDisableCzmqSignalHandler();
    if (Logger* logger = Logger::GetInstance())
        logger->SetModuleName(mqnames::kAppCodecview);

    QApplication app(argc, argv);
    Print(" ***** Front Panel Dolby Debug Build ***** ");
    Print("DovEvuZira: Initializing static classes.");
    cSysColor::Init();
    cButtonStyle::Init();
    cLabelStyle::Init();

    Print("DovEvuZira: Creating main Qt window.");
    MainWindow window;
    Print("DovEvuZira: Initializing main Qt window.");
    window.Init();
    Print("DovEvuZira: Connecting slots by name (if any).");
    QMetaObject::connectSlotsByName(&window);
    Print("DovEvuZira: Showing window.");
    window.show();
    window.sltMinimizeApp();

    cSignalPipe signalPipe;
    QObject::connect(&signalPipe, &cSignalPipe::sigSignal, &app, [](int signal) {
        qDebug("Bye :)");
        if (signal == SIGINT || signal == SIGTERM)
            QApplication::quit();
    });
    if (!signalPipe.Install())
        Print("ZEV_ERROR : Could not install the SIGINT/SIGTERM handler.");

#ifdef CODECVIEW_TEST_INPUT
    cFpTestInput input(&window, [&window](int page) { window.sltSwitchPage(page); });
    if (cFpTestInput::Requested())
        input.Start();
#endif

    Print("DovEvuZira: Starting event loop.");
    const int result = app.exec();
    Print("DovEvuZira: Event loop exited.");
    return result;
}
