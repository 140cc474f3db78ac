/*
 * Forwards each plat:: call to one process-wide backend, and time and sleeps to one process-wide
 * clock. The backend is chosen at the first call that needs it, from the environment: the
 * simulated board or the kernel. After that the choice stands until InstallBackend replaces it.
 * Waiting functions are built on Clock(), so an installed clock governs them as well.
 */
#include "Plat.h"

#include "BoardImage.h"
#include "KernelBackend.h"
#include "MemWindow.h"
#include "PlatBackend.h"
#include "PlatClock.h"
#include "RealClock.h"
#include "SimBackend.h"
#include "StopDeadline.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex gSelectMutex;
std::unique_ptr<cPlatBackend> gBackend;
// Copy of gBackend's pointer that Backend() reads without the mutex. Both are changed only under
// gSelectMutex, so they stay in step.
std::atomic<cPlatBackend*> gpBackend{nullptr};

cRealClock gRealClock;
std::atomic<cPlatClock*> gpClock{nullptr};

bool SimRequested()
{
    // Unset, empty and exactly "0" mean the real hardware; any other text, even "no", asks for the
    // simulation.
    const char* sim = std::getenv("UNIT_SIM");
    return sim != nullptr && sim[0] != '\0' && std::strcmp(sim, "0") != 0;
}

cPlatBackend* Select()
{
    std::lock_guard<std::mutex> lock(gSelectMutex);
    // Several threads may have found gpBackend null at once. The first to get the mutex creates
    // the backend and the others take it from here.
    if (gBackend)
        return gBackend.get();
    if (SimRequested()) {
        const char* board = std::getenv("UNIT_SIM_BOARD");
        std::string error;
        std::unique_ptr<cSimBackend> sim =
            cSimBackend::ForBoard(board != nullptr && board[0] != '\0' ? board : "main", &error);
        if (!sim) {
            // Silently touching real hardware instead would be worse than
            // stopping: a simulated run never reaches the kernel's devices.
            // The board, not the program, is at fault: the program ends
            // with the reason and a status, as the board's own lock bound
            // ends it, not with a signal and a core dump. _Exit: this may
            // run inside any call of any thread, with this selection's
            // mutex held, where exit handlers must not run.
            std::fprintf(stderr, "platform: simulated board unavailable: %s\n", error.c_str());
            std::_Exit(cBoardImage::kUnusableStatus);
        }
        gBackend = std::move(sim);
    } else {
        gBackend = std::make_unique<cKernelBackend>();
    }
    gpBackend.store(gBackend.get());
    return gBackend.get();
}

} // namespace

cPlatBackend& plat::Backend()
{
    cPlatBackend* backend = gpBackend.load(std::memory_order_acquire);
    return backend != nullptr ? *backend : *Select();
}

// Takes ownership of the new backend and gives the old one to the caller, who decides when it is
// destroyed; references from Backend() to it are valid only until then. Installing null makes the
// next call select from the environment again.
std::unique_ptr<cPlatBackend> plat::InstallBackend(std::unique_ptr<cPlatBackend> backend)
{
    std::lock_guard<std::mutex> lock(gSelectMutex);
    std::unique_ptr<cPlatBackend> previous = std::move(gBackend);
    gBackend = std::move(backend);
    gpBackend.store(gBackend.get());
    return previous;
}

cPlatClock& plat::Clock()
{
    cPlatClock* clock = gpClock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : gRealClock;
}

// The clock stays the caller's and must outlive its installation. Null stands for the real clock,
// both as argument and as result, so passing the result back restores the former state.
cPlatClock* plat::InstallClock(cPlatClock* clock) { return gpClock.exchange(clock); }

int plat::Open(const char* node, int flags, mode_t mode)
{
    if (node == nullptr) {
        errno = EFAULT;
        return -1;
    }
    return Backend().Open(node, flags, mode);
}

