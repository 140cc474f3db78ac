// Cardd: the analysis card's hardware manager. It reads the card's logic
// through its /dev/mem windows every 100 ms and publishes the probe's meter
// data and raw loudness blocks for the card's streaming and loudness
// programs, and the SDI status of the selected video input for the main
// board; it follows the application servers' presets and the main-board
// hardware manager's states.
//
//   Cardd [-s <slot 0|1, 1>] [-p <probe 1..4, 1>] [-i <interface, lo>] [-v <logic version text>]

#include "cardservice/FpgaLoudness.h"
#include "cardservice/HwmReactor.h"
#include "cardservice/JsonParser.h"
#include "cardservice/Loudness.h"
#include "cardservice/Meters.h"
#include "cardservice/Phase.h"
#include "cardservice/PubHandler.h"
#include "cardservice/SdiSetStatus.h"
#include "cardservice/StartUpObjects.h"

#include "BackendProgram.h"
#include "HeartBeater.h"
#include "LogSite.h"
#include "LogText.h"
#include "MqNames.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace cardd;

namespace {

constexpr const char* kLoggerName = "Rackd"; // the name the card's records have always carried
constexpr const char* kHbKey = "Cardd";
constexpr const char* kVersion = "KespOne-v1.7.0";
constexpr const char* kUsage =
    "Usage: %s -s <slot number>[0], 0-> Mainboard, 1->Slot-1\n\t -p <Probe Id>[1], \n\t -i <interface>[eth0]\n";
constexpr int kMaxProbe = 4;
constexpr size_t kVersionSize = 64; // 62 characters kept
constexpr uint32_t kTickMs = 100;

Logger* mpLogger = nullptr;
LogLevel_e mLogLevel = MsgLevel_Debug;

int giProbeId = 1;
char gsVersion[kVersionSize] = "0xFFFF";

bool StartUpFailed(const char* what)
{
    SITE_CRITICAL("Start-up failed: %s", what);
    return false;
}

int PrintVersion()
{
    mpLogger = Logger::GetInstance();
    std::printf("\n\nFPGA version : %s \n\n", gsVersion);
    std::fflush(stdout);
    return 0;
}

int mqReader(const char* topic, const char* data)
{
    cJsonParser* parser = cJsonParser::Existing();
    return parser != nullptr ? parser->ParseMessage(topic, data) : -1;
}

// The 100 ms timers. Each reads and publishes in one callback: two timers
// of the same period do not stay paired. When the loop wakes between their
// due times and then stalls for a tick, the reader fires twice before the
// publisher, so one block is overwritten unpublished and the next goes out
// twice.
int ReadAndPublishMeters(zloop_t*, int, void*)
{
    if (cMeters* meters = cMeters::Existing()) {
        meters->Read();
        meters->Publish();
    }
    return 0;
}

int ReadAndPublishLoudness(zloop_t*, int, void*)
{
    if (cFpgaLoudness* reader = cFpgaLoudness::Existing(); reader != nullptr && reader->ReadBlock())
        SITE_DEBUG("Loudness block could not be read");
    if (cLoudness* loudness = cLoudness::Existing())
        loudness->Publish();
    return 0;
}

int UpdatePhase(zloop_t*, int, void*)
{
    if (cPhase* phase = cPhase::Existing())
        phase->UpdatePhase();
    return 0;
}

int UpdateSdiStatus(zloop_t*, int, void*)
{
    if (cSdiSetStatus* sdi = cSdiSetStatus::Existing())
        sdi->Update();
    return 0;
}

bool InitDeviceStates()
{
    if (cMeters::Existing() == nullptr || cPhase::Existing() == nullptr || cFpgaLoudness::Existing() == nullptr ||
        cLoudness::Existing() == nullptr)
        return StartUpFailed("meter, phase or loudness reader");
    cSdiSetStatus* sdi = cSdiSetStatus::Existing();
    if (sdi == nullptr)
        return StartUpFailed("SDI status");
    sdi->Init(0);
    return true;
}

bool InitPubs(int slot, const char* address)
{
    cPubHandler* pub = cPubHandler::Existing();
    if (pub == nullptr)
        return StartUpFailed("publisher");
    std::printf("Slot %d, IP %s\n", slot, address);
    std::fflush(stdout);
    if (!pub->Init(address))
        SITE_CRITICAL("Failed to initialize HWM Pubs.");
    pub->SetSlot(slot);
    pub->SetProbeId(giProbeId);
    MqPubHandler::SetLogLevel(MsgLevel_Info);
    return true;
}

// Each endpoint's topics are the dispatcher's rows for it
// (cJsonParser::TopicsOf): a topic is subscribed exactly when the table
// names it.
std::vector<const char*> Texts(const std::vector<std::string>& topics)
{
    std::vector<const char*> texts;
    for (const std::string& topic : topics)
        texts.push_back(topic.c_str());
    return texts;
}

bool AddAppserverMq(MqReactor* reactor)
{
    using namespace mqnames;
    std::printf("addAppserverMq mainboard app server\n");
    const std::vector<std::string> topics = cJsonParser::TopicsOf(cJsonParser::kFromMainAppServer);
    const bool ok = reactor->AddMqSubsOverTcp(kMainBoardAddress, kAppServerPort, Texts(topics), false);
    std::printf("addAppserverMq %d %u/%d\n", ok ? 1 : 0, reactor->GetTopicCount(), static_cast<int>(topics.size()));
    std::fflush(stdout);
    if (!ok)
        return StartUpFailed("subscription to the application server");
    for (const std::string& topic : cJsonParser::TopicsOf(cJsonParser::kFromMainAppServerProbe)) {
        const int length = static_cast<int>(topic.size());
        if (!reactor->SubscribeTopic(topic.c_str(), length, false))
            SITE_ERROR("Failed to subscribe Appserver MQ topic %s/%d", LogShownText(topic).c_str(), length);
    }
    return true;
}

bool AddMXAppserverMq(MqReactor* reactor)
{
    using namespace mqnames;
    std::printf("addMXAppserverMq option card app server %s:%u\n", kOptionCardAddress, kAppServerPort);
    std::fflush(stdout);
    const std::vector<std::string> topics = cJsonParser::TopicsOf(cJsonParser::kFromCardAppServer);
    if (!reactor->AddMqSubsOverTcp(kOptionCardAddress, kAppServerPort, Texts(topics), false))
        return StartUpFailed("subscription to the card's application server");
    return true;
}

bool AddHwmAtSlot(MqReactor* reactor, int slot)
{
    using namespace mqnames;
    std::printf("Slot %d, %d\n", slot, giProbeId);
    if (slot == 0)
        return true;
    std::printf("Slot %d, %d %s:%u\n", slot, giProbeId, kMainBoardAddress, kHwmStatesPort);
    std::fflush(stdout);
    const std::vector<std::string> topics = cJsonParser::TopicsOf(cJsonParser::kFromMainBoard);
    if (!reactor->AddMqSubsOverTcp(kMainBoardAddress, kHwmStatesPort, Texts(topics), false))
        return StartUpFailed("subscription to the main board's hardware manager");
    return true;
}

bool InitTimers(cBackendProgram* program)
{
    for (pReactorTimerCallback timer :
         {ReadAndPublishMeters, ReadAndPublishLoudness, UpdatePhase, UpdateSdiStatus}) {
        if (program->AddTimer(timer, kTickMs) == -1)
            return StartUpFailed("timer");
    }
    return true;
}

// The program's part of the start-up, between the reactor and the loop.
bool SetUp()
{
    cBackendProgram* program = cBackendProgram::Existing();
    if (program == nullptr)
        return StartUpFailed("program skeleton");
    MqReactor* reactor = program->Reactor();
    // A missing object is reported where it is first needed.
    (void)MakeInOrder(StartUpOrder());
    if (cJsonParser::Existing() == nullptr)
        return StartUpFailed("dispatcher and the objects it calls");
    reactor->SetProbeId(giProbeId);
    cJsonParser::SetProbeId(giProbeId);
    if (!InitDeviceStates())
        return false;
    // The first beat that goes out asks the monitor for the system status.
    cHeartBeater* hb = cHeartBeater::GetInstance();
    if (hb == nullptr)
        return StartUpFailed("heartbeat");
    hb->SetSysStatusRepubRequired(true);
    cHeartBeater::SetLogLevel(MsgLevel_Debug);
    return InitPubs(program->Slot(), program->Address()) && AddAppserverMq(reactor) && AddMXAppserverMq(reactor) &&
           AddHwmAtSlot(reactor, program->Slot()) && InitTimers(program);
}

void CleanPubs()
{
    if (cPubHandler* pub = cPubHandler::Existing())
        pub->Clean();
}

} // namespace

