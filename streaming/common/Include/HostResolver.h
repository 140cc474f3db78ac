#pragma once
// Looks up the media server's IPv4 address once, without blocking the GLib
// context (GResolver's asynchronous lookup on the calling thread's default
// context). The callback runs on that context with the address, or an
// empty text when the lookup failed; it never runs after Cancel or the
// destructor.

#include <functional>
#include <string>

typedef struct _GCancellable GCancellable;

class cHostResolver
{
public:
    using Done = std::function<void(const std::string& address)>;

    cHostResolver() = default;
    ~cHostResolver() { Cancel(); }
    cHostResolver(const cHostResolver&) = delete;
    cHostResolver& operator=(const cHostResolver&) = delete;

    // Starts the lookup unless one is pending.
    void Resolve(const std::string& host, Done done);
    bool Pending() const { return mpCancel != nullptr; }
    void Cancel();

private:
    GCancellable* mpCancel = nullptr;
};
