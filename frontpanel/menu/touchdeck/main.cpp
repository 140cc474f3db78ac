// Touchdeck, the front panel's main-menu program.

#include "shell/MainWindow.h"
#ifdef TOUCHDECK_TEST_INPUT
#include "FpTestInput.h"
#endif

#include "JsonParseAudioSpeakerRoutes.h"
#include "JsonParseChannelGain.h"
#include "JsonParseCodecviewZoom.h"
#include "JsonParseFpMessages.h"
#include "JsonParseMute.h"
#include "AvailablePresetGroups.h"
#include "Logger.h"
#include "MqProcess.h"
#include "MqSignals.h"
#include "PasscodeDefaults.h"
#include "QtStopSignals.h"
#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "style/SystemColor.h"

#include <QApplication>
#include <QDebug>

#include <cstdio>

namespace {

// The logger first, before anything that can log: name, Debug level, the
// log sink and the console. Null when it cannot be made.
Logger* ConfigureLogger()
{
    Logger* logger = Logger::GetInstance();
    if (logger == nullptr)
        return nullptr;
    logger->SetModuleName("Touchdeck");
    logger->SetLogLevel(MsgLevel_Debug);
    (void)logger->AttachMqOverIpc();
    logger->AttachConsole();
    // The shared readers this program uses log through it.
    cJsonParseMute::mpLogger = logger;
    cJsonParseAudioSpeakerRoutes::mpLogger = logger;
    cJsonParseChannelGain::mpLogger = logger;
    cJsonParseCodecviewZoom::mpLogger = logger;
    cJsonParseFpAppMessages::mpLogger = logger;
    cJsonParseLuClusterSelected::mpLogger = logger;
    cJsonParsePeerChannelSolo::mpLogger = logger;
    cJsonParsePeerClusterSolo::mpLogger = logger;
    cAvailablePresetGroups::mpLogger = logger;
    cPasscodeDefaults::mpLogger = logger;
    return logger;
}

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    (void)MqPrepareProcess(); // before any socket
    // The Qt loop handles SIGINT and SIGTERM: CZMQ must not install its own.
    MqDisableCzmqSignalHandler();
    Logger* logger = ConfigureLogger();

    QApplication app(argc, argv);
    Say(" ***** Front Panel Menu Release Build ***** ");
    Say("DovEvuZira: Initializing static classes.");
    cSysColor::Init();
    cButtonStyle::Init();
    cLabelStyle::Init();

    Say("DovEvuZira: Creating main Qt window.");
    touchdeck::MainWindow window;
    Say("DovEvuZira: Initializing main Qt window.");
    window.Init();
    Say("DovEvuZira: Connecting slots by name (if any).");
    QMetaObject::connectSlotsByName(&window);
    Say("DovEvuZira: Showing window.");
    window.show();

    cQtStopSignals stop;
    if (!stop.Install())
        Say("DovEvuZira: SIGINT and SIGTERM handling could not be set up.");
    QObject::connect(&stop, &cQtStopSignals::sigStop, &app, [&app](int) {
        qDebug("Bye :)");
        app.quit();
    });

#ifdef TOUCHDECK_TEST_INPUT
    cFpTestInput input(&window, [&window](int page) { window.sltSwitchPage(page); });
    if (cFpTestInput::Requested())
        input.Start();
#endif

    Say("DovEvuZira: Starting event loop.");
    const int result = app.exec();
    Say("DovEvuZira: Event loop exited.");
    if (logger != nullptr)
        logger->DetachMq();
    return result;
}
