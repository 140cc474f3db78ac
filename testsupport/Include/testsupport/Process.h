#pragma once
// Runs a program as a child process for a test: its standard output and
// error are captured (in memory files, so a chatty child never blocks), and
// the test waits for output or exit with deadlines. The child is stopped by
// its own pid only, and is killed when the thread that started it dies
// (PR_SET_PDEATHSIG), so a crashed test leaves no program behind.
//
// Not thread-safe: use one object from one thread (the one that started it).

#include "testsupport/Wait.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ExitStatus
{
    bool exited = false; // ended by exit(): `code` holds the status
    int code = -1;
    int signal = 0;      // ended by this signal when not `exited`

    bool CleanExit() const { return exited && code == 0; }
    std::string Describe() const; // "exit 0", "signal 15 (Terminated)"
};

class cProcess
{
public:
    enum class Stream { Stdout, Stderr, Either };

    struct Options
    {
        // "NAME=value" entries added to (or replacing in) this process's
        // environment; "NAME" alone removes the variable.
        std::vector<std::string> env;
        bool stdinPipe = false; // else stdin is /dev/null
        std::string workDir;    // empty: this process's working folder
        // A network namespace (its file, /proc/<pid>/ns/net) the child
        // enters before its program starts: the analysis card's host in the
        // card-host sandbox (Sandbox.h). Empty: this process's.
        std::string netns;
        // The child's descriptor limit, soft and hard (0: this process's).
        long openFiles = 0;
        long openFilesHard = 0;
        // Its standard output and error are one pipe whose read end is
        // closed before it starts: a console whose reader has gone, where
        // every write fails (EPIPE, with a SIGPIPE). Nothing is captured.
        bool consoleGone = false;
        // Its standard output and error are one pipe of a page, full
        // before it starts, whose read end this object holds and never
        // reads: a console whose reader stalls, where every write blocks.
        // Nothing is captured.
        bool consoleStalled = false;
    };

    cProcess() = default;
    ~cProcess(); // a child still running is killed and reaped
    cProcess(const cProcess&) = delete;
    cProcess& operator=(const cProcess&) = delete;

    // argv[0] is a path, or a name looked up in PATH. With
    // UNIT_PROGRAM_BUILD_DIR set, a program under UNIT_TEST_BUILD_DIR is run
    // from the same place in that build instead, under the name given here.
    // False when the program could not be started (StartError() says why);
    // one start per object.
    bool Start(const std::vector<std::string>& argv, const Options& options);
    bool Start(const std::vector<std::string>& argv) { return Start(argv, Options()); }
    const std::string& StartError() const { return mStartError; }

    pid_t Pid() const { return mPid; }
    bool Running();

    // The exit status once the child has ended within the timeout.
    std::optional<ExitStatus> WaitExit(Millis timeout);
    // The status if the child has ended (reaps it), without waiting.
    std::optional<ExitStatus> Status();

    // True once the stream holds `text` (anywhere, from the start).
    bool WaitForOutput(const std::string& text, Millis timeout, Stream stream = Stream::Either);

    std::string Stdout();
    std::string Stderr();

    // Sends a signal to the child's pid; false when it has ended already.
    bool Signal(int signal);

    // Sends `signal` up to `most` times, `every` apart, while the child
    // runs: as a supervisor or timeout(1) does, whose further signals reach
    // a program while it is stopping. Returns how many were sent.
    size_t SignalWhileRunning(int signal, size_t most, Millis every);

    // SIGTERM, then SIGKILL when it has not ended within `termTimeout`.
    // Returns the final status (nothing only if the child was never started).
    std::optional<ExitStatus> Stop(Millis termTimeout = Millis(3000));

    // Writes to the child's standard input (Options::stdinPipe).
    bool WriteStdin(const std::string& text);
    void CloseStdin();

    // Command line, pid, status and the last part of both outputs: for
    // assertion messages.
    std::string Describe(size_t tail = 4000);

private:
    std::string ReadAll(int fd, std::string& cache);

    pid_t mPid = -1;
    std::optional<ExitStatus> mStatus;
    std::string mStartError;
    std::string mCommand;
    int mOutFd = -1;
    int mErrFd = -1;
    int mStdinFd = -1;
    int mStalledFd = -1; // the read end of a stalled console
    std::string mOut;
    std::string mErr;
};

// Runs a short-lived program to its end and returns what it printed,
// standard output then standard error. A program that cannot start or does
// not end within `timeout` is a test failure (it is then stopped).
std::string OutputOf(const std::vector<std::string>& argv, Millis timeout = Millis(10000));

// True when UNIT_PROGRAM_BUILD_DIR names another build whose programs
// cProcess runs (CI's pass against the Release programs): a process test
// holds its goal there and only a looser bound against the sanitizer
// build's programs.
bool AgainstReleasePrograms();

} // namespace testsupport
