// Metaview: the Dolby metadata visualiser front panel.
//   Metaview ["Dual"]

#include "MainWindow.h"

#include "FpProgram.h"
#include "MqNames.h"

#include <cstring>

int main(int argc, char** argv)
{
    FpProgramSettings settings;
    settings.name = mqnames::kAppMetaview;
    settings.banner = "DovEvuZira: Front panel Dolby Visualiser Application starting.";
    settings.makeWindow = [](int count, char** arguments) {
        // The count is tested first, so arguments[1] is read only when it exists. The match is
        // exact: "dual" in lower case leaves the flag false.
        const bool dual = count > 1 && std::strcmp(arguments[1], "Dual") == 0;
        return FpWindowOf(std::make_unique<metaview::MainWindow>(dual),
                          [](metaview::MainWindow& w) { w.sltMaximizeApp(); });
    };
    // The settings are moved into the program object, and the result of Run becomes the exit code.
    return cFpProgram(std::move(settings)).Run(argc, argv);
}
