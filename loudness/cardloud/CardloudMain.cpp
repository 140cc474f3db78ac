// Cardloud: the analysis card's loudness program, one process per meter set
// and cluster. It weights its cluster's meters in the card hardware
// manager's raw loudness blocks, measures them (EBU R128 / ITU-R BS.1770-4)
// and publishes the readings every 100 ms, with its command and
// configuration states. The start-up is the loudness programs' shared one
// (LoudnessProgram.h); what is Cardloud's own is here.
//
//   Cardloud -c <cluster 1..8> [-m <meter set, 1>] [-s <slot 0|1, 1>] [-i <interface, lo>]

#include "LoudnessProgram.h"
#include "HeartBeater.h"
#include "LcReactor.h"
#include "LogSite.h"
#include "MqNames.h"
#include "cardloud/JsonParser.h"
#include "cardloud/LoudCalc.h"
#include "cardloud/PubHandler.h"
#include "cardloud/PublishLoudness.h"

#include <cstdio>
#include <string>

using namespace cardloud;

namespace {

constexpr const char* kProgram = "Cardloud";
constexpr const char* kVersion = "KespOne-v1.7.0";
constexpr const char* kUsage =
    "Usage: %s -s <slot number>[0], 0-> Mainboard, 1->Slot-1, 2->Slot-2 ,3->Slot-3]\n\t -i "
    "<interface>[eth0], -m <meter set[1], 1, 2, 3, 4>,  -c <cluster no [1], 1, 2,.., or 8>\n";
constexpr uint32_t kMaxCluster = 8;
constexpr uint32_t kRepubEverySeconds = 5;

Logger* mpLogger = nullptr;
LogLevel_e mLogLevel = MsgLevel_Debug;
uint32_t glCluster = 0;

int CheckCluster()
{
    mpLogger = Logger::GetInstance();
    if (glCluster < 1 || glCluster > kMaxCluster) {
        std::fprintf(stderr, "Please provide valid cluster number, 1,2,...,or 8\n");
        return 1;
    }
    return 0;
}

// After the beat: every 5 s the command and configuration states again.
void EverySecond()
{
    static uint32_t seconds = 0;
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (++seconds % kRepubEverySeconds == 0 && calc != nullptr)
        calc->UpdateLoudnessStateAndConf();
}

void Prepare(uint32_t meterSet)
{
    std::printf("initReactorLoop %d\n", static_cast<int>(meterSet));
    cLcReactor::SetClusterNo(glCluster);
    cJsonParser::SetMeterSetNo(meterSet);
    cJsonParser::SetClusterNo(glCluster);
    cPubHandler::SetMeterSetNo(meterSet);
    cPubHandler::SetClusterNo(glCluster);
    cHeartBeater::SetLogLevel(MsgLevel_Debug);
    PublishLoudnessInit();
}

// The per-set application-server topics of meter sets 0 and 1.
bool SubscribePerSetTopics(MqReactor* reactor, uint32_t meterSet)
{
    if (meterSet > 1)
        return true;
    const char* prefixes[] = {mqnames::kTopicAppProbeIOMatrixStreamPrefix, mqnames::kTopicAppProbeSetLuConfPrefix,
                              mqnames::kTopicAppIOMXLoudnessCmdPrefix};
    for (const char* prefix : prefixes) {
        char row[kMqTopicRowSize];
        const int length = std::snprintf(row, sizeof(row), "%s%d", prefix, static_cast<int>(meterSet));
        if (!reactor->SubscribeTopic(row, length, false))
            SITE_ERROR("Failed to subscribe Appserver MQ topic %s/%d", row, length);
    }
    return true;
}

bool SubscribeRawData(MqReactor* reactor, uint32_t meterSet)
{
    char topics[1][kMqTopicRowSize] = {};
    if (meterSet == 0) {
        std::snprintf(topics[0], kMqTopicRowSize, "%s", mqnames::kTopicLoudnessDspData);
        return reactor->AddMqSubsOverIpc(mqnames::kProg1LoudnessDataPub, topics, 1, true);
    }
    std::snprintf(topics[0], kMqTopicRowSize, "%s%u", mqnames::kTopicProbeLuRawDataPrefix, meterSet);
    const std::string name = mqnames::MeterSetIpcName(mqnames::kProbeLuRawDataPubPrefix, meterSet);
    return reactor->AddMqSubsOverIpc(name.c_str(), topics, 1, true);
}

bool Subscribe(MqReactor* reactor, uint32_t meterSet)
{
    using namespace mqnames;
    const char* main = kMainBoardAddress;
    return reactor->AddMqSubsOverTcp(main, kHwmStatesPort, {kTopicHwmStatusOrRequest}, false) &&
           SubscribeRawData(reactor, meterSet) &&
           reactor->AddMqSubsOverTcp(main, kAppServerPort, {kTopicAppLoudnessCmd}, false) &&
           SubscribePerSetTopics(reactor, meterSet) &&
           reactor->AddMqSubsOverTcp(kOptionCardAddress, kAppServerPort, {kTopicMXProbeOptInputDataCmd}, false);
}

} // namespace

int main(int argc, char** argv)
{
    cBackendOptions options(1, SlotRule::Strict);
    // A cluster that is no number reads 0 and is refused by CheckCluster.
    options.AddOption('c', [](const char* a) {
        if (!ParseDecimal(a, glCluster))
            glCluster = 0;
        return true;
    });

    LoudnessProgramSettings s;
    s.backend.name = kProgram;
    s.backend.usage = kUsage;
    s.backend.defaultSlot = 1;
    s.backend.retryAddress = false;
    s.backend.afterOptions = CheckCluster;
    s.backend.exitLine = "LoudCalc exiting...";
    s.backend.version = kVersion;
    s.backend.hbLink = HbLink::MainBoardTcp;
    s.backend.everySecond = EverySecond;
    s.defaultMeterSet = 1;
    s.UseParts<cJsonParser, cLoudCalc, cPubHandler>();
    s.prepare = Prepare;
    s.subscribe = Subscribe;
    return cLoudnessProgram::GetInstance()->Run(s, options, argc, argv);
}
