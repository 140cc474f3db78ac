/*
 * Runs a child program for a test and gathers its output and exit status. Start resolves the
 * program, prepares its streams and forks; RunChild finishes the set-up in the child, and a
 * close-on-exec pipe tells Start whether the exec happened. Output goes to memory files that the
 * parent reads whenever it likes, unless a console without a reader or with a stalled one was
 * asked for. Status reaps the child and caches the result; waiting, signalling and stopping go
 * through it, so a pid is not signalled once it has been reaped.
 */
#include "testsupport/Process.h"

#include "testsupport/FullPipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

std::string ResolveProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // An empty PATH entry means the current folder, so "/bin::/usr/bin" also tries "./name"
        // between the two.
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return name;
}

// A program of the test build run from another build instead: with
// UNIT_PROGRAM_BUILD_DIR set, a path under UNIT_TEST_BUILD_DIR names the
// same path under that folder (CI runs the tests that can tell the builds
// apart against programs built without the sanitizers). Empty, with *error
// set, when that program is not there.
std::string FromProgramBuild(const std::string& program, std::string* error)
{
    const char* tests = getenv("UNIT_TEST_BUILD_DIR");
    const char* programs = getenv("UNIT_PROGRAM_BUILD_DIR");
    if (tests == nullptr || programs == nullptr || *tests == '\0' || *programs == '\0')
        return program;
    // The closing slash keeps sibling folders out: with "/b/test" as the test build, "/b/test2/x"
    // is not mapped.
    const std::string prefix = std::string(tests) + "/";
    if (program.compare(0, prefix.size(), prefix) != 0)
        return program;
    const std::string mapped = std::string(programs) + "/" + program.substr(prefix.size());
    if (access(mapped.c_str(), X_OK) != 0) {
        *error = mapped + " is not built (UNIT_PROGRAM_BUILD_DIR)";
        return std::string();
    }
    return mapped;
}

std::vector<std::string> BuildEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        env.emplace_back(*e);
    // "A=1" drops the inherited A and appends the new one; a bare "A" has no "=" and only drops
    // it. Matching includes the "=", so "A" leaves "AB=2" alone.
    for (const std::string& change : changes) {
        const size_t eq = change.find('=');
        const std::string prefix = change.substr(0, eq) + "=";
        for (auto it = env.begin(); it != env.end();) {
            if (it->compare(0, prefix.size(), prefix) == 0)
                it = env.erase(it);
            else
                ++it;
        }
        if (eq != std::string::npos)
            env.push_back(change);
    }
    return env;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged until the
// exec. The null at the end is what execve needs to find the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// The write end of a pipe whose read end is closed already, or -1.
int ReaderlessPipe()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    // With no reader left, a write to the other end raises SIGPIPE or fails with EPIPE.
    close(ends[0]);
    return ends[1];
}

// The write end of a full pipe (FillPipe), or -1; *reader gets its read end.
int FullPipe(int* reader)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    if (FillPipe(ends[1]) < 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    *reader = ends[0];
    return ends[1];
}

// Between fork and exec: async-signal-safe calls only (the test process has
// threads of its own).
[[noreturn]] void RunChild(pid_t parent, int in, int out, int err, int report, int netns, const rlimit* files,
                           const char* workDir, const char* program, char* const* argv, char* const* envp)
{
    // The kernel sends this signal when the thread that forked ends, not only when the process
    // does, so Start belongs on a thread that outlives the child. The getppid check covers a
    // parent that died before the prctl took effect.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    // A blocked signal mask and ignored signals both survive an exec. Without this reset, a
    // program started from a test that blocks or ignores SIGTERM would not react to Stop's first
    // signal.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &dfl, nullptr);
    // dup2 leaves the copies at 0, 1 and 2 without close-on-exec, so they outlive the exec while
    // the originals do not. The chain stops at the first failure, which keeps that call's errno
    // for the report below.
    const bool ready = dup2(in, 0) >= 0 && dup2(out, 1) >= 0 && dup2(err, 2) >= 0 &&
                       (netns < 0 || setns(netns, CLONE_NEWNET) == 0) &&
                       (files == nullptr || setrlimit(RLIMIT_NOFILE, files) == 0) &&
                       (workDir == nullptr || chdir(workDir) == 0);
    if (ready) {
#ifdef SYS_close_range
        // Whatever the test process left open (and not close-on-exec) stays
        // out of the child. Older kernels lack the call; then only CLOEXEC
        // applies.
        syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
        execve(program, argv, envp);
    }
    // Reached only when a step above or execve itself failed, as a successful execve does not
    // return.
    int error = errno;
    ssize_t ignored = write(report, &error, sizeof(error));
    (void)ignored;
    // Not exit(): that would run the test process's exit handlers and flush its copied stdio
    // buffers a second time.
    _exit(127);
}

} // namespace

