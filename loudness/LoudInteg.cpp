/*
 * Keeps a histogram of the readings in the window and works out gated loudness and range from it
 * on demand. Once the window is full, each new reading also uncounts the one that leaves, looked
 * up in the shared ring at this integrator's own tail.
 */
#include "LoudInteg.h"

#include "CircBuf.h"

#include <algorithm>

cLoudInteg::cLoudInteg(const cPowerScale& scale, float InitRelativeGate, cCircBuf* pInitCircBuf)
    : pCircBuf(pInitCircBuf), Bins(scale), MomLoudTail(0), IntegrationTimeSamples(1),
      NumSamplesReceived(0),
      MaxNumElementsInCircBuf(pInitCircBuf != nullptr ? pInitCircBuf->GetMaxNumElements() : 0),
      RelativeGate(InitRelativeGate)
{
}

void cLoudInteg::Reset(uint32_t n)
{
    Bins.Reset();
    MomLoudTail = 0;
    IntegrationTimeSamples = std::min(n, kMaxIntegrationSamples);
    NumSamplesReceived = 0;
}

void cLoudInteg::AddNewSample(uint16_t BinIndx)
{
    Bins.Increment(BinIndx);
    if (NumSamplesReceived < IntegrationTimeSamples) {
        ++NumSamplesReceived;
        return;
    }
    // With a window of 4, readings 1 to 4 only fill it; the 5th removes ring element 0 and moves
    // the tail to 1.
    const uint16_t oldest = pCircBuf != nullptr ? pCircBuf->GetElementValue(MomLoudTail) : 0;
    Bins.Decrement(oldest);
    ++MomLoudTail;
    if (MomLoudTail >= MaxNumElementsInCircBuf)
        MomLoudTail = 0;
}

float cLoudInteg::GateBelow(float absoluteGatedMean) const
{
    return std::max(absoluteGatedMean + RelativeGate, kAbsoluteGate);
}

float cLoudInteg::GetGatedLkfsReading() const
{
    const float absoluteGated = Bins.GetLoudnessLkfs(kAbsoluteGate);
    const float gate = absoluteGated + RelativeGate;
    // A mean of -65 with a relative gate of -10 gives -75, so the first pass already is the
    // result.
    if (gate < kAbsoluteGate)
        return absoluteGated;
    return Bins.GetLoudnessLkfs(gate);
}

float cLoudInteg::GetLra() const
{
    const float absoluteGated = Bins.GetLoudnessLkfs(kAbsoluteGate);
    if (absoluteGated <= Cbin::kNoLoudness)
        return 0.0f;
    return Bins.GetLra(Cbin::GetBinIndx(GateBelow(absoluteGated)));
}
