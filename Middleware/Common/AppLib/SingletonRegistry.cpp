#include "Singleton.h"

#include "StopDeadline.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace {

struct Entry
{
    SingletonRegistry::Deleter deleter;
    const std::type_info* type;
    bool object;
};

// A look-up that found nothing while `maker` was being made.
struct Lookup
{
    const std::type_info* maker;
    const std::type_info* wanted;
};

std::mutex& RegistryMutex()
{
    static std::mutex* m = new std::mutex; // never destroyed: used during exit
    return *m;
}

std::vector<Entry>& Entries()
{
    static auto* v = new std::vector<Entry>;
    return *v;
}

// Bounded: only a construction that looks for what is not there adds one,
// and the classes are few; a test's ResetAll empties it.
std::vector<Lookup>& Lookups()
{
    static auto* v = new std::vector<Lookup>;
    return *v;
}

// The objects being made on this thread, innermost last. Plain data: the
// destructors that run at exit look objects up after a thread_local with a
// destructor of its own would be gone.
constexpr int kMakingDepth = 32;
thread_local const std::type_info* tMaking[kMakingDepth];
thread_local int tMakingDepth = 0;

const std::type_info* Maker()
{
    if (tMakingDepth <= 0)
        return nullptr;
    return tMaking[tMakingDepth <= kMakingDepth ? tMakingDepth - 1 : kMakingDepth - 1];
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
    SingletonRegistry::Deleter d = v.back().deleter;
    v.pop_back();
    return d;
}

// The name of the object being deleted at exit, for a stop that does not
// finish in time (StopDeadline.h): written here, read by its handler.
char gDeleting[160];

void DeleteNewestAtExit()
{
    const std::type_info* type = nullptr;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (!Entries().empty())
            type = Entries().back().type;
    }
    if (type != nullptr) {
        const std::string name = "the object " + SingletonRegistry::NameOf(*type);
        std::snprintf(gDeleting, sizeof gDeleting, "%s", name.c_str());
        StopStage(gDeleting);
    }
    if (SingletonRegistry::Deleter d = PopNewest())
        d();
    // What runs after it, unless another object: CZMQ's end, which waits
    // for every socket of the context, and the other exit handlers.
    StopStage("the program's exit (ZeroMQ's context, the exit handlers)");
}

} // namespace

void SingletonRegistry::Register(Deleter deleter, const std::type_info& type, bool object)
{
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Entries().push_back({deleter, &type, object});
    }
    std::atexit(DeleteNewestAtExit);
}

void SingletonRegistry::Unregister(Deleter deleter)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& v = Entries();
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        if (it->deleter == deleter) {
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
    ForgetLookups();
}

int SingletonRegistry::Count()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return static_cast<int>(Entries().size());
}

std::vector<std::string> SingletonRegistry::LiveObjects()
{
    std::vector<const std::type_info*> types;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (const Entry& e : Entries())
            if (e.object)
                types.push_back(e.type);
    }
    std::vector<std::string> names;
    for (const std::type_info* t : types)
        names.push_back(NameOf(*t));
    return names;
}

std::vector<std::string> SingletonRegistry::EarlyLookups()
{
    std::vector<Lookup> lookups;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        lookups = Lookups();
    }
    std::vector<std::string> notes;
    for (const Lookup& l : lookups)
        notes.push_back(NameOf(*l.maker) + " looked for " + NameOf(*l.wanted));
    return notes;
}

void SingletonRegistry::ForgetLookups()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Lookups().clear();
}

void SingletonRegistry::BeginMaking(const std::type_info& type)
{
    if (tMakingDepth < kMakingDepth)
        tMaking[tMakingDepth] = &type;
    ++tMakingDepth;
}

void SingletonRegistry::EndMaking()
{
    if (tMakingDepth > 0)
        --tMakingDepth;
}

void SingletonRegistry::NoteMissing(const std::type_info& type)
{
    const std::type_info* maker = Maker();
    if (maker == nullptr)
        return;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& v = Lookups();
    for (const Lookup& l : v)
        if (*l.maker == *maker && *l.wanted == type)
            return; // once per pair: a constructor may look twice
    v.push_back({maker, &type});
}

std::string SingletonRegistry::NameOf(const std::type_info& type)
{
    int status = -1;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name != nullptr ? std::string(name.get()) : std::string(type.name());
}
