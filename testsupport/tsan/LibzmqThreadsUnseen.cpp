// ThreadSanitizer builds of the "threads" tests only: every memory access
// made on one of libzmq's own threads (its I/O threads and its reaper) is
// ignored; their synchronisation stays visible.
//
// Why: libzmq is not built with ThreadSanitizer and hands its commands to
// its I/O thread through a lock-free queue, signalling the thread only when
// it sleeps. When the thread is busy, ThreadSanitizer sees no order between
// what a socket's owner set up inside libzmq (an endpoint's address, its
// protocol's name) and the I/O thread's reads of it, and reports a race
// whose two sides are both libzmq's. tools/tsan.supp names libzmq for such
// reports, but a suppression needs a libzmq frame in one of the two stacks,
// and ThreadSanitizer records uninstrumented frames only at an interceptor's
// call: a read made through a libstdc++ function (the protocol's name
// compared with std::string::compare, which calls memcmp) carries none, and
// the owner's side often "failed to restore the stack" (its history is
// overwritten long before the busy I/O thread gets there): LoggerTest
// failed so by chance, and the largest history_size left most of those
// stacks unrestored too.
//
// An access on a libzmq thread is always libzmq's own: these programs give
// libzmq no callback (no zero-copy message with a release function), so no
// project code runs there, and a race between two pieces of the project's
// code cannot have a side there (race-probe's "zmq" race, beside libzmq's
// threads, is still reported: TsanSuppressionsTest).
// A libzmq thread is known by its creator: pthread_create called from
// libzmq. This definition stands before ThreadSanitizer's own (the program
// exports it, so libzmq's calls bind to it), marks such a thread as ignored
// from its first instruction, and hands every call on to ThreadSanitizer's.

#include <dlfcn.h>
#include <pthread.h>

#include <cstring>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Start
{
    void* (*routine)(void*);
    void* arg;
};

void* StartUnseen(void* start)
{
    __tsan_ignore_thread_begin();
    const Start s = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    void* result = s.routine(s.arg);
    // A thread that ends ignored is a fault of its own to ThreadSanitizer.
    __tsan_ignore_thread_end();
    return result;
}

bool CalledFromLibzmq(const void* returnAddress)
{
    Dl_info info{};
    return dladdr(returnAddress, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "/libzmq.so") != nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                                      void* (*routine)(void*), void* arg)
{
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!CalledFromLibzmq(__builtin_return_address(0)))
        return next(thread, attr, routine, arg);
    auto* start = new Start{routine, arg};
    const int result = next(thread, attr, StartUnseen, start);
    if (result != 0)
        delete start;
    return result;
}
