// Barview, the program of one meter display: "Barview LeftMeterDisplay" or
// "Barview RightMeterDisplay". SIGINT and SIGTERM end the event loop; the
// program then exits with the loop's result (0), as it does after the
// heartbeat monitor's upgrade command.

#include "MainWindow.h"

#include "FpProgram.h"
#include "JsonParseFpMessages.h"
#include "JsonParseHbMonCommand.h"
#include "MqNames.h"
#include "PanelReaderLoggers.h"

int main(int argc, char** argv)
{
    FpProgramSettings settings;
    settings.name = mqnames::kAppBarview;
    settings.logToSink = true;
    settings.shareLogger = [](Logger* logger) {
        SharePanelReaderLoggers(logger);
        cJsonParseLoudnessActivated::mpLogger = logger;
        cJsonParseMeterNumbers::mpLogger = logger;
        cJsonParseMeterScaleInfo::mpLogger = logger;
        cJsonParseSourceMeterSetNum::mpLogger = logger;
        cJsonParseSourceName::mpLogger = logger;
        cJsonParseHbMonCommand::mpLogger = logger;
    };
    settings.banner = "DovEvuZira: Front panel application starting.";
    settings.makeWindow = [](int, char**) {
        return FpWindowOf(std::make_unique<barview::MainWindow>(), [](barview::MainWindow& w) { w.show(); });
    };
    return cFpProgram(std::move(settings)).Run(argc, argv);
}
