// fake-hbmon: stands in for the unit's heartbeat monitor. Prints every beat,
// republish request and forwarded command it receives, publishes the system
// status, and sends application commands typed on standard input.

#include "testsupport/FakeHbMon.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// Set by the signal handler and by "quit", and read by the main loop. This type is what a handler
// may write without tearing.
volatile sig_atomic_t gStop = 0;
std::mutex gPrintMutex;

void OnSignal(int)
{
    gStop = 1;
}

// The lock keeps lines from the main loop and from the observer whole, and the flush makes each
// line appear at once even when the output is a pipe.
void Say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(gPrintMutex);
    printf("%s\n", line.c_str());
    fflush(stdout);
}

void Usage(const char* self)
{
    fprintf(stderr,
            "usage: %s [--tcp ADDRESS] [--status TEXT] [--dolby STATE]\n"
            "Binds the heartbeat monitor's endpoints in the message folder (and TCP ports\n"
            "10000/10001 of ADDRESS) and prints what the programs send. With --status it\n"
            "publishes HbSysStatusEvent every 5 s and whenever a program asks for it.\n"
            "Standard input, one command per line:\n"
            "  cmd N         publish HbAppCmd {\"Command\":N} (9 reboot, 100 upgrade)\n"
            "  status TEXT   publish HbSysStatusEvent with this SystemStatus from now on\n"
            "  quit\n",
            self);
}

// What to publish, shared by the main loop and the observer under the mutex. An empty text means
// that no status is published; an empty dolby is passed on as null.
struct Status
{
    std::mutex mutex;
    std::string text;
    std::string dolby;
};

// Holds the mutex while it publishes. The mutex is not recursive, so a caller must have released
// it first.
void PublishStatus(testsupport::cFakeHbMon& mon, Status& status)
{
    std::lock_guard<std::mutex> lock(status.mutex);
    if (!status.text.empty())
        mon.PublishSysStatus(status.text, status.dolby.empty() ? nullptr : status.dolby.c_str());
}

// The observer for received messages. A beat or command that failed to parse matches none of the
// first three cases and is printed as unexpected, with its body.
void Describe(const testsupport::HbMessage& m, testsupport::cFakeHbMon& mon, Status& status)
{
    if (m.beatValid)
        Say("beat " + m.hbKey + " version \"" + m.version + "\" state " + std::to_string(m.state));
    else if (m.IsRepubRequest()) {
        Say("republish request");
        PublishStatus(mon, status);
    } else if (m.commandValid)
        Say("forwarded command " + std::to_string(m.command));
    else
        Say("unexpected message: " + m.topic + (m.body.empty() ? "" : " " + m.body));
}

// Returns false on "quit".
bool Execute(const std::string& line, testsupport::cFakeHbMon& mon, Status& status)
{
    if (line == "quit")
        return false;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    if (line.rfind("cmd ", 0) == 0) {
        char* end = nullptr;
        errno = 0;
        long command = strtol(line.c_str() + 4, &end, 10);
        // "cmd " has no digits, "cmd 9x" leaves text over, and a number too large for long sets
        // errno. The range check is needed as well, because long may be wider than the int it is
        // cast to below.
        if (errno != 0 || end == line.c_str() + 4 || *end != '\0' || command < INT32_MIN ||
            command > INT32_MAX) {
            Say("not a number: " + line.substr(4));
            return true;
        }
        Say(std::string("HbAppCmd ") + std::to_string(command) +
            (mon.PublishAppCmd(static_cast<int>(command)) ? " sent" : " failed"));
    } else if (line.rfind("status ", 0) == 0) {
        {
            // The inner block releases the mutex before PublishStatus locks it again; without it
            // this thread would deadlock.
            std::lock_guard<std::mutex> lock(status.mutex);
            status.text = line.substr(7);
        }
        PublishStatus(mon, status);
        Say("status \"" + line.substr(7) + "\" sent");
    } else if (!line.empty()) {
        Say("unknown command: " + line);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::cFakeHbMon::Options options;
    Status status;
    // The status is written without the lock here, as the monitor and its observer have not
    // started yet. An option in last place lacks its value and ends in the usage text.
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (strcmp(argv[i], "--tcp") == 0 && hasValue)
            options.tcpAddress = argv[++i];
        else if (strcmp(argv[i], "--status") == 0 && hasValue)
            status.text = argv[++i];
        else if (strcmp(argv[i], "--dolby") == 0 && hasValue)
            status.dolby = argv[++i];
        else {
            Usage(argv[0]);
            return 2;
        }
    }
    // Must be set before CZMQ initialises, or the library would install its own handlers for
    // SIGINT and SIGTERM.
    setenv("ZSYS_SIGHANDLER", "false", 1);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // Declared after status and so destroyed before it, which matters because the observer holds
    // references to both.
    testsupport::cFakeHbMon mon;
    options.observer = [&mon, &status](const testsupport::HbMessage& m) { Describe(m, mon, status); };
    if (!mon.Start(options)) {
        fprintf(stderr, "fake-hbmon: %s\n", mon.Error().c_str());
        return 1;
    }
    Say("fake-hbmon: listening");

    bool readInput = true;
    std::string pending;
    // Starting at the present time makes the first pass publish at once.
    auto nextStatus = std::chrono::steady_clock::now();
    while (!gStop) {
        if (std::chrono::steady_clock::now() >= nextStatus) {
            PublishStatus(mon, status);
            // Adding to the planned time rather than to the current time keeps the 5 s rhythm from
            // drifting with the loop's delays.
            nextStatus += std::chrono::seconds(5);
        }
        struct pollfd in = {0, POLLIN, 0};
        // The 200 ms limit bounds how long a stop request or a due status can wait. Once the input
        // has ended, poll gets zero descriptors and serves as a plain sleep.
        if (poll(&in, readInput ? 1 : 0, 200) <= 0)
            continue;
        char buffer[512];
        ssize_t n = read(0, buffer, sizeof(buffer));
        if (n <= 0) {
            // A read of 0 is the end of input, and polling it further would return at once each
            // time and spin. An interrupted read is simply tried again.
            readInput = n < 0 && errno == EINTR; // end of input: keep serving
            continue;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t eol;
        // A read may end in the middle of a line or hold several. After "cmd 9\nsta" the first
        // command runs, and "sta" waits in pending for the rest.
        while ((eol = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (!Execute(line, mon, status))
                gStop = 1;
        }
    }
    mon.Stop();
    Say("fake-hbmon: stopped");
    return 0;
}
