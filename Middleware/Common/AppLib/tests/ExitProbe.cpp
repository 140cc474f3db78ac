// A tiny program the tests start as a separate process: it leaves one of the
// library's objects open and exits, reports the SIGINT disposition around
// MqDisableCzmqSignalHandler, makes and closes watched sockets while stop
// signals arrive, takes stray SIGALRMs around the stop's deadline, or
// meets the deadline on a console that takes nothing more.
// Usage: ExitProbe <mode>.

#include "HeartBeater.h"
#include "Logger.h"
#include "MqDropWatch.h"
#include "MqPubHandler.h"
#include "MqReactor.h"
#include "MqSignals.h"
#include "MqSock.h"
#include "Singleton.h"
#include "StopDeadline.h"

#include "testsupport/FullPipe.h"

#include <czmq.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The shape every program's publisher and reactor singletons have: the
// base constructor starts CZMQ before cSingleton registers the instance.
class ProbePublisher : public MqPubHandler
{
public:
    static ProbePublisher* GetInstance() { return cSingleton<ProbePublisher>::Get(); }
    MqSockPtr mpStates;

private:
    friend class cSingleton<ProbePublisher>;
    ProbePublisher() = default;
    ~ProbePublisher() override = default;
};

class ProbeReactor : public MqReactor
{
public:
    static ProbeReactor* GetInstance() { return cSingleton<ProbeReactor>::Get(); }

private:
    friend class cSingleton<ProbeReactor>;
    ProbeReactor() = default;
    ~ProbeReactor() override = default;
};

const char* SigintDisposition()
{
    struct sigaction sa;
    sigaction(SIGINT, nullptr, &sa);
    return sa.sa_handler == SIG_DFL ? "default" : "caught";
}

// The drop watch's thread: the one thread of this process that is neither
// the main thread nor one of libzmq's ("ZMQbg/..."); 0 when there is none.
pid_t WatchThread()
{
    pid_t found = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    while (const dirent* entry = readdir(tasks)) {
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        std::string name;
        std::getline(std::ifstream("/proc/self/task/" + std::to_string(tid) + "/comm"), name);
        if (tid > 0 && tid != getpid() && name.rfind("ZMQbg", 0) != 0)
            found = tid;
    }
    closedir(tasks);
    return found;
}

// True while the thread sleeps: the watch's thread sleeps only in its wait
// for events.
bool Sleeping(pid_t tid)
{
    std::string stat;
    std::getline(std::ifstream("/proc/self/task/" + std::to_string(tid) + "/stat"), stat);
    const size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

// True when every thread of this process holds SIGTERM: a SIGTERM sent to
// the process then waits for the first thread that lets it in.
bool EveryThreadHoldsTerm()
{
    bool all = true;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigBlk:", 0) == 0)
                all = all && ((std::strtoull(line.c_str() + 7, nullptr, 16) >> (SIGTERM - 1)) & 1u) != 0;
        }
    }
    closedir(tasks);
    return all;
}

// The back ends' stop handler (no SA_RESTART), and a SIGTERM sent to the
// process while this thread holds it and the drop watch's thread waits for
// events: the thread that takes it must not be the watch's, or its wait
// ends and the next watch or close of a watched socket waits for good.
int InterruptedWatch()
{
    MqInstallStopSignals();
    zsock_t* first = MqNewWatchedSock(ZMQ_PUB);
    const pid_t watch = WatchThread();
    if (first == nullptr || watch == 0)
        return 2;
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr); // libzmq's threads hold every signal
    while (!Sleeping(watch))
        usleep(1000);
    kill(getpid(), SIGTERM);
    while (!MqStopRequested() && !EveryThreadHoldsTerm())
        usleep(1000);
    zsock_t* second = MqNewWatchedSock(ZMQ_PUB);
    MqCloseSock(&first);
    MqCloseSock(&second);
    pthread_sigmask(SIG_UNBLOCK, &term, nullptr); // this thread takes it now
    printf("closed, stop %s\n", MqStopRequested() ? "taken" : "lost");
    return 0;
}

// Watches made and ended while SIGTERM keeps coming to this thread (the
// back ends' handler, no SA_RESTART): every socket must be watched, and
// every end of the watch must wait for its thread. Prints the sockets left
// unwatched.
int WatchesUnderSignals()
{
    MqInstallStopSignals();
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    std::atomic<bool> done{false};
    std::thread stops([&done, self] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        while (!done)
            syscall(SYS_tgkill, getpid(), self, SIGTERM);
    });
    int unwatched = 0;
    for (int i = 0; i < 200; ++i) {
        // (The socket itself may fail to come: libzmq's own calls end with
        // EINTR under these signals.)
        zsock_t* sock = MqNewWatchedSock(ZMQ_PUB);
        if (sock != nullptr && !cMqDropWatch::GetInstance()->IsWatching(sock))
            ++unwatched;
        MqCloseSock(&sock);
        cMqDropWatch::DeleteInstance();
    }
    done = true;
    stops.join();
    printf("unwatched %d\n", unwatched);
    return 0;
}

