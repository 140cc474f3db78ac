// Touchdeck, the front panel's main-menu program.

#include "shell/MainWindow.h"

#include "AvailablePresetGroups.h"
#include "FpProgram.h"
#include "JsonParseMute.h"
#include "MqNames.h"
#include "PanelReaderLoggers.h"
#include "PasscodeDefaults.h"

// Hands the whole run to cFpProgram and returns its exit code.
int main(int argc, char** argv)
{
    FpProgramSettings settings;
    settings.name = mqnames::kAppTouchdeck;
    settings.logToSink = true;
    // The same logger goes to the panel readers and to three classes that hold it in a static
    // pointer.
    settings.shareLogger = [](Logger* logger) {
        SharePanelReaderLoggers(logger);
        cJsonParseMute::mpLogger = logger;
        cAvailablePresetGroups::mpLogger = logger;
        cPasscodeDefaults::mpLogger = logger;
    };
    settings.banner = " ***** Front Panel Menu Release Build ***** ";
    settings.announceWindow = true;
    // A factory and not a finished window, because Qt widgets may be constructed only once the
    // application object exists, and main creates none itself.
    settings.makeWindow = [](int, char**) {
        return FpWindowOf(std::make_unique<touchdeck::MainWindow>(), [](touchdeck::MainWindow& w) { w.show(); });
    };
    return cFpProgram(std::move(settings)).Run(argc, argv);
}
