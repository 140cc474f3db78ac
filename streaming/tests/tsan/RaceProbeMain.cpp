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
//
// Exit status 0; ThreadSanitizer's own when it reported; 3 when the
// callback never ran.

#include <glib.h>

#include <cstdio>
#include <cstring>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "timeout") == 0)
        return TimeoutRace();
    if (argc == 2 && std::strcmp(argv[1], "glib") == 0)
        return GlibOrderedByItsOwnLock();
    std::fprintf(stderr, "usage: race-probe timeout|glib\n");
    return 2;
}
