// Cardloud: the analysis card's loudness program, one process per meter set
// and cluster. It weights its cluster's meters in the card hardware
// manager's raw loudness blocks, measures them (EBU R128 / ITU-R BS.1770-4)
// and publishes the readings every 100 ms, with its command and
// configuration states.
//
//   Cardloud -c <cluster 1..8> [-m <meter set, 1>] [-s <slot 0|1, 1>] [-i <interface, lo>]

#include "BoardAddress.h"
#include "HeartBeater.h"
#include "JsonParser.h"
#include "LcReactor.h"
#include "LogSite.h"
#include "LoudCalc.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "ProgramSupport.h"
#include "PubHandler.h"
#include "PublishLoudness.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kProgram = "Cardloud";
constexpr const char* kVersion = "KespOne-v1.7.0";
constexpr uint32_t kMaxCluster = 8;
constexpr uint32_t kRepubEverySeconds = 5;

Logger* mpLogger = nullptr;
LogLevel_e mLogLevel = MsgLevel_Debug;
int giSecondTimer = -1;
int giDataTimer = -1;

struct Options
{
    uint32_t meterSet = 1;
    uint32_t cluster = 0;
    int slot = 1;
    std::string interfaceName = "lo";
};

void Usage(const char* program)
{
    std::fprintf(stderr,
                 "Usage: %s -s <slot number>[0], 0-> Mainboard, 1->Slot-1, 2->Slot-2 ,3->Slot-3]\n\t -i "
                 "<interface>[eth0], -m <meter set[1], 1, 2, 3, 4>,  -c <cluster no [1], 1, 2,.., or 8>\n",
                 program);
}

// 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& options)
{
    int opt;
    uint32_t value = 0;
    while ((opt = getopt(argc, argv, "m:c:s:i:h")) != -1) {
        switch (opt) {
        case 'm':
            if (!ParseDecimal(optarg, options.meterSet)) {
                Usage(argv[0]);
                return 1;
            }
            break;
        case 'c':
            if (!ParseDecimal(optarg, options.cluster))
                options.cluster = 0;
            break;
        case 's':
            if (!ParseDecimal(optarg, value) || value > 1) {
                Usage(argv[0]);
                return 1;
            }
            options.slot = static_cast<int>(value);
            break;
        case 'i':
            options.interfaceName = optarg;
            break;
        default:
            Usage(argv[0]);
            return 1;
        }
    }
    if (options.cluster < 1 || options.cluster > kMaxCluster) {
        std::fprintf(stderr, "Please provide valid cluster number, 1,2,...,or 8\n");
        return 1;
    }
    return 0;
}

int mqReader(const char* topic, const char* data)
{
    cJsonParser* parser = cJsonParser::GetInstance();
    return parser != nullptr ? parser->ParseMessage(topic, data) : -1;
}

int mqReaderForBinaryData(const char* topic, const MqFrames& message)
{
    cJsonParser* parser = cJsonParser::GetInstance();
    return parser != nullptr ? parser->ParseBinaryMessage(topic, message) : -1;
}

int DoEverySecond(zloop_t*, int, void*)
{
    static uint32_t seconds = 0;
    cHeartBeater* hb = cHeartBeater::GetInstance();
    if (hb != nullptr)
        hb->SendBeat();
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (++seconds % kRepubEverySeconds == 0 && calc != nullptr)
        calc->UpdateLoudnessStateAndConf();
    return 0;
}

int LuDataUpdateCallback(zloop_t*, int, void*)
{
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->SendLoudnessData();
    return 0;
}

void SetUpHeartBeat(uint32_t meterSet)
{
    cHeartBeater* hb = cHeartBeater::GetInstance();
    if (hb == nullptr)
        return;
    cHeartBeater::SetLogLevel(MsgLevel_Debug);
    const std::string key = meterSet == 0 ? kProgram : kProgram + std::to_string(meterSet);
    // A failed connect is logged; the program runs on without beats.
    if (hb->SetHeartBeatJson(key.c_str(), kVersion, PS_PROCESSING))
        (void)hb->ConnectMqOverTcp(mqnames::kMainBoardAddress);
}

void SetUpPublisher(int slot, const char* address, uint32_t meterSet, uint32_t cluster)
{
    cPubHandler::SetMeterSetNo(meterSet);
    cPubHandler::SetClusterNo(cluster);
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub == nullptr || !pub->Init(address))
        SITE_CRITICAL("Failed to initialize HWM Pubs.");
    if (pub != nullptr)
        pub->SetSlot(slot);
    cPubHandler::SetLogLevel(MsgLevel_Info);
    PublishLoudnessInit();
}

