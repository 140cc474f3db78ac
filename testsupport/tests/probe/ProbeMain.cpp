// probe-backend: a back-end program reduced to the messaging core, built for
// the process-level test. It follows the start-up order of the unit's
// daemons: logger, reactor, message folder, heartbeat and publisher,
// subscriptions, timers, loop; it leaves the loop on "HbAppCmd" 9 or 100 or
// on SIGINT/SIGTERM and exits 0 after tearing down.
//
//   probe-backend [-a ADDRESS] [-p PORT]   (default 169.254.2.2, port 2000)

#include "HeartBeater.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "ProbeNames.h"
#include "ProbePublisher.h"
#include "ProbeReactor.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kFile = "ProbeMain.cpp";

// Timer handler of the loop. It returns 0 even without an instance, since -1 from a CZMQ loop
// handler would end the loop.
int OnBeat(zloop_t*, int, void*)
{
    cHeartBeater* hb = cHeartBeater::GetInstance();
    if (hb != nullptr)
        hb->SendBeat();
    return 0;
}

int OnPublish(zloop_t*, int, void*)
{
    cProbePublisher* pub = cProbePublisher::GetInstance();
    if (pub != nullptr)
        pub->PublishState();
    return 0;
}

// Leaves address and port at the caller's defaults for options not given. The address is not
// copied: it points into argv, which lives as long as the program. After a false return the
// outputs may already be partly changed.
bool ParseArguments(int argc, char** argv, const char*& address, uint32_t& port)
{
    for (int i = 1; i < argc; ++i) {
        // Each option takes a value, so an argument in last place is refused whatever it is.
        if (i + 1 >= argc)
            return false;
        if (strcmp(argv[i], "-a") == 0) {
            address = argv[++i];
        } else if (strcmp(argv[i], "-p") == 0) {
            char* end = nullptr;
            unsigned long value = strtoul(argv[++i], &end, 10);
            // "2000x" fails on the leftover text, an empty value converts to 0, and "-1" wraps to
            // a huge number above 65535.
            if (*end != '\0' || value == 0 || value > 65535)
                return false;
            port = static_cast<uint32_t>(value);
        } else {
            return false;
        }
    }
    return true;
}

Logger* SetUpLogger()
{
    Logger* logger = Logger::GetInstance();
    if (logger == nullptr)
        return nullptr;
    logger->SetLogLevel(MsgLevel_Debug);
    logger->AttachConsole();
    logger->SetModuleName(probe::kModuleName);
    (void)logger->AttachMqOverIpc(); // without the sink the console still shows the records
    // The classes filter by their own level before they call the logger. The probe's two start at
    // Warn, so lowering the logger's level alone would not let their debug records through.
    MqReactor::SetLogLevel(MsgLevel_Debug);
    MqPubHandler::SetLogLevel(MsgLevel_Debug);
    cHeartBeater::SetLogLevel(MsgLevel_Debug);
    cProbeReactor::SetLogLevel(MsgLevel_Debug);
    cProbePublisher::SetLogLevel(MsgLevel_Debug);
    return logger;
}

// The beat's content is set before connecting, and a failure of either step fails the start-up.
bool SetUpHeartBeat()
{
    cHeartBeater* hb = cHeartBeater::GetInstance();
    if (hb == nullptr || !hb->SetHeartBeatJson(probe::kModuleName, probe::kVersion, PS_PROCESSING))
        return false;
    return hb->ConnectMqOverIpc();
}

} // namespace

int main(int argc, char** argv)
{
    const char* address = mqnames::kMainBoardAddress;
    uint32_t port = mqnames::kHwmStatesPort;
    if (!ParseArguments(argc, argv, address, port)) {
        Logger::Fprintf(stderr, "usage: %s [-a ADDRESS] [-p PORT]", argv[0]);
        return 2;
    }
    Logger* logger = SetUpLogger();
    cProbeReactor* reactor = cProbeReactor::GetInstance();
    if (logger == nullptr || reactor == nullptr) {
        // Printed directly, because the logger itself may be the part that is null.
        Logger::Fprintf(stderr, "%s|%u| \"Cannot create the logger or the reactor\"", kFile, __LINE__);
        return 1;
    }
    reactor->SetSlot(0);
    // The folder must exist before the heartbeat and the publisher open their local endpoints in
    // it.
    if (MqEnsureIpcFolder() != 0) {
        logger->Critical("%s|%u|\"Cannot create %s\"", kFile, __LINE__, MqIpcFolder().c_str());
        return 1;
    }
    cProbePublisher* pub = cProbePublisher::GetInstance();
    // Evaluated left to right: the publisher binds only once the heartbeat is connected.
    if (!SetUpHeartBeat() || pub == nullptr || !pub->Bind(address, port)) {
        logger->Critical("%s|%u|\"Start-up failed\"", kFile, __LINE__);
        return 1;
    }
    // PublishState writes this slot into each state message, so it is set before the timer can
    // fire.
    pub->SetSlot(reactor->GetSlot());

    static const char kTopics[][kMqTopicRowSize] = {"HbAppCmd"};
    reactor->AddMqSubsOverIpc(mqnames::kHbMonPub, kTopics, 1, false);
    const int beatTimer = reactor->AddTimer(OnBeat, nullptr, probe::kBeatPeriodMs, 0);
    const int pubTimer = reactor->AddTimer(OnPublish, nullptr, probe::kPublishPeriodMs, 0);
    // Timers, subscription and reader are all in place before the loop starts, as the loop then
    // holds this thread until it ends.
    reactor->SetReactorReader(cProbeReactor::OnMessage);
    logger->Info("%s|%u|\"Probe started, slot %d, publishing on %s:%u\"", kFile, __LINE__,
                 reactor->GetSlot(), address, port);

    reactor->StartLoop(MQ_DATA_TYPE_STRING);

    // The timers end before the socket that OnPublish sends on is closed. The logger's queue is
    // detached last, so that "Probe stopped" can still go out through it.
    reactor->EndTimer(beatTimer);
    reactor->EndTimer(pubTimer);
    pub->Close();
    reactor->CloseMq();
    logger->Info("%s|%u|\"Probe stopped\"", kFile, __LINE__);
    logger->DetachMq();
    return 0;
}
