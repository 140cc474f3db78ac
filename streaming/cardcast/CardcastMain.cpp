// Cardcast: the analysis card's WebRTC publisher. Start-up, the waits for
// an address, a configuration and a valid signal, the stream threads, and
// the end.

#include "CardVideoHardware.h"
#include "Cardcast.h"
#include "Console.h"
#include "LaunchTexts.h"
#include "MqNames.h"
#include "MqProcess.h"
#include "MqSignals.h"
#include "PublishStream.h"
#include "PublisherSignals.h"
#include "RunRoot.h"
#include "StopDeadline.h"
#include "WebSocketClient.h"

#include "NetworkUtils.h"

#include <glib-unix.h>
#include <gst/gst.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace cardcast;

namespace {

constexpr int kSignals[] = {SIGTSTP, SIGINT, SIGSEGV, SIGTERM, SIGILL, SIGABRT, SIGFPE};
constexpr const char* kInterface = "eth1";
constexpr int kSignalChecks = 16;

void InstallSignals()
{
    publishersignals::Install(cCardcast::SignalLogPath().c_str(), publishersignals::HeaderStyle::Cardcast, kSignals,
                              static_cast<int>(sizeof(kSignals) / sizeof(kSignals[0])));
}

// The program's first code, before main: from its first line on, a stop
// signal ends it in order and in time.
__attribute__((constructor)) void Begin()
{
    InstallStopDeadline("Cardcast");
    MqDisableCzmqSignalHandler();
    InstallSignals();
    printf("\nIn begin()\n");
}

void AtEnd()
{
    printf("\nIn end()\n");
}

// The process file: the pid in decimal, written to a temporary file and
// renamed, never through a link.
bool WritePidFile(int zmqId, std::string* path)
{
    const std::string folder = UnitPath("/run/shm/pid");
    *path = folder + "/Cardcast-" + std::to_string(zmqId) + ".pid";
    if (MakeFolderPath(folder, 0755) != 0)
        return false;
    const std::string temporary = *path + ".tmp";
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string pid = std::to_string(getpid());
    const bool written = write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
    close(fd);
    if (!written || rename(temporary.c_str(), path->c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

void WaitForAddress()
{
    char address[16];
    while (GetInterfaceAddressFromIoctl(kInterface, address)) {
        CONSOLE("Failed to get IP for %s @ slot %d.", kInterface, 0);
        CONSOLE("Waiting for Valid IP. Will try again after 10 seconds...");
        if (publishersignals::WaitInterrupted(10000))
            return;
    }
    CONSOLE("IP for %s is %s.", kInterface, address);
}

// Every element the launch texts name; false (each missing one said) when
// the audio or data path lacks one. A missing video element only keeps the
// video stream from starting.
bool CheckElements(Platform platform, bool* videoPossible)
{
    bool ok = true;
    for (const std::string& text : {CaptureText(platform), AudioWebRtcText(), DataWebRtcText()}) {
        for (const std::string& name : MissingElements(text)) {
            CONSOLE("GStreamer element not installed: %s", name.c_str());
            CARD_LOG(Error, "GStreamer element not installed: %s", name.c_str());
            ok = false;
        }
    }
    *videoPossible = true;
    for (const std::string& text : {VideoCaptureText(platform, 0), VideoWebRtcText()}) {
        for (const std::string& name : MissingElements(text)) {
            CONSOLE("GStreamer element not installed: %s (no video stream)", name.c_str());
            CARD_LOG(Warning, "GStreamer element not installed: %s (no video stream)", name.c_str());
            *videoPossible = false;
        }
    }
    return ok;
}

std::thread StartStream(int number, const cSecret* token)
{
    return std::thread([number, token] {
        pthread_setname_np(pthread_self(), std::to_string(number).c_str());
        cPublishStream::Run(number, token);
    });
}

bool LoadConfiguration(cCardcast* program)
{
    const std::string path =
        program->options.configGiven ? program->options.config : UnitPath(CardcastOptions::kDefaultConfig);
    return program->config.Load(path.c_str(), [](const std::string& line) { CONSOLE("%s", line.c_str()); });
}

// Step 13: a valid meter signal and an identified video (or audio clock).
// Both are learnt through the data stream's readers, which start when its
// data channel opens: without the channel the wait says so rather than
// blame the card's signal.
bool WaitForSignal(cCardcast* program)
{
    for (int attempt = 1;; ++attempt) {
        if (program->validSignal.load() && program->Video().VideoIdentified())
            return true;
        if (attempt >= kSignalChecks) {
            printf("\nFailed to start streaming, exiting....\n");
            if (program->dataChannelOpened.load())
                CARD_LOG(Error,
                         "Failed to start streaming. Could not get valid signal or IOMatrix after %d attempts. "
                         "Exiting application.",
                         attempt);
            else
                CARD_LOG(Error,
                         "Failed to start streaming. The data channel did not open after %d attempts. Exiting "
                         "application.",
                         attempt);
            publishersignals::Interrupt();
        }
        printf("\nWaiting for valid signal or IOMatrix. Will try again after 3 seconds...\n");
        fflush(stdout);
        const bool interrupted = publishersignals::WaitInterrupted(3000);
        program->SendConnStatus();
        if (interrupted)
            return false;
    }
}

// Runs on the default context (no stream loop runs then): what is left of
// the program's GLib and GStreamer objects.
void FinalCleanup(cCardcast* program, guint wakeWatch)
{
    GMainContext* context = g_main_context_default();
    while (!g_main_context_acquire(context))
        g_usleep(1000);
    // A watch that fired has removed itself.
    GSource* watch = wakeWatch != 0 ? g_main_context_find_source_by_id(context, wakeWatch) : nullptr;
    if (watch != nullptr && !g_source_is_destroyed(watch))
        g_source_destroy(watch);
    StopStage("the data feeds");
    program->Feed().Stop();
    StopStage("the audio capture");
    program->Capture().Stop();
    StopStage("the status sockets");
    program->DestroyMqSockets();
    // The streams' WebSockets end their close handshakes here.
    StopStage("the WebSocket close");
    cWebSocketClient::FinishCloses(context, publishersignals::CloseWaitMs());
    g_main_context_release(context);
}

} // namespace

int main(int argc, char** argv)
{
    // Console lines leave line by line, also into a pipe or a log collector.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    atexit(AtEnd);
    (void)MqPrepareProcess(); // before any socket
    MqDisableCzmqSignalHandler();
    InstallSignals();

    CardcastOptions options;
    std::string error;
    bool parsed = ParseCardcastOptions(argc, argv, &options, &error);
    if (parsed && options.zmqId < 1) {
        // Endpoints and topics are numbered by it from 1.
        error = "MQ ID any number greater than 0";
        parsed = false;
    }
    if (!parsed) {
        CARD_LOG(Error, "Failed to parse command line options: %s", error.c_str());
        return 1;
    }
    cCardcast* program = cCardcast::GetInstance();
    program->options = options;
    program->platform = PlatformFromEnvironment();
    program->Video().SetInitialOutput(options.bitrate, options.width, options.height);

    std::string pidPath;
    if (!WritePidFile(options.zmqId, &pidPath)) {
        CONSOLE("Failed to create .pid file");
        CARD_LOG(Error, "Failed to create PID file at path: %s", pidPath.c_str());
        return 1;
    }
    program->Log().SetMinLevel(cFileLog::Debug);
    CARD_LOG(Info, "%s", "");
    CARD_LOG(Info, "--------------------------------");
    CARD_LOG(Info, "Cardcast started %d", static_cast<int>(getpid()));
    CARD_LOG(Info, "--------------------------------");
    const char* czmqHandler = getenv("ZSYS_SIGHANDLER");
    if (czmqHandler != nullptr && std::string(czmqHandler) == "false")
        CARD_LOG(Info, "czmq signal handling disabled (ZSYS_SIGHANDLER=false)");
    else
        CARD_LOG(Warning, "czmq signal handling may be enabled - signals might not be logged");
    CARD_LOG(Info, "%s", "");

    StopStage("the wait for the address");
    WaitForAddress();
    // The video path's reset lines, held for the whole run.
    StopStage("the video lines' reset");
    cCardVideoHardware videoHardware;
    if (!videoHardware.CreateLines())
        CARD_LOG(Warning, "Video GPIO lines not available");
    program->Video().SetHardware(&videoHardware);
    CONSOLE("gpio-reset");
    program->Video().ResetVideoGpios();
    StopStage("GStreamer's start");
    gst_init(nullptr, nullptr);
    program->meterPeriodMs = RecordPeriod(options.meterPeriodMs, 100);
    if (program->meterPeriodMs != 100)
        CONSOLE("Setting meter data timer to %u -> %u", 100u, static_cast<unsigned>(program->meterPeriodMs));
    program->loudnessPeriodMs = RecordPeriod(options.loudnessPeriodMs, 100);

    int status = 0;
    bool videoPossible = false;
    std::string captureError;
    StopStage("the audio capture's start");
    if (!CheckElements(program->platform, &videoPossible)) {
        status = 1;
    } else if (!program->Capture().Start(
                   program->platform,
                   [](const std::string& failure, const std::string& detail) {
                       // Streams fed by a stopped capture would stream nothing.
                       CONSOLE("Error: %s \n Debug Info: %s", failure.c_str(), detail.c_str());
                       CARD_LOG(Error, "Audio capture failed: %s \t Debug Info: %s. Terminating application.",
                                failure.c_str(), detail.c_str());
                       cCardcast::GetInstance()->RecordFault();
                       publishersignals::Interrupt();
                   },
                   &captureError)) {
        CONSOLE("Audio capture not started: %s", captureError.c_str());
        CARD_LOG(Error, "Audio capture not started: %s", captureError.c_str());
        status = 1;
    }
    InstallSignals();

    // An interrupt (a signal, or a stream that ended) ends every stream at
    // once, on the streams' context.
    const guint wakeWatch = g_unix_fd_add(
        publishersignals::WakeFd(), G_IO_IN,
        [](gint, GIOCondition, gpointer) -> gboolean {
            cCardcast::GetInstance()->InterruptStreams();
            return G_SOURCE_REMOVE;
        },
        nullptr);

    std::thread dataThread;
    std::vector<std::pair<int, std::thread>> streams;
    if (status == 0 && !program->Status().BindTcp(mqnames::kOptionCardAddress,
                                                  mqnames::kStreamStatusPortBase + options.zmqId))
        status = 1;
    if (status == 0) {
        program->SendConnStatus();
        StopStage("the wait for the configuration");
        while (publishersignals::InterruptCount() == 0) {
            if (LoadConfiguration(program)) {
                program->SendConnStatus();
                dataThread = StartStream(kDataStream, &program->config.StreamToken());
                break;
            }
            publishersignals::WaitInterrupted(1000);
            program->SendConnStatus();
        }
        StopStage("the wait for the card's signal");
        if (dataThread.joinable() && WaitForSignal(program)) {
            const bool video = videoPossible && program->Video().VideoReady();
            if (video)
                CONSOLE("Initializing video-audio pipelines");
            else
                CONSOLE("Initializing audio pipelines");
            for (int n = video ? kVideoStream : 1; n <= 4; ++n)
                streams.emplace_back(n, StartStream(n, &program->config.StreamToken()));
        }
        // A stop ends every stream on the streams' context; each thread
        // then ends its pipeline and WebSocket.
        StopStage("the streams");
        for (auto& [number, thread] : streams) {
            thread.join();
            CONSOLE("thread[%d] joined", number);
        }
    }
    StopStage("the data stream");
    if (dataThread.joinable()) {
        dataThread.join();
        CONSOLE("thread[%d] joined", kDataStream);
    }
    FinalCleanup(program, wakeWatch);
    program->Video().SetHardware(nullptr);
    StopStage("the file log");
    if (program->Faulted())
        status = 1;
    if (status == 0)
        CARD_LOG(Info, "Cardcast stopped normally");
    else
        CARD_LOG(Error, "Cardcast stopped after a fault");
    CARD_LOG(Info, "--------------------------------");
    CARD_LOG(Info, "Exiting application");
    CARD_LOG(Info, "--------------------------------");
    CARD_LOG(Info, "%s", "");
    return status;
}
