#include "MqAcceptGuard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

namespace {

using AcceptFn = int (*)(int, sockaddr*, socklen_t*);
using Accept4Fn = int (*)(int, sockaddr*, socklen_t*, int);

// INT_MAX until armed: every accepted descriptor passes.
std::atomic<int> gFirstRefused{INT_MAX};
std::atomic<int> gSpare{-1};
std::atomic<uint64_t> gRefused{0};

// The C library's own, found past this program by the dynamic linker.
AcceptFn RealAccept()
{
    static const auto real = reinterpret_cast<AcceptFn>(dlsym(RTLD_NEXT, "accept"));
    return real;
}

Accept4Fn RealAccept4()
{
    static const auto real = reinterpret_cast<Accept4Fn>(dlsym(RTLD_NEXT, "accept4"));
    return real;
}

int OpenSpare()
{
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Takes the connection waiting on listener `fd` with the spare descriptor
// and closes it, so that the listener does not stay ready.
void ShedOne(int fd)
{
    const int spare = gSpare.exchange(-1);
    if (spare < 0)
        return;
    close(spare);
    const int taken = RealAccept4()(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (taken >= 0)
        close(taken);
    gSpare = OpenSpare();
}

// The guard's verdict on what the C library's accept on listener `fd`
// returned.
int Guard(int fd, int accepted)
{
    if (accepted >= 0 && accepted < gFirstRefused.load(std::memory_order_relaxed))
        return accepted;
    const int error = errno;
    if (accepted >= 0)
        close(accepted);
    else if (error == EMFILE || error == ENFILE)
        ShedOne(fd);
    else
        return accepted;
    gRefused.fetch_add(1, std::memory_order_relaxed);
    errno = EAGAIN;
    return -1;
}

} // namespace

int MqGuardAccepts(long limit)
{
    if (limit < 0 || limit > INT_MAX) {
        gFirstRefused = INT_MAX;
        return -1;
    }
    if (gSpare.load() < 0)
        gSpare = OpenSpare();
    const int first = static_cast<int>(limit > kMqOwnDescriptors ? limit - kMqOwnDescriptors : 0);
    gFirstRefused = first;
    return first;
}

uint64_t MqAcceptsRefused()
{
    return gRefused.load();
}

// The program's accept and accept4, in place of the C library's (the
// header says why). Exported from the program by the link
// (--export-dynamic-symbol, CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) int accept(int fd, sockaddr* address, socklen_t* size)
{
    return Guard(fd, RealAccept()(fd, address, size));
}

extern "C" __attribute__((visibility("default"))) int accept4(int fd, sockaddr* address, socklen_t* size, int flags)
{
    return Guard(fd, RealAccept4()(fd, address, size, flags));
}
