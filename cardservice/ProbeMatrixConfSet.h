#pragma once
// This probe's input-matrix preset ("AppProbeIOMatrixStream-<probe>"): the
// preset model for 16 meters. Its "Count" travels as the preset count in the
// meter and loudness messages.
//
// Process-wide (cSingleton); reactor thread only.

#include "PresetParser.h"
#include "Singleton.h"

namespace cardd {

class cProbeMatrixConfSet : public cPresetParser
{
public:
    static constexpr int kMeters = 16;

    static cProbeMatrixConfSet* GetInstance();
    static cProbeMatrixConfSet* Existing();
    static void DeleteInstance();

    // The preset count carried by the messages (the document's "Count", -1
    // until one carried it, as the logic's word shows it).
    uint32_t PresetCount() const { return static_cast<uint32_t>(GetCount()); }

private:
    friend class cSingleton<cProbeMatrixConfSet>;
    cProbeMatrixConfSet() : cPresetParser(kMeters) {}
    ~cProbeMatrixConfSet() = default;
    cProbeMatrixConfSet(const cProbeMatrixConfSet&) = delete;
    cProbeMatrixConfSet& operator=(const cProbeMatrixConfSet&) = delete;
};

} // namespace cardd