// A SIGALRM to this process in each way another process sends one: kill,
// sigqueue, and tgkill to this thread.
void SendStrayAlarms()
{
    (void)kill(getpid(), SIGALRM);
    (void)sigqueue(getpid(), SIGALRM, sigval{});
    (void)syscall(SYS_tgkill, getpid(), static_cast<pid_t>(syscall(SYS_gettid)), SIGALRM);
}

// Stray SIGALRMs before the stop's deadline is armed and while its timer
// runs (each taken at once: this thread lets them in); then one held
// pending until the timer has run out, so that the timer's own SIGALRM is
// lost in it (the kernel keeps one pending). Ends by the deadline, else
// says it missed.
int StrayAlarms()
{
    InstallStopDeadline("ExitProbe");
    SendStrayAlarms();
    printf("unarmed: went on\n");
    ArmStopDeadline();
    SendStrayAlarms();
    printf("armed: went on\n");
    fflush(stdout);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_BLOCK, &alarm, nullptr);
    (void)kill(getpid(), SIGALRM);
    timespec pastTheDeadline{kMqStopDeadlineSeconds, 500 * 1000 * 1000};
    while (nanosleep(&pastTheDeadline, &pastTheDeadline) != 0) {
    }
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
    printf("the deadline missed\n");
    return 3;
}

// The stop's deadline armed, then a line written to standard output, and
// a wait past the deadline, or (`atExit`) at once the program's end in
// order, which writes the line: the deadline must end it wherever it is
// held.
[[noreturn]] void ArmedAndWriting(bool atExit)
{
    InstallStopDeadline("ExitProbe");
    ArmStopDeadline();
    printf("a line before the deadline\n");
    if (atExit)
        exit(0);
    fflush(stdout);
    timespec pastTheDeadline{kMqStopDeadlineSeconds + 2, 0};
    while (nanosleep(&pastTheDeadline, &pastTheDeadline) != 0) {
    }
    printf("the deadline missed\n");
    fflush(stdout);
    _exit(3);
}

// ArmedAndWriting in a child whose standard output and error are one pipe,
// its console, read by this process only once the child has ended. `full`:
// the pipe is full before the child starts, so that its writes block for
// good, as on a console whose reader stalls; else it has room for them.
// Prints the child's end and what the console took from it, and ends with
// the child's status.
int OnAConsole(bool full, bool atExit)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return 2;
    const long filled = full ? testsupport::FillPipe(ends[1]) : 0;
    if (filled < 0)
        return 2;
    fflush(stdout);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Its copy of the read end stays open: the console's reader is
        // there, it only reads nothing.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent || dup2(ends[1], STDOUT_FILENO) < 0 || dup2(ends[1], STDERR_FILENO) < 0)
            _exit(2);
        ArmedAndWriting(atExit);
    }
    close(ends[1]);
    if (child < 0)
        return 2;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::string console;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        console.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const std::string took = console.substr(std::min(console.size(), static_cast<size_t>(filled)));
    printf("ended with %d; the console took:\n%s", code, took.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "logger") == 0) {
        if (!Logger::GetInstance()->AttachMqOverIpc())
            return 2;
    } else if (strcmp(mode, "heartbeat") == 0) {
        if (!cHeartBeater::GetInstance()->ConnectMqOverIpc())
            return 2;
    } else if (strcmp(mode, "publisher") == 0) {
        ProbePublisher* pub = ProbePublisher::GetInstance();
        pub->mpStates.reset(MqPubHandler::BindMqOverIpc("probe.ipc", nullptr));
        if (pub->mpStates == nullptr)
            return 2;
    } else if (strcmp(mode, "reactor") == 0) {
        ProbeReactor::GetInstance();
    } else if (strcmp(mode, "interrupted-watch") == 0) {
        if (InterruptedWatch() != 0)
            return 2;
    } else if (strcmp(mode, "watches-under-signals") == 0) {
        if (WatchesUnderSignals() != 0)
            return 2;
    } else if (strcmp(mode, "stray-alarms") == 0) {
        return StrayAlarms();
    } else if (strcmp(mode, "console-with-room") == 0) {
        return OnAConsole(false, false);
    } else if (strcmp(mode, "console-full") == 0) {
        return OnAConsole(true, false);
    } else if (strcmp(mode, "console-full-at-exit") == 0) {
        return OnAConsole(true, true);
    } else if (strcmp(mode, "disable-first") == 0) {
        MqDisableCzmqSignalHandler();
        zsock_t* sock = zsock_new(ZMQ_PUB);
        printf("after=%s\n", SigintDisposition());
        zsock_destroy(&sock);
    } else if (strcmp(mode, "disable-late") == 0) {
        zsock_t* sock = zsock_new(ZMQ_PUB);
        printf("before=%s\n", SigintDisposition());
        MqDisableCzmqSignalHandler();
        printf("after=%s\n", SigintDisposition());
        zsock_destroy(&sock);
        sock = zsock_new(ZMQ_SUB);
        printf("again=%s\n", SigintDisposition());
        zsock_destroy(&sock);
    } else {
        return 2;
    }
    printf("exiting\n");
    fflush(stdout);
    return 0;
}
