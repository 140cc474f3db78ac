// fake-logsink: stands in for the unit's log sink. Binds the sink endpoint in
// the message folder (under $UNIT_ROOT when set) and prints one line per
// record until SIGINT or SIGTERM.

#include "testsupport/FakeLogSink.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace {

const char* LevelName(int level)
{
    switch (level) {
    case 0: return "NOTSET";
    case 10: return "DEBUG";
    case 20: return "INFO";
    case 30: return "WARN";
    case 40: return "ERROR";
    case 50: return "CRITICAL";
    default: return "?";
    }
}

void Print(const testsupport::SinkRecord& r, bool raw)
{
    if (raw || !r.valid)
        printf("%s%s\n", r.valid ? "" : "malformed: ", r.raw.c_str());
    else if (r.title)
        printf("%s NOTIFY %s [%s] %s\n", r.name.c_str(), LevelName(r.level), r.title->c_str(),
               r.message.c_str());
    else
        printf("%s %s %s\n", r.name.c_str(), LevelName(r.level), r.message.c_str());
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bool raw = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--raw") == 0) {
            raw = true;
        } else {
            fprintf(stderr, "usage: %s [--raw]\n"
                            "Prints every record sent to the log sink (name, level, message;\n"
                            "--raw: the JSON as received) until SIGINT or SIGTERM.\n",
                    argv[0]);
            return 2;
        }
    }
    // The main thread waits for SIGINT/SIGTERM; blocked before any thread
    // starts, so no other thread takes them. CZMQ's handler stays out.
    setenv("ZSYS_SIGHANDLER", "false", 1);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    testsupport::cFakeLogSink sink;
    if (!sink.Start([raw](const testsupport::SinkRecord& r) { Print(r, raw); })) {
        fprintf(stderr, "fake-logsink: %s\n", sink.Error().c_str());
        return 1;
    }
    printf("fake-logsink: listening on %s\n", sink.Endpoint().c_str());
    fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    sink.Stop();
    printf("fake-logsink: %zu records\n", sink.Count());
    return 0;
}
