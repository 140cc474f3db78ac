#pragma once
// The audio clock source the operator asked for: the dispatcher fills it from
// "AppSysAudioClockRef" or a preset's clock source and then sets
// mbNewRequest; the audio clock state machine reads it every 100 ms and
// clears the flag when it takes the request. One record per process.

#include "SystemClockSource.h"

class cClockSourceRequest : public cSystemClockSource
{
public:
    static cClockSourceRequest& Instance();

    bool mbNewRequest = false;
    bool mbFollowPreset = true;
};
