#pragma once
// The register classes' GetInstance/DeleteInstance/Existing, on the unit's
// one singleton idiom (Singleton.h): created on first use (null when the
// allocation fails), deleted by SingletonRegistry::ResetAll or at exit,
// DeleteInstance safe to call twice.

#include "Singleton.h"

#include <new>

template <class T>
class cFpgaSingleton
{
public:
    static T* GetInstance()
    {
        return cSingleton<T>::GetOrCreate([] { return new (std::nothrow) T(); }, nullptr);
    }
    static void DeleteInstance() { cSingleton<T>::Delete(); }
    static T* Existing() { return cSingleton<T>::Existing(); }
};
