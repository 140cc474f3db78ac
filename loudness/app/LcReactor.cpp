/*
 * Creates the reactor on first use and holds the program's ids. The ids are static, so they can be
 * set before the reactor exists and outlast its deletion.
 */
#include "LcReactor.h"

#include <cstdio>
uint32_t cLcReactor::mlMeterSetNo = 0;
uint32_t cLcReactor::mlClusterNo = 0;
uint32_t cLcReactor::mlCmdUserId = 0;
uint32_t cLcReactor::mlConfUserId = 0;

cLcReactor* cLcReactor::GetInstance()
{
    return cSingleton<cLcReactor>::GetOrCreate(
        []() -> cLcReactor* {
            cLcReactor* reactor = new cLcReactor();
            // An invalid reactor is freed here, and the caller gets null.
            if (reactor->IsValidReactor())
                return reactor;
            delete reactor; // never registered
            return nullptr;
        },
        [](const char* what) { std::fprintf(stderr, "Exception %s\n", what); });
}

void cLcReactor::DeleteInstance()
{
    cSingleton<cLcReactor>::Delete();
}
