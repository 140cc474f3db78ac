#include "cardservice/StartUpObjects.h"

#include "cardservice/FpgaCore.h"
#include "cardservice/FpgaLoudness.h"
#include "cardservice/FpgaMeters.h"
#include "cardservice/FpgaPhase.h"
#include "cardservice/FpgaSdi.h"
#include "cardservice/HwmJsonMessageParser.h"
#include "cardservice/JsonParser.h"
#include "cardservice/Loudness.h"
#include "cardservice/Meters.h"
#include "cardservice/Phase.h"
#include "cardservice/Preset.h"
#include "cardservice/ProbeMatrixConfSet.h"
#include "cardservice/PubHandler.h"
#include "cardservice/SdiSetStatus.h"
#include "cardservice/SysAudioClockRef.h"

namespace cardd {

namespace {

// The logic's two windows, before the registers that work through them.
template <uint64_t Base>
StartUpStep WindowStep()
{
    return {&cFpgaCore::WindowType(Base), [] { return cFpgaCore::GetInstance(Base) != nullptr; }};
}

} // namespace

std::vector<StartUpStep> StartUpOrder()
{
    return {
        // The records the dispatcher fills from the application servers'
        // and the main board's messages.
        MakeStep<cPreset>(),
        MakeStep<cHwmJsonMessageParser>(),
        MakeStep<cProbeMatrixConfSet>(),
        MakeStep<cSysAudioClockRef>(),
        // The logic's readers; the meters read through the meter and phase
        // readers and the preset and matrix records.
        WindowStep<cFpgaCore::kSdiBase>(),
        WindowStep<cFpgaCore::kMeasurementBase>(),
        MakeStep<cFpgaSdi>(),
        MakeStep<cFpgaMeters>(),
        MakeStep<cFpgaPhase>(),
        MakeStep<cMeters>(),
        MakeStep<cLoudness>(),
        MakeStep<cPubHandler>(),
        MakeStep<cJsonParser>(),
        MakeStep<cPhase>(),
        MakeStep<cFpgaLoudness>(),
        MakeStep<cSdiSetStatus>(),
    };
}

} // namespace cardd
