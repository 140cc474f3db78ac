#include "Singleton.h"

#include <cstdlib>
#include <vector>

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex* m = new std::mutex; // never destroyed: used during exit
    return *m;
}

std::vector<SingletonRegistry::Deleter>& Entries()
{
    static auto* v = new std::vector<SingletonRegistry::Deleter>;
    return *v;
}

// Deletes the newest live instance. One such handler is registered with
// atexit per registration, so the handlers run newest first like the
// instances, interleaved correctly with CZMQ's own exit handler.
SingletonRegistry::Deleter PopNewest()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& v = Entries();
    if (v.empty())
        return nullptr;
    SingletonRegistry::Deleter d = v.back();
    v.pop_back();
    return d;
}

void DeleteNewestAtExit()
{
    if (SingletonRegistry::Deleter d = PopNewest())
        d();
}

} // namespace

void SingletonRegistry::Register(Deleter deleter)
{
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Entries().push_back(deleter);
    }
    std::atexit(DeleteNewestAtExit);
}

void SingletonRegistry::Unregister(Deleter deleter)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& v = Entries();
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        if (*it == deleter) {
            v.erase(std::next(it).base());
            return;
        }
    }
}

void SingletonRegistry::ResetAll()
{
    // A destructor may create or delete other singletons: take one at a time.
    while (Deleter d = PopNewest())
        d();
}

int SingletonRegistry::Count()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return static_cast<int>(Entries().size());
}