// The per-set application-server topics of meter sets 0 and 1.
bool SubscribePerSetTopics(cLcReactor* reactor, uint32_t meterSet)
{
    if (meterSet > 1)
        return true;
    const char* prefixes[] = {mqnames::kTopicAppProbeIOMatrixStreamPrefix, mqnames::kTopicAppProbeSetLuConfPrefix,
                              mqnames::kTopicAppIOMXLoudnessCmdPrefix};
    for (const char* prefix : prefixes) {
        char topic[kMqTopicRowSize];
        const int length = std::snprintf(topic, sizeof(topic), "%s%d", prefix, static_cast<int>(meterSet));
        if (!reactor->SubscribeTopic(topic, length, false))
            SITE_ERROR("Failed to subscribe Appserver MQ topic %s/%d", topic, length);
    }
    return true;
}

bool SubscribeRawData(cLcReactor* reactor, uint32_t meterSet)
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

bool Subscribe(cLcReactor* reactor, uint32_t meterSet)
{
    using namespace mqnames;
    const char* main = kMainBoardAddress;
    return reactor->AddMqSubsOverTcp(main, kHbMonPubPort, {kTopicHbSysStatusEvent, kTopicHbAppCmd}, false) &&
           reactor->AddMqSubsOverTcp(main, kHwmStatesPort, {kTopicHwmStatusOrRequest}, false) &&
           SubscribeRawData(reactor, meterSet) &&
           reactor->AddMqSubsOverTcp(main, kAppServerPort, {kTopicAppLoudnessCmd}, false) &&
           SubscribePerSetTopics(reactor, meterSet) &&
           reactor->AddMqSubsOverTcp(kOptionCardAddress, kAppServerPort, {kTopicMXProbeOptInputDataCmd}, false);
}

bool initReactorLoop(int iSlot_in, const char* cpIp_in, uint32_t meter_set, uint32_t cluster_no)
{
    cLcReactor* reactor = cLcReactor::GetInstance();
    if (reactor == nullptr)
        return false;
    std::printf("initReactorLoop %d\n", static_cast<int>(meter_set));
    cLcReactor::SetMeterSetNo(meter_set);
    cLcReactor::SetClusterNo(cluster_no);
    cJsonParser::SetMeterSetNo(meter_set);
    cJsonParser::SetClusterNo(cluster_no);
    if (cJsonParser::GetInstance() == nullptr)
        return false;
    cJsonParser::SetLogLevel(MsgLevel_Info);
    MqEnsureIpcFolder();
    reactor->SetSlot(iSlot_in);
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc == nullptr || calc->LoudCalcInit() != 0)
        return false;
    SetUpHeartBeat(meter_set);
    SetUpPublisher(iSlot_in, cpIp_in, meter_set, cluster_no);
    if (!Subscribe(reactor, meter_set))
        return false;
    giSecondTimer = reactor->AddTimer(DoEverySecond, nullptr, 1000, 0);
    giDataTimer = reactor->AddTimer(LuDataUpdateCallback, nullptr, 100, 0);
    return giSecondTimer != -1 && giDataTimer != -1;
}

bool startReactorLoop()
{
    cLcReactor* reactor = cLcReactor::GetInstance();
    return reactor != nullptr && reactor->RunLoop(mqReader, mqReaderForBinaryData);
}

void cleanReactorLoop()
{
    cLcReactor* reactor = cLcReactor::GetInstance();
    if (reactor != nullptr) {
        reactor->EndTimer(giSecondTimer);
        reactor->EndTimer(giDataTimer);
    }
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub != nullptr) {
        pub->DestroyLuDataPubMq();
        pub->DestroyLuStatePubMq();
    }
    if (reactor != nullptr)
        reactor->CloseMq();
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->LoudCalcCleanup();
}

} // namespace

int main(int argc, char** argv)
{
    mpLogger = SetUpProgramLogger(kProgram);
    Options options;
    const int status = ParseOptions(argc, argv, options);
    if (status != 0)
        return status;
    char address[16];
    ChooseBoardAddress(options.interfaceName.c_str(), options.slot, address);
    SITE_INFO("Got IP for %s : %s @ slot %d", options.interfaceName.c_str(), address, options.slot);
    // A program that could not set itself up does not report success.
    const bool ok = initReactorLoop(options.slot, address, options.meterSet, options.cluster);
    if (ok) {
        startReactorLoop();
        cleanReactorLoop();
    }
    std::printf("LoudCalc exiting...\n");
    std::fflush(stdout);
    if (mpLogger != nullptr)
        mpLogger->DetachMq();
    return ok ? 0 : 1;
}
