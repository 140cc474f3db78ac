#pragma once
// The singleton shape of the chip drivers: GetInstance creates the object on
// first use (make() may throw; onError(text) then logs it and no instance is
// kept, so a later call tries again), DeleteInstance is registered with
// atexit once.

#include <cstdlib>
#include <exception>

template <class T, class Make, class OnError>
T* SingletonGetOrCreate(T*& instance, void (*deleteInstance)(), Make make, OnError onError)
{
    if (instance != nullptr)
        return instance;
    try {
        instance = make();
        static bool registered = false;
        if (instance != nullptr && !registered) {
            registered = true;
            std::atexit(deleteInstance);
        }
    } catch (const std::exception& e) {
        instance = nullptr;
        onError(e.what());
    }
    return instance;
}

template <class T>
void SingletonDelete(T*& instance)
{
    T* p = instance;
    instance = nullptr;
    delete p;
}
