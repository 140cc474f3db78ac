// Loudd: the main board's loudness program, one process per meter set. The
// main-board hardware manager has already weighted and summed the
// programme's channels, so each 100 ms block arrives as one power and one
// true peak; Loudd measures them (EBU R128 / ITU-R BS.1770-4) and publishes
// the readings every 100 ms.
//
//   Loudd [-m <meter set, 0>] [-s <slot 0|1, 0>] [-i <interface, lo>]

#include "BoardAddress.h"
#include "HeartBeater.h"
#include "JsonParser.h"
#include "LcReactor.h"
#include "LogSite.h"
#include "LoudCalc.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "NetworkUtils.h"
#include "ProgramSupport.h"
#include "PubHandler.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kProgram = "Loudd";
constexpr const char* kVersion = "KespOne-v1.7.0";
constexpr unsigned kAddressRetrySeconds = 30;

Logger* mpLogger = nullptr;
LogLevel_e mLogLevel = MsgLevel_Debug;
int giSecondTimer = -1;
int giDataTimer = -1;
uint32_t glMeterSet = 0;

struct Options
{
    uint32_t meterSet = 0;
    int slot = 0;
    std::string interfaceName = "lo";
};

void Usage(const char* program)
{
    std::fprintf(stderr,
                 "Usage: %s -s <slot number>[0], 0-> Mainboard, 1->Slot-1, 2->Slot-2 ,3->Slot-3]\n\t -i "
                 "<interface>[eth0]\n",
                 program);
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    int opt;
    uint32_t value = 0;
    while ((opt = getopt(argc, argv, "m:s:i:h")) != -1) {
        switch (opt) {
        case 'm':
            if (!ParseDecimal(optarg, options.meterSet))
                return false;
            break;
        case 's':
            if (!ParseDecimal(optarg, value) || value > 1)
                return false;
            options.slot = static_cast<int>(value);
            break;
        case 'i':
            options.interfaceName = optarg;
            break;
        default:
            return false;
        }
    }
    return true;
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

// The beat goes out for meter set 0, and for the others only while they
// have no result socket.
int DoEverySecond(zloop_t*, int, void*)
{
    cPubHandler* pub = cPubHandler::GetInstance();
    cHeartBeater* hb = cHeartBeater::GetInstance();
    if (hb != nullptr && (glMeterSet == 0 || pub == nullptr || !pub->HasSocket()))
        hb->SendBeat();
    return 0;
}

int LuDataUpdateCallback(zloop_t*, int, void*)
{
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->SendLoudnessData();
    return 0;
}

void LogError(const char* text)
{
    SITE_ERROR("%s", text);
}

void SetUpHeartBeat(uint32_t meterSet)
{
    cHeartBeater* hb = cHeartBeater::GetInstance();
    if (hb == nullptr)
        return;
    const std::string key = meterSet == 0 ? kProgram : kProgram + std::to_string(meterSet);
    // A failed connect is logged; the program runs on without beats.
    if (hb->SetHeartBeatJson(key.c_str(), kVersion, PS_PROCESSING))
        (void)hb->ConnectMqOverIpc();
}

void SetUpPublisher(int slot, const char* address, uint32_t meterSet)
{
    cPubHandler::SetMeterSetNo(meterSet);
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub == nullptr || !pub->Init(address))
        SITE_CRITICAL("Failed to initialize HWM Pubs.");
    if (pub != nullptr)
        pub->SetSlot(slot);
    cPubHandler::SetLogLevel(MsgLevel_Info);
}

// Topic rows "IOMX<base>_<n>" for meter set n.
void ProbeTopic(char* row, const char* base, uint32_t meterSet)
{
    std::snprintf(row, kMqTopicRowSize, mqnames::kIomxTopicFormat, base, static_cast<int>(meterSet));
}

void SubscribeHardwareManager(cLcReactor* reactor, uint32_t meterSet)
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
}

void SubscribeRawData(cLcReactor* reactor, uint32_t meterSet)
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
}

void Subscribe(cLcReactor* reactor, uint32_t meterSet)
{
    using namespace mqnames;
    if (!reactor->AddMqSubsOverIpc(kHbMonPub, {kTopicHbSysStatusEvent, kTopicHbAppCmd}, false))
        LogError("Failed to add HB Mon MQ");
    if (!reactor->AddMqSubsOverIpc(kAppServer, {kTopicMXProbeInputDataCmd}, false))
        LogError("Failed to add Appserver MQ");
    SubscribeHardwareManager(reactor, meterSet);
    SubscribeRawData(reactor, meterSet);
}

bool initReactorLoop(int iSlot_in, const char* cpIp_in, uint32_t meter_set)
{
    cLcReactor* reactor = cLcReactor::GetInstance();
    if (reactor == nullptr || cJsonParser::GetInstance() == nullptr)
        return false;
    glMeterSet = meter_set;
    cJsonParser::SetMeterSetNo(meter_set);
    cLcReactor::SetMeterSetNo(meter_set);
    MqEnsureIpcFolder();
    reactor->SetSlot(iSlot_in);
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc == nullptr || calc->LoudCalcInit() != 0)
        return false;
    SetUpHeartBeat(meter_set);
    SetUpPublisher(iSlot_in, cpIp_in, meter_set);
    Subscribe(reactor, meter_set);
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
    if (pub != nullptr)
        pub->DestroyLuDataPubMq();
    if (reactor != nullptr)
        reactor->CloseMq();
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->LoudCalcCleanup();
}

void ChooseValidAddress(const Options& options, char* address)
{
    for (;;) {
        ChooseBoardAddress(options.interfaceName.c_str(), options.slot, address);
        if (IpAddrIsValid(address))
            break;
        SITE_CRITICAL("Failed to get IP for %s @ slot %d. Will try again after 30 seconds...",
                      options.interfaceName.c_str(), options.slot);
        sleep(kAddressRetrySeconds);
    }
    SITE_INFO("Got IP for %s : %s @ slot %d", options.interfaceName.c_str(), address, options.slot);
}

} // namespace

int main(int argc, char** argv)
{
    mpLogger = SetUpProgramLogger(kProgram);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage(argv[0]);
        return 1;
    }
    char address[16];
    ChooseValidAddress(options, address);
    const bool ok = initReactorLoop(options.slot, address, options.meterSet);
    if (ok) {
        startReactorLoop();
        cleanReactorLoop();
    }
    if (mpLogger != nullptr)
        mpLogger->DetachMq();
    return ok ? 0 : 1;
}
