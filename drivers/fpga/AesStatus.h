#pragma once
// The AES input status word (lock bits 0-3, TOSLINK bit 17) as last read from
// the logic. The audio clock reads miAesStatus; the preset player takes bits
// 0-3 as the lock of AES inputs 1-4.

#include "LogSite.h"

#include <cstdint>

template <class T> class cSingleton;

class cAesStatus
{
public:
    static cAesStatus* GetInstance();
    // The instance or null; never creates.
    static cAesStatus* Existing();
    static void DeleteInstance();

    // Reads the word (0 when the register object is missing or the read
    // fails); 1 when it differs from the stored one (then stored), else 0.
    int UpdateAesStatus();
    // The word read now, not stored.
    int GetAesStatus();

    int32_t miAesStatus = 0;

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cAesStatus>;
    cAesStatus();
};
