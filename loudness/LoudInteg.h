#pragma once
// Gated loudness and loudness range over a sliding window of the last N
// readings. Several integrators read one shared ring of bin indices: the
// caller appends each reading to the ring first, then hands the same bin
// index to every integrator of that ring, and resets ring and integrators
// together; each integrator's window must be shorter than the ring.

#include "Bin.h"

#include <cstdint>

class cCircBuf;
class cPowerScale;

class cLoudInteg
{
public:
    static constexpr uint32_t kMaxIntegrationSamples = 72000;
    static constexpr float kAbsoluteGate = -70.0f;

    // InitRelativeGate: LU below the absolute-gated mean (-10 for integrated
    // loudness, -20 for the range; -99 disables it). The ring is not owned.
    cLoudInteg(const cPowerScale& scale, float InitRelativeGate, cCircBuf* pInitCircBuf);

    // Empties the window and sets its length (at most 72000 readings).
    void Reset(uint32_t n);
    void AddNewSample(uint16_t BinIndx);

    // Power mean of the window's readings above the absolute gate and above
    // the relative gate; -99 when none qualifies.
    float GetGatedLkfsReading() const;

    // Loudness range of the window (EBU Tech 3342): the relative gate is
    // applied once, below the absolute-gated mean, and never below -70 LU;
    // 0 when no reading qualifies.
    float GetLra() const;

    uint32_t GetNumBinnedValues() const { return Bins.GetNumBinnedValues(); }
    uint32_t GetIntegrationTimeSamples() const { return IntegrationTimeSamples; }

private:
    // The lower gate for the window: A + RelativeGate, or -70 when that is lower.
    float GateBelow(float absoluteGatedMean) const;

    cCircBuf* pCircBuf;
    Cbin Bins;
    uint32_t MomLoudTail;
    uint32_t IntegrationTimeSamples;
    uint32_t NumSamplesReceived;
    uint32_t MaxNumElementsInCircBuf;
    float RelativeGate;
};