int plat::Close(int fd) { return Backend().Close(fd); }
ssize_t plat::Read(int fd, void* buf, size_t count) { return Backend().Read(fd, buf, count); }
ssize_t plat::Write(int fd, const void* buf, size_t count) { return Backend().Write(fd, buf, count); }
ssize_t plat::Pread(int fd, void* buf, size_t count, off_t offset) { return Backend().Pread(fd, buf, count, offset); }
off_t plat::Lseek(int fd, off_t offset, int whence) { return Backend().Lseek(fd, offset, whence); }
int plat::Ioctl(int fd, unsigned long request, void* arg) { return Backend().Ioctl(fd, request, arg); }

int plat::Ioctl(int fd, unsigned long request, unsigned long arg)
{
    // The request takes a plain number, not an address; it travels in the pointer argument
    // unchanged.
    return Backend().Ioctl(fd, request, reinterpret_cast<void*>(arg));
}

int plat::Poll(struct pollfd* fds, nfds_t count, int timeoutMs) { return Backend().Poll(fds, count, timeoutMs); }
int plat::Stat(const char* node, struct stat* st) { return Backend().Stat(node, st); }

// Default for a backend that does not provide Stat itself.
int cPlatBackend::Stat(const char*, struct stat*)
{
    errno = ENOSYS;
    return -1;
}

cMemWindow* plat::MapWindow(int fd, uint64_t physBase, size_t size) { return Backend().MapWindow(fd, physBase, size); }

int plat::UnmapWindow(cMemWindow* window)
{
    if (window == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return Backend().UnmapWindow(window);
}

int plat::ClockGetTime(clockid_t clock, struct timespec* ts)
{
    if (ts == nullptr) {
        errno = EFAULT;
        return -1;
    }
    uint64_t ns = 0;
    bool ok;
    // These three clocks share one source, so an installed clock drives them all. Other clock ids,
    // such as CPU time, go to the system and ignore the installed clock.
    if (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW || clock == CLOCK_BOOTTIME)
        ok = Clock().MonotonicNs(&ns);
    else if (clock == CLOCK_REALTIME)
        ok = Clock().RealtimeNs(&ns);
    else
        return clock_gettime(clock, ts);
    if (!ok)
        return -1;
    // 1500000000 ns becomes 1 s and 500000000 ns, which keeps tv_nsec below one second.
    ts->tv_sec = time_t(ns / 1000000000ull);
    ts->tv_nsec = long(ns % 1000000000ull);
    return 0;
}

uint64_t plat::MonotonicNs()
{
    uint64_t ns = 0;
    Clock().MonotonicNs(&ns);
    return ns;
}

void plat::SleepNs(uint64_t ns) { Clock().SleepNs(ns); }

bool plat::SleepUnlessStopped(uint64_t ns)
{
    // The :: is needed, as the plain name would find this function's own name in plat first.
    // Sleeping through Clock() lets an installed clock take the steps.
    return ::SleepUnlessStopped(ns, [](uint64_t step) { Clock().SleepNs(step); });
}

// Sleeps first, then asks `ready`, then looks at the time, so `ready` is asked at least once even
// with a timeout of 0, unless a stop comes first. With a timeout of 100 ms and exact steps of 30
// ms it is asked at 30, 60, 90 and 120 ms, and TimedOut is returned at 120.
plat::WaitEnd plat::WaitUnlessStopped(uint64_t timeoutMs, uint64_t stepMs, const std::function<bool()>& ready)
{
    const uint64_t start = MonotonicNs();
    for (;;) {
        if (!SleepMsUnlessStopped(stepMs))
            return WaitEnd::Stopped;
        if (ready())
            return WaitEnd::Ready;
        if (MonotonicNs() - start >= timeoutMs * 1000000ull)
            return WaitEnd::TimedOut;
    }
}

int plat::RunCommand(const std::vector<std::string>& argv, std::string* output)
{
    // cSimBackend::RunCommand uses argv[0] unchecked and relies on this test.
    if (argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return -1;
    }
    return Backend().RunCommand(argv, output);
}

bool plat::IsSimulated() { return Backend().IsSimulated(); }
