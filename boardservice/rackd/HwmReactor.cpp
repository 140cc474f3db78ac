/*
 * Creates the process's one reactor on first use and hands it to the singleton holder only if it
 * passes its own validity check.
 */
#include "boardservice/rackd/HwmReactor.h"

#include "Singleton.h"

#include <cstdio>

namespace rackd {

cHwmReactor* cHwmReactor::GetInstance()
{
    return cSingleton<cHwmReactor>::GetOrCreate(
        []() -> cHwmReactor* {
            // The private constructor and destructor are within reach because this lambda sits
            // inside a member function.
            cHwmReactor* reactor = new cHwmReactor();
            if (reactor->IsValidReactor())
                return reactor;
            delete reactor; // never registered
            return nullptr;
        },
        [](const char* what) { std::fprintf(stderr, "Exception %s\n", what); });
}

cHwmReactor* cHwmReactor::Existing() { return cSingleton<cHwmReactor>::Existing(); }
void cHwmReactor::DeleteInstance() { cSingleton<cHwmReactor>::Delete(); }

} // namespace rackd
