// Loudd: the main board's loudness program, one process per meter set. The
// main-board hardware manager has already weighted and summed the
// programme's channels, so each 100 ms block arrives as one power and one
// true peak; Loudd measures them (EBU R128 / ITU-R BS.1770-4) and publishes
// the readings every 100 ms.
//
//   Loudd [-m <meter set, 0>] [-s <slot 0|1, 0>] [-i <interface, lo>]

#include "BackendProgram.h"
#include "loudd/JsonParser.h"
#include "LcReactor.h"
#include "LogSite.h"
#include "loudd/LoudCalc.h"
#include "MqNames.h"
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
uint32_t glMeterSet = 0;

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

// The beat goes out for meter set 0, and for the others only while their
// publisher does not exist (the start-up makes it, so it is there unless
// memory ran out, and a bind that fails ends the program).
bool BeatAllowed()
{
    return glMeterSet == 0 || cSingleton<cPubHandler>::Existing() == nullptr;
}

int LuDataUpdateCallback(zloop_t*, int, void*)
{
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->SendLoudnessData();
    return 0;
}

void LogError(const char* what)
{
    SITE_ERROR("%s", what);
}

// False when the result socket could not be bound: a program without it
// would look healthy and measure for no one.
bool SetUpPublisher(int slot, const char* address, uint32_t meterSet)
{
    cPubHandler::SetMeterSetNo(meterSet);
    cPubHandler* pub = cPubHandler::GetInstance();
    const bool bound = pub != nullptr && pub->Init(address);
    if (!bound)
        SITE_CRITICAL("Failed to initialize HWM Pubs.");
    if (pub != nullptr)
        pub->SetSlot(slot);
    cPubHandler::SetLogLevel(MsgLevel_Info);
    return bound;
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

// The program's part of the start-up, between the reactor and the loop.
bool SetUp()
{
    cBackendProgram* program = cBackendProgram::GetInstance();
    if (cJsonParser::GetInstance() == nullptr)
        return false;
    cJsonParser::SetMeterSetNo(glMeterSet);
    cLcReactor::SetMeterSetNo(glMeterSet);
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc == nullptr || calc->LoudCalcInit() != 0)
        return false;
    const bool published = SetUpPublisher(program->Slot(), program->Address(), glMeterSet);
    const bool subscribed = Subscribe(program->Reactor(), glMeterSet);
    return published && subscribed && program->AddTimer(LuDataUpdateCallback, 100) != -1;
}

void CleanUp()
{
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub != nullptr)
        pub->DestroyLuDataPubMq();
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->LoudCalcCleanup();
}

} // namespace

int main(int argc, char** argv)
{
    cBackendOptions options(0, SlotRule::Strict);
    options.AddOption('m', [](const char* a) { return ParseDecimal(a, glMeterSet); });

    BackendSettings s;
    s.name = kProgram;
    s.usage = kUsage;
    s.defaultSlot = 0;
    s.retryAddress = true;
    s.reactor = [] { return static_cast<MqReactor*>(cLcReactor::GetInstance()); };
    s.reader = mqReader;
    s.binaryReader = mqReaderForBinaryData;
    s.afterOptions = [] {
        mpLogger = Logger::GetInstance();
        return 0;
    };
    s.setUp = SetUp;
    s.cleanUp = CleanUp;
    s.hbKey = [] { return glMeterSet == 0 ? std::string(kProgram) : kProgram + std::to_string(glMeterSet); };
    s.version = kVersion;
    s.hbLink = HbLink::Local;
    s.beatAllowed = BeatAllowed;
    return cBackendProgram::GetInstance()->Run(s, options, argc, argv);
}
