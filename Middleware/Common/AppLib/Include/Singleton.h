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
// A program's start-up makes its objects itself, in one written order
// (StartUpOrder.h), so that the order of their making and deletion is the
// program's, not whichever constructor ran first. A constructor never makes
// another object: it looks up what start-up made before it (Existing, or a
// driver's GetInstance that then only finds it) or looks it up where it uses
// it. The registry watches this: it names the live objects in the order they
// were made, and notes each look-up by a constructor (or a GetOrCreate's
// make) that found nothing, a dependency the start-up had not made yet.
//
// A class's static state may also live here (cStaticState<T>): plain data
// that needs no other object, made where first used and renewed by ResetAll
// like the objects; it is no object of a start-up order.
//
// Exit order with CZMQ: a class that owns sockets starts CZMQ (zsys_init)
// before its instance is registered, so its deletion runs before CZMQ's own
// shutdown (each registration adds one exit handler; handlers and instances
// are both taken newest first).

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

class SingletonRegistry
{
public:
    using Deleter = void (*)();

    // Records the deleter of an instance of type that was just created; an
    // object (false: a class's static state).
    static void Register(Deleter deleter, const std::type_info& type, bool object);
    // Forgets the deleter (the instance was deleted by its DeleteInstance).
    static void Unregister(Deleter deleter);
    // Deletes every registered instance, newest first, and forgets the
    // notes of look-ups. For tests and exit.
    static void ResetAll();
    // Number of live registered instances (for tests of the registry).
    static int Count();

    // The live objects (not static state), oldest first, by class name
    // ("rackd::cPubHandler").
    static std::vector<std::string> LiveObjects();
    // The look-ups that found nothing while an object was being made, since
    // the last ResetAll or ForgetLookups, oldest first, each as
    // "<maker> looked for <wanted>".
    static std::vector<std::string> EarlyLookups();
    static void ForgetLookups();

    // For cSingleton: the making of an object of type begins or ends on this
    // thread (they nest); a look-up of type found nothing.
    static void BeginMaking(const std::type_info& type);
    static void EndMaking();
    static void NoteMissing(const std::type_info& type);

    // The readable name of a class ("rackd::cPubHandler").
    static std::string NameOf(const std::type_info& type);
};

template <class T> class cStaticState;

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
        return Create(make, onError, true);
    }

    // The instance or null; never creates. Null while an object is being
    // made is noted (SingletonRegistry::EarlyLookups).
    static T* Existing()
    {
        T* p = sInstance.load(std::memory_order_acquire);
        if (p == nullptr)
            SingletonRegistry::NoteMissing(typeid(T));
        return p;
    }

    static void Delete()
    {
        T* p = Take();
        if (p == nullptr)
            return;
        SingletonRegistry::Unregister(&cSingleton<T>::DeleteRegistered);
        delete p;
    }

private:
    friend class cStaticState<T>;

    // While make runs, the registry knows an object of T is being made.
    struct Making
    {
        explicit Making(bool object) : mbObject(object)
        {
            if (mbObject)
                SingletonRegistry::BeginMaking(typeid(T));
        }
        ~Making()
        {
            if (mbObject)
                SingletonRegistry::EndMaking();
        }
        Making(const Making&) = delete;
        Making& operator=(const Making&) = delete;
        bool mbObject;
    };

    template <class Make>
    static T* Create(Make make, void (*onError)(const char* what), bool object)
    {
        T* p = sInstance.load(std::memory_order_acquire);
        if (p != nullptr)
            return p;
        std::lock_guard<std::recursive_mutex> lock(sMutex);
        p = sInstance.load(std::memory_order_relaxed);
        if (p != nullptr)
            return p;
        try {
            Making making(object);
            p = make();
        } catch (const std::exception& e) {
            p = nullptr;
            if (onError != nullptr)
                onError(e.what());
        }
        if (p != nullptr) {
            sInstance.store(p, std::memory_order_release);
            SingletonRegistry::Register(&cSingleton<T>::DeleteRegistered, typeid(T), object);
        }
        return p;
    }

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

// A class's static state in the registry: made with `new T()` where first
// used, renewed by ResetAll, deleted at exit like the objects. Plain data
// that needs no other object: its making is no step of a start-up order.
template <class T>
class cStaticState
{
public:
    static T* Get()
    {
        return cSingleton<T>::Create([] { return new T(); }, nullptr, false);
    }
    // The state or null; never makes it (and notes nothing).
    static T* Existing() { return cSingleton<T>::sInstance.load(std::memory_order_acquire); }
    static void Delete() { cSingleton<T>::Delete(); }
};

template <class T> std::atomic<T*> cSingleton<T>::sInstance{nullptr};
template <class T> std::recursive_mutex cSingleton<T>::sMutex;
