#pragma once
// The preset and input-matrix player: applies what the dispatcher recorded
// (presets, input matrices, mutes, speaker assignments, zoom pairs) to the
// logic in 100 ms steps and follows the SDI signal every 10 ms. Its state
// machines arrive with the player; until then its steps do nothing.
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "Timer.h"

#include <cstdint>

template <class T> class cSingleton;

namespace rackd {

class cWxPlayer
{
public:
    static cWxPlayer* GetInstance();
    static cWxPlayer* Existing();
    static void DeleteInstance();
    cWxPlayer(const cWxPlayer&) = delete;
    cWxPlayer& operator=(const cWxPlayer&) = delete;

    // After the logic is initialised: the board's hardware revision.
    void InitHwRevision();
    bool IsHwRevisionSet() const { return mbHwRevisionSet; }

    // 100 ms steps, in the reactor's order.
    void ProcessPreset();
    void ProcessIoMatrix();
    // "GlblSrcStatus" ({"Status" : SDI lock bits 0..3}, bits 8-11 of the
    // logic's global source status): at once when any bit of the register
    // changed, else every 3 s.
    void PublishGlblSrcStatus();
    void UpdateInputLock();
    // 10 ms step: the SDI signal handler's.
    void ProcessSdiSignal();

private:
    friend class cSingleton<cWxPlayer>;
    cWxPlayer() = default;

    bool mbHwRevisionSet = false;
    cTimer mGlblSrcTimer; // never run at start: the first step publishes
    uint32_t muGlblSrcStatus = 0;
};

} // namespace rackd
