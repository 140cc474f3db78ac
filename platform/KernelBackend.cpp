/*
 * Carries out the platform calls on the machine itself: descriptor calls go straight to the
 * matching system calls and keep their -1/errno results. Open and Stat put the node through
 * UnitPath first, so both look at the same place. MapWindow hands back a cMemWindow with a direct
 * pointer, so register accesses through it do not come back to this backend. RunCommand finds the
 * program with CommandPath, starts it with posix_spawn, collects its standard output if asked to,
 * and waits for its end.
 */
#include "KernelBackend.h"

#include "MemWindow.h"
#include "RunRoot.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A command named without a path is looked for in the system's own folders,
// never in the caller's PATH, and runs with this environment alone: nothing
// the program was started with reaches it.
constexpr const char* kCommandFolders[] = {"/usr/sbin", "/usr/bin", "/sbin", "/bin"};
// Writable arrays, because posix_spawn takes the environment as char* const[], which string
// literals cannot fill without a cast.
char kPathSetting[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
char kLocaleSetting[] = "LC_ALL=C";
char* const kCommandEnvironment[] = {kPathSetting, kLocaleSetting, nullptr};

// The absolute path of a command: a name with a '/' as given, any other
// looked up once per name; empty when there is none.
std::string CommandPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    static std::mutex mutex;
    static std::map<std::string, std::string> found;
    std::lock_guard<std::mutex> lock(mutex);
    auto known = found.find(name);
    if (known != found.end())
        return known->second;
    std::string path;
    for (const char* folder : kCommandFolders) {
        const std::string candidate = std::string(folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            break;
        }
    }
    // A miss is stored too, as an empty path, so a command installed later is not found until the
    // process restarts.
    found.emplace(name, path);
    return path;
}

} // namespace

int cKernelBackend::Open(const char* node, int flags, mode_t mode)
{
    // O_CLOEXEC is added whatever the caller asks for, so commands started by RunCommand do not
    // inherit these descriptors.
    return open(UnitPath(node).c_str(), flags | O_CLOEXEC, mode);
}

int cKernelBackend::Close(int fd) { return close(fd); }
ssize_t cKernelBackend::Read(int fd, void* buf, size_t count) { return read(fd, buf, count); }
ssize_t cKernelBackend::Write(int fd, const void* buf, size_t count) { return write(fd, buf, count); }
ssize_t cKernelBackend::Pread(int fd, void* buf, size_t count, off_t offset) { return pread(fd, buf, count, offset); }
off_t cKernelBackend::Lseek(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }
int cKernelBackend::Ioctl(int fd, unsigned long request, void* arg) { return ioctl(fd, request, arg); }
int cKernelBackend::Poll(struct pollfd* fds, nfds_t count, int timeoutMs) { return poll(fds, count, timeoutMs); }
int cKernelBackend::Stat(const char* node, struct stat* st) { return stat(UnitPath(node).c_str(), st); }

cMemWindow* cKernelBackend::MapWindow(int fd, uint64_t physBase, size_t size)
{
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    // mmap takes page-aligned offsets only. With 4096-byte pages a physBase of 0x1010 becomes
    // 0x1000, and window offset 0 then means 0x1000, not the address asked for.
    const uint64_t base = physBase & ~(page - 1);
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(base));
    if (p == MAP_FAILED)
        return nullptr;
    return new cMemWindow(static_cast<volatile uint32_t*>(p), size, base);
}

int cKernelBackend::UnmapWindow(cMemWindow* window)
{
    int rc = munmap(const_cast<uint32_t*>(window->Base()), window->Size());
    // The window is deleted whether or not munmap succeeded, so the caller's pointer is dead
    // either way. errno is kept aside because the delete may change it.
    int err = errno;
    delete window;
    errno = err;
    return rc;
}

bool cKernelBackend::WindowRead32(int, uint32_t, uint32_t* value)
{
    *value = 0;
    return false;
}

bool cKernelBackend::WindowWrite32(int, uint32_t, uint32_t) { return false; }

// Returns the command's exit status, 128 plus the signal number if a signal ended it, or -1 with
// errno when it could not be started or waited for. Without `output` the command writes to this
// process's own standard output; standard error is not captured in either case.
int cKernelBackend::RunCommand(const std::vector<std::string>& argv, std::string* output)
{
    const std::string path = argv.empty() ? std::string() : CommandPath(argv[0]);
    if (path.empty()) {
        errno = argv.empty() ? EINVAL : ENOENT;
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        // Both pipe ends are close-on-exec, but the copy dup2 makes is not, so the command keeps
        // the pipe only as its standard output.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }
    // A command starts with SIGPIPE's default action: GLib's sockets leave
    // it ignored in the streaming programs, and an ignored signal would pass
    // on to the command (a writer never ended when its reader goes).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, args.data(), kCommandEnvironment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        // The parent's write end must go before the read loop: while it is open, read never
        // reports the end of the output.
        close(pipeFds[1]);
        // The pipe is emptied before waitpid. A command that fills the pipe would otherwise block
        // in write while this process waits for it to exit.
        if (rc == 0) {
            char buf[4096];
            ssize_t n;
            while ((n = read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0)
                    output->append(buf, size_t(n));
        }
        close(pipeFds[0]);
    }
    if (rc != 0) {
        // posix_spawn returns its error number and does not promise to set errno.
        errno = rc;
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Exit status 3 comes back as 3; a command ended by SIGKILL (9) comes back as 137.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
