#include "ContextPoster.h"

#include <glib.h>

namespace {

struct Job
{
    std::shared_ptr<std::atomic<bool>> alive;
    std::function<void()> work;
};

gboolean RunJob(gpointer data)
{
    auto* job = static_cast<Job*>(data);
    if (job->alive->load())
        job->work();
    return G_SOURCE_REMOVE;
}

void DeleteJob(gpointer data)
{
    delete static_cast<Job*>(data);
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
    g_source_set_callback(source, RunJob, new Job{mpAlive, std::move(work)}, DeleteJob);
    g_source_attach(source, mpContext);
    g_source_unref(source);
}
