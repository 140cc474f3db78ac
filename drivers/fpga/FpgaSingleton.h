#pragma once
// The singleton shape of the register classes: created on first use, deleted
// at exit (registered once), DeleteInstance safe to call twice.

#include <cstdlib>
#include <new>

template <class T>
class cFpgaSingleton
{
public:
    static T* GetInstance()
    {
        if (mpInstance == nullptr) {
            mpInstance = new (std::nothrow) T();
            static bool registered = false;
            if (mpInstance != nullptr && !registered) {
                registered = true;
                std::atexit(DeleteInstance);
            }
        }
        return mpInstance;
    }
    static void DeleteInstance()
    {
        T* p = mpInstance;
        mpInstance = nullptr;
        delete p;
    }
    static T* Existing() { return mpInstance; }

private:
    static T* mpInstance;
};

template <class T> T* cFpgaSingleton<T>::mpInstance = nullptr;
