#pragma once
// The one singleton idiom of the unit's programs.
//
// A class the design makes process-wide keeps its own GetInstance and
// DeleteInstance and implements them with cSingleton<T>:
//
//     cFoo* cFoo::GetInstance() { return cSingleton<cFoo>::Get(); }
//     void cFoo::DeleteInstance() { cSingleton<cFoo>::Delete(); }
//
// (T's constructor may be private: befriend cSingleton<T>.) Get creates the
// object on first use and is safe to call from several threads at once; Delete
// is safe to call twice and leaves the instance null. Every created instance is
// registered in SingletonRegistry: at exit the live instances are deleted
// newest first, and a test deletes every one of them with a single
// SingletonRegistry::ResetAll() instead of a hand-kept list.
//
// Exit order with CZMQ: a class that owns sockets starts CZMQ (zsys_init)
// before its instance is registered, so its deletion runs before CZMQ's own
// shutdown (each registration adds one exit handler; handlers and instances
// are both taken newest first).

#include <atomic>
#include <exception>
#include <mutex>

class SingletonRegistry
{
public:
    using Deleter = void (*)();

    // Records the deleter of an instance that was just created.
    static void Register(Deleter deleter);
    // Forgets the deleter (the instance was deleted by its DeleteInstance).
    static void Unregister(Deleter deleter);
    // Deletes every registered instance, newest first. For tests and exit.
    static void ResetAll();
    // Number of live registered instances (for tests of the registry).
    static int Count();
};

template <class T>
class cSingleton
{
public:
    // Returns the instance, creating it with `new T()` on first use.
    static T* Get()
    {
        return GetOrCreate([] { return new T(); }, nullptr);
    }

    // Returns the instance, creating it with make() on first use. make may
    // return null (nothing is kept) or throw: the exception's text goes to
    // onError (when given) and no instance is kept, so a later call tries
    // again.
    template <class Make>
    static T* GetOrCreate(Make make, void (*onError)(const char* what))
    {
        T* p = sInstance.load(std::memory_order_acquire);
        if (p != nullptr)
            return p;
        std::lock_guard<std::recursive_mutex> lock(sMutex);
        p = sInstance.load(std::memory_order_relaxed);
        if (p != nullptr)
            return p;
        try {
            p = make();
        } catch (const std::exception& e) {
            p = nullptr;
            if (onError != nullptr)
                onError(e.what());
        }
        if (p != nullptr) {
            sInstance.store(p, std::memory_order_release);
            SingletonRegistry::Register(&cSingleton<T>::DeleteRegistered);
        }
        return p;
    }

    // The instance or null; never creates.
    static T* Existing() { return sInstance.load(std::memory_order_acquire); }

    static void Delete()
    {
        T* p = Take();
        if (p == nullptr)
            return;
        SingletonRegistry::Unregister(&cSingleton<T>::DeleteRegistered);
        delete p;
    }

private:
    static T* Take()
    {
        std::lock_guard<std::recursive_mutex> lock(sMutex);
        return sInstance.exchange(nullptr, std::memory_order_acq_rel);
    }
    // Called by the registry, which has already dropped the entry.
    static void DeleteRegistered() { delete Take(); }

    static std::atomic<T*> sInstance;
    // Recursive: a constructor may ask for another singleton that asks for
    // this one's Existing(), and a destructor may call DeleteInstance.
    static std::recursive_mutex sMutex;
};

template <class T> std::atomic<T*> cSingleton<T>::sInstance{nullptr};
template <class T> std::recursive_mutex cSingleton<T>::sMutex;
