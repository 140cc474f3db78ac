#pragma once
// The unit preset ("AppPresetConfiguration") as the card keeps it: the
// preset model for 16 meters. Its video and clock sources choose the SDI
// input of the video path.
//
// Process-wide (cSingleton); reactor thread only.

#include "PresetParser.h"
#include "Singleton.h"

namespace cardd {

class cPreset
{
public:
    static constexpr int kMeters = 16;

    static cPreset* GetInstance();
    static cPreset* Existing();
    static void DeleteInstance();

    cPresetParser& Parser() { return mPreset; }

private:
    friend class cSingleton<cPreset>;
    cPreset() = default;
    ~cPreset() = default;
    cPreset(const cPreset&) = delete;
    cPreset& operator=(const cPreset&) = delete;

    cPresetParser mPreset{kMeters};
};

} // namespace cardd
