// Audiocast: the main board's WebRTC audio publisher. Start-up, the waits
// for an address and a configuration, the stream, and the end.

#include "AudiocastLaunch.h"
#include "AudiocastOptions.h"
#include "LaunchElements.h"
#include "Logger.h"
#include "MqProcess.h"
#include "MqSignals.h"
#include "NetworkUtils.h"
#include "PublisherSignals.h"
#include "RunRoot.h"
#include "StopDeadline.h"
#include "WebRTCPublisher.h"

#include <gst/gst.h>

#include <csignal>
#include <cstdio>

using namespace audiocast;

namespace {

constexpr int kSignals[] = {SIGTERM, SIGSEGV, SIGINT, SIGILL, SIGABRT, SIGFPE};
constexpr const char* kInterface = "eth0";
constexpr int kMaxStreamId = 65535 - 2300;

void InstallSignals()
{
    publishersignals::Install(UnitPath("/run/shm/logger/AudiocastSignal.log").c_str(),
                              publishersignals::HeaderStyle::Audiocast, kSignals,
                              static_cast<int>(sizeof(kSignals) / sizeof(kSignals[0])));
}

// The unit's logger, before anything is logged: records go to the console
// only. The streaming publishers keep out of the unit's log sink (Cardcast
// writes a file log of its own); Critical lines reach standard error
// whatever the console flag says.
Logger* SetUpLogger()
{
    Logger* logger = Logger::GetInstance();
    if (logger == nullptr)
        return nullptr;
    logger->SetModuleName("Audiocast");
    logger->AttachConsole();
    return logger;
}

// False when interrupted before the interface had an address.
bool WaitForAddress(Logger* logger)
{
    char address[16];
    while (GetInterfaceAddressFromIoctl(kInterface, address)) {
        logger->Critical("%s|%u|\"Failed to get IP for %s @ slot %d.\"", "AudiocastMain.cpp",
                         static_cast<unsigned>(__LINE__), kInterface, 0);
        if (publishersignals::WaitInterrupted(10000))
            return false;
    }
    return true;
}

bool LoadConfiguration(WebRTCPublisher* publisher)
{
    if (!publisher->config.Load(publisher->options.config.c_str(),
                                [](const std::string& line) { printf("%s\n", line.c_str()); }))
        return false;
    publisher->streamId =
        GenerateAudioStreamId(publisher->config.CustomerId(), publisher->config.Unit(), publisher->options.streamId);
    if (publisher->streamId.empty()) {
        printf("Error: Invalid parameters in generateStreamId()\n");
        return false;
    }
    return true;
}

int Run(const AudiocastOptions& options)
{
    Logger* logger = SetUpLogger();
    if (logger == nullptr) {
        fprintf(stderr, "Cannot create the logger\n");
        return 1;
    }
    StopStage("the wait for the address");
    if (!WaitForAddress(logger))
        return 0;
    StopStage("GStreamer's start");
    gst_init(nullptr, nullptr);
    for (const std::string& name : MissingElements(LaunchText()))
        fprintf(stderr, "GStreamer element not installed: %s\n", name.c_str());
    if (!MissingElements(LaunchText()).empty())
        return 1;
    WebRTCPublisher* publisher = WebRTCPublisher::GetInstance();
    publisher->options = options;
    printf("start main loop\n");
    publisher->periods = PeriodsOf(options.mdataTimer);
    const std::string statusName = StatusIpcName(options.pubIpc, options.streamId);
    // A status socket that cannot be bound is a fault: the platform must
    // restart the program rather than take the run for a clean one.
    if (statusName.empty() || !publisher->Status().BindIpc(statusName.c_str())) {
        fprintf(stderr, "Failed to bind the status publisher for %s%d.ipc\n", options.pubIpc.c_str(),
                options.streamId);
        WebRTCPublisher::DeleteInstance();
        return 1;
    }
    InstallSignals();
    publisher->SendConnStatus();
    StopStage("the wait for the configuration");
    bool loaded = false;
    while (publishersignals::InterruptCount() == 0 && !(loaded = LoadConfiguration(publisher))) {
        publishersignals::WaitInterrupted(1000);
        publisher->SendConnStatus();
    }
    publisher->SendConnStatus();
    if (loaded)
        publisher->Start();
    const int status = publisher->Faulted() ? 1 : 0;
    StopStage("the status publisher and the feeds");
    publisher->DestroyMqSockets();
    StopStage("the stream's session");
    WebRTCPublisher::DeleteInstance();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // First thing: a stop signal from now on ends the program in order and
    // in time.
    InstallStopDeadline("Audiocast");
    MqDisableCzmqSignalHandler();
    InstallSignals();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    (void)MqPrepareProcess(); // before any socket
    AudiocastOptions options;
    std::string error;
    if (!ParseAudiocastOptions(argc, argv, &options, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (options.streamId < 0 || options.streamId > kMaxStreamId) {
        // Endpoint ports (2300 + n the highest) and topics are numbered by it.
        fprintf(stderr, "Stream ID any number greater than 0\n");
        return 1;
    }
    printf("argc %d\n", argc);
    printf("config %s\n", options.config.c_str());
    printf("is_wss %d\n", options.isWss ? 1 : 0);
    return Run(options);
}
