// Codecview: the Dolby meter front panel. Starts minimised behind the other
// front-panel programs and comes to the front when a "Switch" names it.
// SIGINT and SIGTERM end the event loop; the program then exits with the
// loop's result (0).

#include "MainWindow.h"

#include "FpProgram.h"
#include "MqNames.h"

int main(int argc, char* argv[])
{
    FpProgramSettings settings;
    settings.name = mqnames::kAppCodecview;
    settings.logDebug = false;
    settings.logToConsole = false;
    settings.banner = " ***** Front Panel Dolby Debug Build ***** ";
    settings.announceWindow = true;
    settings.makeWindow = [](int, char**) {
        return FpWindowOf(std::make_unique<MainWindow>(), [](MainWindow& w) {
            w.show();
            w.sltMinimizeApp();
        });
    };
    return cFpProgram(std::move(settings)).Run(argc, argv);
}
