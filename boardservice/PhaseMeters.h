#pragma once
// The phase meters of the unit's and the probe's programmes, stepped every
// 100 ms by the reactor; their work (the phase reader's masks to the
// panels) arrives with the phase meters and the step does nothing yet.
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

private:
    friend class cSingleton<cPhaseMeters>;
    cPhaseMeters() = default;
};

} // namespace rackd