std::string ExitStatus::Describe() const
{
    if (exited)
        return "exit " + std::to_string(code);
    return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

cProcess::~cProcess()
{
    // Only a child not yet reaped is killed, since the pid of a reaped one may already belong to
    // another process.
    if (mPid > 0 && !mStatus) {
        kill(mPid, SIGKILL);
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseFd(mOutFd);
    CloseFd(mErrFd);
    CloseFd(mStdinFd);
    CloseFd(mStalledFd);
}

bool cProcess::Start(const std::vector<std::string>& argv, const Options& options)
{
    // mPid keeps its value after the child has ended, so one object runs one program.
    if (mPid != -1) {
        mStartError = "already started";
        return false;
    }
    if (argv.empty()) {
        mStartError = "no program given";
        return false;
    }
    std::string program = FromProgramBuild(ResolveProgram(argv[0]), &mStartError);
    if (program.empty())
        return false;
    // The program another build gives runs under the name the test gave it
    // (what it prints of its argv[0], a usage line, is then the same); the
    // command the failures show names what ran.
    std::vector<std::string> args = argv;
    mCommand = program == ResolveProgram(argv[0]) ? argv[0] : program;
    for (size_t i = 1; i < args.size(); ++i)
        mCommand += " " + args[i];
    // All the strings and pointer lists are made before the fork, because allocating memory in the
    // child could hang on a lock that another thread held at that moment.
    std::vector<std::string> env = BuildEnvironment(options.env);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    // A console whose reader has gone or stalls takes both streams; else
    // each has its memory file.
    int console = -1;
    const bool oneConsole = options.consoleGone || options.consoleStalled;
    if (options.consoleGone) {
        console = ReaderlessPipe();
    } else if (options.consoleStalled) {
        // The read end stays open and unread until destruction; closing it earlier would turn the
        // stalled console into one whose reader has gone.
        console = FullPipe(&mStalledFd);
    } else {
        // A memory file does not fill up as a pipe does, so the child is not held up by a test
        // that reads its output late or not at all.
        mOutFd = memfd_create("stdout", MFD_CLOEXEC);
        mErrFd = memfd_create("stderr", MFD_CLOEXEC);
    }
    const int childOut = oneConsole ? console : mOutFd;
    const int childErr = oneConsole ? console : mErrFd;
    int childIn = -1;
    if (options.stdinPipe) {
        int pair[2];
        // A socket pair in place of a pipe lets WriteStdin pass MSG_NOSIGNAL. The two shutdowns
        // make it one-way, and if the call fails childIn stays -1 and the check below ends the
        // start.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
            mStdinFd = pair[0];
            childIn = pair[1];
            shutdown(mStdinFd, SHUT_RD);
            shutdown(childIn, SHUT_WR);
        }
    } else {
        childIn = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    int report[2] = {-1, -1};
    if (childOut < 0 || childErr < 0 || childIn < 0 || pipe2(report, O_CLOEXEC) != 0) {
        mStartError = std::string("cannot prepare the child's streams: ") + strerror(errno);
        CloseFd(childIn);
        CloseFd(console);
        return false;
    }
    int netns = -1;
    if (!options.netns.empty() && (netns = open(options.netns.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
        mStartError = "cannot open the network namespace " + options.netns + ": " + strerror(errno);
        CloseFd(childIn);
        CloseFd(console);
        CloseFd(report[0]);
        CloseFd(report[1]);
        return false;
    }

    rlimit files{static_cast<rlim_t>(options.openFiles), static_cast<rlim_t>(options.openFilesHard)};
    // A hard limit of 0 means the same as the soft one: openFiles 64 with openFilesHard 0 gives 64
    // for both.
    if (files.rlim_max == 0)
        files.rlim_max = files.rlim_cur;
    // Taken before the fork, so that the child can tell whether its parent is still the one that
    // started it.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        RunChild(parent, childIn, childOut, childErr, report[1], netns, options.openFiles > 0 ? &files : nullptr,
                 options.workDir.empty() ? nullptr : options.workDir.c_str(), program.c_str(),
                 argp.data(), envp.data());
    CloseFd(childIn);
    CloseFd(console);
    CloseFd(netns);
    // The parent's copy of the write end must go before the read below, which would otherwise
    // never see the end of the pipe and would hang after a successful exec.
    CloseFd(report[1]);
    if (pid < 0) {
        mStartError = std::string("fork: ") + strerror(errno);
        CloseFd(report[0]);
        return false;
    }
    mPid = pid;

    // The report pipe closes on a successful exec; otherwise it carries errno.
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof(error))) < 0 && errno == EINTR) {
    }
    CloseFd(report[0]);
    if (n == static_cast<ssize_t>(sizeof(error))) {
        mStartError = "cannot run " + program + ": " + strerror(error);
        // The child is leaving through _exit(127); this reaps it, so later calls find an ended
        // process.
        WaitExit(Millis(5000));
        return false;
    }
    return true;
}