int main(int argc, char** argv)
{
    cBackendOptions options(1, SlotRule::KeepIfInvalid);
    options.AddOption('p', [](const char* a) {
        uint32_t probe = 0;
        if (ParseDecimal(a, probe) && probe >= 1 && probe <= kMaxProbe)
            giProbeId = static_cast<int>(probe);
        return true; // another value is ignored
    });
    options.AddOption('v', [](const char* a) {
        std::snprintf(gsVersion, sizeof gsVersion, "%.62s", a);
        return true;
    });

    BackendSettings s;
    s.name = kLoggerName;
    s.usage = kUsage;
    s.defaultSlot = 1;
    s.slotRule = SlotRule::KeepIfInvalid;
    s.addressRule = AddressRule::Interface;
    s.reactor = [] { return static_cast<MqReactor*>(cHwmReactor::GetInstance()); };
    s.loopType = MQ_DATA_TYPE_STRING;
    s.reader = mqReader;
    s.afterOptions = PrintVersion;
    s.setUp = SetUp;
    s.cleanUp = CleanPubs;
    s.exitLine = "Rackd exiting...";
    s.hbKey = [] { return std::string(kHbKey); };
    s.version = kVersion;
    s.hbLink = HbLink::MainBoardTcp;
    return cBackendProgram::GetInstance()->Run(s, options, argc, argv);
}
