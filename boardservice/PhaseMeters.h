#pragma once
// The phase meters: once the supervisor reports the system OK, starts the
// logic's phase reader and polls it every 100 ms; its per-programme masks of
// meter pairs in negative correlation go out with the meter data.
//
// States: 0 start (and 5, the same), 1 waiting for the system status, 2
// start the reader, 3 polling; other values do nothing.
//
// Process-wide singleton (cSingleton); reactor thread only.

template <class T> class cSingleton;

namespace rackd {

class cPhaseMeters
{
public:
    static cPhaseMeters* GetInstance();
    static cPhaseMeters* Existing();
    static void DeleteInstance();
    cPhaseMeters(const cPhaseMeters&) = delete;
    cPhaseMeters& operator=(const cPhaseMeters&) = delete;

    // The 100 ms step.
    void Process();
    int GetState() const { return miPhaseState; }

private:
    friend class cSingleton<cPhaseMeters>;
    cPhaseMeters() = default;

    int miPhaseState = 0;
};

} // namespace rackd