std::optional<ExitStatus> cProcess::Status()
{
    if (mStatus || mPid <= 0)
        return mStatus;
    int status = 0;
    pid_t r = waitpid(mPid, &status, WNOHANG);
    // waitpid gives 0 while the child still runs, which is reported as no status yet.
    if (r != mPid)
        return std::nullopt;
    ExitStatus result;
    result.exited = WIFEXITED(status);
    // A child ended by a signal has code -1, and one that exited by itself has signal 0.
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    mStatus = result;
    return mStatus;
}

bool cProcess::Running()
{
    return mPid > 0 && !Status();
}

std::optional<ExitStatus> cProcess::WaitExit(Millis timeout)
{
    if (mPid <= 0)
        return std::nullopt;
    // Each look calls Status, which fills mStatus; on a timeout it is still empty, and that is
    // what the caller gets.
    WaitUntil([this] { return Status().has_value(); }, timeout, Millis(2));
    return mStatus;
}

std::string cProcess::ReadAll(int fd, std::string& cache)
{
    if (fd < 0)
        return cache;
    char buffer[8192];
    for (;;) {
        // The cache's size is the file offset to go on from: with 100 bytes cached, reading starts
        // at byte 100. pread leaves the file position alone, which the child shares and writes at.
        ssize_t n = pread(fd, buffer, sizeof(buffer), static_cast<off_t>(cache.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        cache.append(buffer, static_cast<size_t>(n));
    }
    return cache;
}

std::string cProcess::Stdout()
{
    return ReadAll(mOutFd, mOut);
}

std::string cProcess::Stderr()
{
    return ReadAll(mErrFd, mErr);
}

bool cProcess::WaitForOutput(const std::string& text, Millis timeout, Stream stream)
{
    // Each look searches the whole output since the start, so text printed before this call counts
    // too.
    return WaitUntil(
        [&] {
            if (stream != Stream::Stderr && Stdout().find(text) != std::string::npos)
                return true;
            return stream != Stream::Stdout && Stderr().find(text) != std::string::npos;
        },
        timeout, Millis(5));
}

bool cProcess::Signal(int signal)
{
    // Running has just tried to reap the child. If it ends after that, it stays a zombie holding
    // its pid, so the kill cannot reach a stranger.
    if (!Running())
        return false;
    return kill(mPid, signal) == 0;
}

size_t cProcess::SignalWhileRunning(int signal, size_t most, Millis every)
{
    size_t sent = 0;
    while (sent < most && Signal(signal)) {
        ++sent;
        // The pause between signals is a wait for the exit, so it is cut short when the child
        // ends. With `most` 5 and a child that ends after the second signal, the result is 2.
        if (WaitExit(every))
            break;
    }
    return sent;
}

std::optional<ExitStatus> cProcess::Stop(Millis termTimeout)
{
    if (mPid <= 0)
        return std::nullopt;
    // For a child that has already ended both signals are refused, and the cached status is
    // returned at once.
    if (Signal(SIGTERM) && WaitExit(termTimeout))
        return mStatus;
    if (Signal(SIGKILL))
        WaitExit(Millis(10000));
    return Status();
}

bool cProcess::WriteStdin(const std::string& text)
{
    size_t done = 0;
    while (mStdinFd >= 0 && done < text.size()) {
        // A child that has closed its input makes this fail instead of raising SIGPIPE in the test
        // process. A send may take only part of the text, so the loop goes on from `done`.
        ssize_t n = send(mStdinFd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return mStdinFd >= 0;
}

void cProcess::CloseStdin()
{
    // The child reads what was already sent and then meets the end of its input.
    CloseFd(mStdinFd);
}

std::string cProcess::Describe(size_t tail)
{
    auto last = [tail](const std::string& text) {
        // With a tail of 4, "abcdefgh" becomes "...efgh".
        return text.size() <= tail ? text : "..." + text.substr(text.size() - tail);
    };
    std::string status = Status() ? mStatus->Describe() : (mPid > 0 ? "running" : "not started");
    return "[" + mCommand + "] pid " + std::to_string(mPid) + ", " + status +
           (mStartError.empty() ? "" : ", " + mStartError) + "\n--- stdout ---\n" +
           last(Stdout()) + "\n--- stderr ---\n" + last(Stderr()) + "\n---";
}

std::string OutputOf(const std::vector<std::string>& argv, Millis timeout)
{
    cProcess p;
    if (!p.Start(argv)) {
        ADD_FAILURE() << p.StartError();
        return "";
    }
    // A program that overruns fails the test, yet what it printed so far is still returned; the
    // destructor then kills it.
    if (!p.WaitExit(timeout))
        ADD_FAILURE() << argv.front() << " did not end: " << p.Describe();
    return p.Stdout() + p.Stderr();
}

bool AgainstReleasePrograms()
{
    const char* dir = getenv("UNIT_PROGRAM_BUILD_DIR");
    // An empty value counts as unset, as in FromProgramBuild, but UNIT_TEST_BUILD_DIR is not
    // looked at here.
    return dir != nullptr && *dir != '\0';
}

} // namespace testsupport
