// Races planted for the ThreadSanitizer stage's own test: what the stage
// must still report, and what it must keep quiet about.
//
//   race-probe timeout   a plain bool written in a g_timeout callback on a
//                        GLib loop thread and read in main, which polls it
//                        with nothing between them: a race between two
//                        pieces of the project's code, one of them under
//                        GLib's dispatch.
//   race-probe glib      two threads prepend to one GArray, ordered by a
//                        GMutex: no race, but the lock is GLib's own, which
//                        ThreadSanitizer does not see, while the copies GLib
//                        makes through its interceptors it does.
//   race-probe zmq       a thread sends main a message over TCP through
//                        libzmq (its I/O thread carries it) and then sets a
//                        plain int, which main reads once the message is in:
//                        a race between two pieces of the project's code
//                        beside libzmq's own threads, whose accesses the
//                        stage's programs leave unseen.
//
// Exit status 0; ThreadSanitizer's own when it reported; 3 when the
// callback never ran or the message never came.

#include <glib.h>
#include <zmq.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

volatile bool gFired = false; // the planted race: no lock, no atomic (volatile keeps main's polls)

constexpr int kPolls = 20000; // 1 ms apart: the timeout is due after 1 ms

gboolean OnTimeout(gpointer)
{
    gFired = true;
    return G_SOURCE_REMOVE;
}

gpointer RunLoop(gpointer loop)
{
    g_main_context_push_thread_default(g_main_loop_get_context(static_cast<GMainLoop*>(loop)));
    g_main_loop_run(static_cast<GMainLoop*>(loop));
    g_main_context_pop_thread_default(g_main_loop_get_context(static_cast<GMainLoop*>(loop)));
    return nullptr;
}

int TimeoutRace()
{
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GSource* timeout = g_timeout_source_new(1);
    g_source_set_callback(timeout, OnTimeout, nullptr, nullptr);
    g_source_attach(timeout, context);
    g_source_unref(timeout);
    GThread* thread = g_thread_new("race-loop", RunLoop, loop);
    bool fired = false;
    for (int i = 0; i < kPolls && !fired; ++i) {
        fired = gFired; // the racy read
        if (!fired)
            g_usleep(1000);
    }
    g_main_loop_quit(loop);
    g_thread_join(thread);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
    std::printf("fired %d\n", fired ? 1 : 0);
    return fired ? 0 : 3;
}

struct Shared {
    GMutex lock;
    GArray* array;
};

gpointer Prepend(gpointer data)
{
    auto* s = static_cast<Shared*>(data);
    for (int i = 0; i < 64; ++i) {
        g_mutex_lock(&s->lock);
        g_array_prepend_val(s->array, i); // moves every element: both threads copy over the same bytes
        g_mutex_unlock(&s->lock);
    }
    return nullptr;
}

int GlibOrderedByItsOwnLock()
{
    Shared s;
    g_mutex_init(&s.lock);
    s.array = g_array_new(FALSE, FALSE, sizeof(int));
    GThread* a = g_thread_new("prepend-a", Prepend, &s);
    GThread* b = g_thread_new("prepend-b", Prepend, &s);
    g_thread_join(a);
    g_thread_join(b);
    std::printf("prepended %u\n", s.array->len);
    g_array_free(s.array, TRUE);
    g_mutex_clear(&s.lock);
    return 0;
}

volatile int gSent = 0; // the planted race of ZmqRace

void WriteAfterSend(void* push)
{
    (void)zmq_send(push, "go", 2, 0);
    gSent = 1; // after the send: nothing orders it with main's read
}

int ZmqRace()
{
    void* context = zmq_ctx_new();
    void* pull = zmq_socket(context, ZMQ_PULL);
    void* push = zmq_socket(context, ZMQ_PUSH);
    char endpoint[64] = {};
    size_t size = sizeof endpoint;
    if (zmq_bind(pull, "tcp://127.0.0.1:*") != 0 || zmq_getsockopt(pull, ZMQ_LAST_ENDPOINT, endpoint, &size) != 0 ||
        zmq_connect(push, endpoint) != 0)
        return 3;
    std::thread sender(WriteAfterSend, push);
    char got[2] = {};
    const bool received = zmq_recv(pull, got, sizeof got, 0) == 2;
    const int sent = gSent; // the racy read
    sender.join();
    zmq_close(push);
    zmq_close(pull);
    zmq_ctx_term(context);
    std::printf("received %d, sent %d\n", received ? 1 : 0, sent);
    return received ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "timeout") == 0)
        return TimeoutRace();
    if (argc == 2 && std::strcmp(argv[1], "glib") == 0)
        return GlibOrderedByItsOwnLock();
    if (argc == 2 && std::strcmp(argv[1], "zmq") == 0)
        return ZmqRace();
    std::fprintf(stderr, "usage: race-probe timeout|glib|zmq\n");
    return 2;
}
