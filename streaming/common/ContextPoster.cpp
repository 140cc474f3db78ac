#include "ContextPoster.h"

#include <glib.h>

namespace {

// Made on the posting thread, run and deleted on the context's. GLib's
// lock on the context orders the two; `posted` (stored once the job is
// complete, loaded before it is touched there) states that order in the
// job itself, where ThreadSanitizer sees it (it does not see GLib's).
struct Job
{
    std::shared_ptr<std::atomic<bool>> alive;
    std::function<void()> work;
    std::atomic<bool> posted{false};

    void Publish() { posted.store(true, std::memory_order_release); }
    void Take() const { (void)posted.load(std::memory_order_acquire); }
};

gboolean RunJob(gpointer data)
{
    auto* job = static_cast<Job*>(data);
    job->Take();
    if (job->alive->load())
        job->work();
    return G_SOURCE_REMOVE;
}

void DeleteJob(gpointer data)
{
    auto* job = static_cast<Job*>(data);
    job->Take();
    delete job;
}

} // namespace

cContextPoster::cContextPoster(GMainContext* context)
    : mpContext(context), mpAlive(std::make_shared<std::atomic<bool>>(true))
{
}

void cContextPoster::Post(std::function<void()> work) const
{
    if (!mpAlive->load())
        return;
    // Always queued, never run in place: the caller may hold GStreamer locks.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    auto* job = new Job{mpAlive, std::move(work)};
    job->Publish();
    g_source_set_callback(source, RunJob, job, DeleteJob);
    g_source_attach(source, mpContext);
    g_source_unref(source);
}
