#pragma once
// Moves work from GStreamer's threads onto the publishers' GLib context, so
// that a WebSocket, a data channel handler or a ZeroMQ socket is only ever
// touched by the thread that owns the context. Work posted after the poster
// is cancelled (or destroyed, which cancels) is dropped unrun.
//
// Post may be called from any thread; Cancel and the destructor run on the
// context.

#include <atomic>
#include <functional>
#include <memory>

typedef struct _GMainContext GMainContext;

class cContextPoster
{
public:
    explicit cContextPoster(GMainContext* context);
    ~cContextPoster() { Cancel(); }
    cContextPoster(const cContextPoster&) = delete;
    cContextPoster& operator=(const cContextPoster&) = delete;

    void Post(std::function<void()> work) const;
    void Cancel() { mpAlive->store(false); }

private:
    GMainContext* mpContext;
    std::shared_ptr<std::atomic<bool>> mpAlive;
};
