#include "LoudnessParser.h"

#include "LogSite.h"
#include "LogText.h"
#include "LoudConfigUser.h"
#include "LoudnessCalc.h"
#include "MqFrames.h"
#include "MqNames.h"

#include <cstring>

Logger* cLoudnessParser::mpLogger = nullptr;
LogLevel_e cLoudnessParser::mLogLevel = MsgLevel_Info;

int cLoudnessParser::ParseMessage(const char* topic, const char* data)
{
    if (topic == nullptr)
        return -1;
    if (OnProgramTopic(topic, data))
        return 0;
    if (std::strcmp(topic, mqnames::kTopicHbSysStatusEvent) == 0) {
        cJsonParseSysStatus::ParseSysStatus(data, true, false);
    } else if (std::strcmp(topic, mqnames::kTopicHwmStatusOrRequest) == 0) {
        // The hardware manager's requests are not for this program.
    } else {
        SITE_WARN_LIMITED("Topic %s not handled", LogShownText(topic).c_str());
    }
    return 0;
}

int cLoudnessParser::ParseBinaryMessage(const char* topic, const MqFrames& data)
{
    if (topic == nullptr)
        return -1;
    if (std::strstr(topic, RawBlockTopic()) == nullptr) {
        SITE_WARN_LIMITED("Topic %s not handled", LogShownText(topic).c_str());
        return 0;
    }
    LoudnessBlock_s block;
    const char* dropped = nullptr;
    if (!ReadRawBlock(data, block, dropped)) {
        if (dropped != nullptr)
            SITE_WARN_LIMITED("Raw loudness block dropped: %s", dropped);
        return 0;
    }
    // The engine takes logarithms of both: a silent block reads as the
    // smallest value instead.
    cLoudnessCalc* calc = Calculation();
    if (calc != nullptr)
        calc->LoudCalcUpdate(block.power == 0 ? 1 : block.power, block.truePeak == 0 ? 1 : block.truePeak);
    return 0;
}

void cLoudnessParser::TakeCommand(const char* topic)
{
    // A peer can send commands without end: their trace at its rate gate's
    // pace (LogRate.h).
    if (PRINTF_BLOCK_LIMITED())
        PrintLuCmd();
    cLoudnessCalc* calc = Calculation();
    if (calc != nullptr)
        calc->ApplyCommand(GetLuCmd(), topic);
    ::SetOriginFromFP4Cmd(IsCmdOriginFromFp());
}
