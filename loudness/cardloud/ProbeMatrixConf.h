#pragma once
// The probe matrix preset of this program's meter set: the preset model for
// 16 meters, nothing more.

#include "PresetParser.h"

namespace cardloud {

class cProbeMatrixConf : public cPresetParser
{
public:
    static constexpr int kMeters = 16;
    cProbeMatrixConf() : cPresetParser(kMeters) {}
};

} // namespace cardloud
