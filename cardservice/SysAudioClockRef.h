#pragma once
// The unit's audio clock reference ("AppSysAudioClockRef"): every number 0
// but the count (-1), empty texts, until a document arrives.
//
// Process-wide (cSingleton); reactor thread only.

#include "Singleton.h"
#include "SystemClockSource.h"

namespace cardd {

class cSysAudioClockRef : public cSystemClockSource
{
public:
    static cSysAudioClockRef* GetInstance();
    static cSysAudioClockRef* Existing();
    static void DeleteInstance();

private:
    friend class cSingleton<cSysAudioClockRef>;
    cSysAudioClockRef() = default;
    ~cSysAudioClockRef() = default;
    cSysAudioClockRef(const cSysAudioClockRef&) = delete;
    cSysAudioClockRef& operator=(const cSysAudioClockRef&) = delete;
};

} // namespace cardd
