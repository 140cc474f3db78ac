// Metaview: the Dolby metadata visualiser front panel.
//   Metaview ["Dual"]

#include "Logger.h"
#include "MainWindow.h"
#include "MqProcess.h"
#include "MqSignals.h"
#include "ScreenProbe.h"
#include "SignalPipe.h"
#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "style/SystemColor.h"
#ifdef METAVIEW_TEST_INPUT
#include "TestInput.h"
#endif

#include <QApplication>
#include <QDebug>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void Say(const char* line)
{
    std::printf("DovEvuZira: %s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    (void)MqPrepareProcess(); // before any socket
    // Before anything touches ZeroMQ: the Qt loop handles the signals.
    MqDisableCzmqSignalHandler();
    if (Logger* logger = Logger::GetInstance()) {
        logger->SetLogLevel(MsgLevel_Debug);
        logger->SetModuleName("Metaview");
        logger->AttachConsole();
    }

    QApplication app(argc, argv);
    // From here a stop request waits for the event loop, which ends cleanly.
    metaview::cSignalPipe stop;
    QObject::connect(&stop, &metaview::cSignalPipe::sigStop, &app, [](int) {
        qDebug() << "Bye :)";
        QApplication::quit();
    });
    if (!stop.Install())
        std::printf("ZEV_ERROR : SIGINT and SIGTERM are not handled.\n");
    Say("Front panel Dolby Visualiser Application starting.");
    Say("Initializing static classes.");
    cSysColor::Init();
    cButtonStyle::Init();
    cLabelStyle::Init();

    const bool dual = argc > 1 && std::strcmp(argv[1], "Dual") == 0;
    metaview::MainWindow window(dual);
    Say("Initializing main Qt window.");
    window.Init();
    Say("Connecting slots by name (if any).");
    QMetaObject::connectSlotsByName(&window);
    Say("Showing window.");
    window.sltMaximizeApp();

#ifdef METAVIEW_TEST_INPUT
    metaview::cTestInput input(&window);
    if (window.Probe()->IsActive())
        input.Start();
#endif

    // The probe's first line says the loop runs (nothing without the probe).
    QTimer::singleShot(0, window.Probe(), [&window] { window.Probe()->Note("start"); });
    Say("Starting event loop.");
    const int result = app.exec();
    Say("Event loop exited.");
    return result;
}
