// Loudd: the main board's loudness program, one process per meter set. The
// main-board hardware manager has already weighted and summed the
// programme's channels, so each 100 ms block arrives as one power and one
// true peak; Loudd measures them (EBU R128 / ITU-R BS.1770-4) and publishes
// the readings every 100 ms. The start-up is the loudness programs' shared
// one (LoudnessProgram.h); what is Loudd's own is here.
//
//   Loudd [-m <meter set, 0>] [-s <slot 0|1, 0>] [-i <interface, lo>]

#include "LoudnessProgram.h"
#include "LcReactor.h"
#include "LogSite.h"
#include "MqNames.h"
#include "loudd/JsonParser.h"
#include "loudd/LoudCalc.h"
#include "loudd/PubHandler.h"

#include <cstdio>
#include <string>

using namespace loudd;

namespace {

constexpr const char* kProgram = "Loudd";
constexpr const char* kVersion = "KespOne-v1.7.0";
constexpr const char* kUsage = "Usage: %s -s <slot number>[0], 0-> Mainboard, 1->Slot-1, 2->Slot-2 ,3->Slot-3]\n\t -i "
                               "<interface>[eth0]\n";

Logger* mpLogger = nullptr;
LogLevel_e mLogLevel = MsgLevel_Debug;

// The beat goes out for meter set 0, and for the others only while their
// publisher does not exist (the start-up makes it, so it is there unless
// memory ran out, and a bind that fails ends the program).
bool BeatAllowed()
{
    return cLoudnessProgram::GetInstance()->MeterSet() == 0 || cSingleton<cPubHandler>::Existing() == nullptr;
}

void LogError(const char* what)
{
    SITE_ERROR("%s", what);
}

void Prepare(uint32_t meterSet)
{
    cJsonParser::SetMeterSetNo(meterSet);
    cPubHandler::SetMeterSetNo(meterSet);
}

// Topic rows "IOMX<base>_<n>" for meter set n.
void ProbeTopic(char* row, const char* base, uint32_t meterSet)
{
    std::snprintf(row, kMqTopicRowSize, mqnames::kIomxTopicFormat, base, static_cast<int>(meterSet));
}

bool SubscribeHardwareManager(MqReactor* reactor, uint32_t meterSet)
{
    char topics[4][kMqTopicRowSize] = {};
    std::snprintf(topics[0], kMqTopicRowSize, "%s", mqnames::kTopicHwmStatusOrRequest);
    const char* bases[] = {mqnames::kTopicHwmSetLoudnessCluster, mqnames::kTopicHwmLoudnessCmd,
                           mqnames::kTopicHwmSetLoudnessConfiguration};
    for (int i = 0; i < 3; ++i) {
        if (meterSet == 0)
            std::snprintf(topics[i + 1], kMqTopicRowSize, "%s", bases[i]);
        else
            ProbeTopic(topics[i + 1], bases[i], meterSet);
    }
    const bool ok = meterSet == 0
                        ? reactor->AddMqSubsOverIpc(mqnames::kHwmStates, topics, 4, false)
                        : reactor->AddMqSubsOverTcp(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort, topics,
                                                    4, false);
    if (!ok)
        LogError("Failed to add HWM MQ");
    return ok;
}

bool SubscribeRawData(MqReactor* reactor, uint32_t meterSet)
{
    char topics[1][kMqTopicRowSize] = {};
    bool ok = false;
    if (meterSet == 0) {
        std::snprintf(topics[0], kMqTopicRowSize, "%s", mqnames::kTopicLoudnessDspData);
        ok = reactor->AddMqSubsOverIpc(mqnames::kProg1LoudnessDataPub, topics, 1, true);
    } else {
        ProbeTopic(topics[0], mqnames::kTopicLoudnessDspData, meterSet);
        const std::string name = mqnames::MeterSetIpcName(mqnames::kProbeLuDataPubPrefix, meterSet);
        ok = reactor->AddMqSubsOverIpc(name.c_str(), topics, 1, true);
    }
    if (!ok)
        LogError("Failed to add Hwm for lu dsp data MQ");
    return ok;
}

// Every failure is logged; false when any subscription could not be made
// (a socket path the system refuses, say): the program cannot do its work.
bool Subscribe(MqReactor* reactor, uint32_t meterSet)
{
    const bool app = reactor->AddMqSubsOverIpc(mqnames::kAppServer, {mqnames::kTopicMXProbeInputDataCmd}, false);
    if (!app)
        LogError("Failed to add Appserver MQ");
    const bool hwm = SubscribeHardwareManager(reactor, meterSet);
    const bool raw = SubscribeRawData(reactor, meterSet);
    return app && hwm && raw;
}

} // namespace

int main(int argc, char** argv)
{
    cBackendOptions options(0, SlotRule::Strict);

    LoudnessProgramSettings s;
    s.backend.name = kProgram;
    s.backend.usage = kUsage;
    s.backend.defaultSlot = 0;
    s.backend.retryAddress = true;
    s.backend.afterOptions = [] {
        mpLogger = Logger::GetInstance();
        return 0;
    };
    s.backend.version = kVersion;
    s.backend.hbLink = HbLink::Local;
    s.backend.beatAllowed = BeatAllowed;
    s.defaultMeterSet = 0;
    s.UseParts<cJsonParser, cLoudCalc, cPubHandler>();
    s.prepare = Prepare;
    s.subscribe = Subscribe;
    return cLoudnessProgram::GetInstance()->Run(s, options, argc, argv);
}
