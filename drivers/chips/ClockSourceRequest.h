#pragma once
// The audio clock source the operator asked for: the dispatcher fills it from
// "AppSysAudioClockRef" or a preset's clock source and then sets
// mbNewRequest; the audio clock state machine reads it every 100 ms and
// clears the flag when it takes the request. One record per process, on the
// singleton idiom (a new record after SingletonRegistry::ResetAll).

#include "SystemClockSource.h"

template <class T> class cSingleton;

class cClockSourceRequest : public cSystemClockSource
{
public:
    // Created on first use; an object that keeps the reference must be
    // created after it (and so goes before it).
    static cClockSourceRequest& Instance();

    bool mbNewRequest = false;
    bool mbFollowPreset = true;

private:
    friend class cSingleton<cClockSourceRequest>;
    cClockSourceRequest() = default;
};
