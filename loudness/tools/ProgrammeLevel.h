#pragma once
// A programme-like loudness for the stand-in hardware managers: a level that
// swells and falls (slow phrases, faster syllables) with a true peak some 8
// to 12 dB above it, given per 100 ms block. Its energy mean is the target, so
// a long measurement (programme loudness) reads the target. The same block
// number always gives the same block, so a run can be repeated.

#include <cstdint>

struct ProgrammeBlock_t
{
    double loudness; // LUFS of this 100 ms block
    double truePeak; // dBTP, never above -0.1
};

class cProgrammeLevel
{
public:
    // `phase` (seconds) shifts the modulation, so two boards fed at the same
    // target do not read alike.
    explicit cProgrammeLevel(double targetLufs, double phase = 0.0);

    ProgrammeBlock_t Block(uint64_t block) const;

    // Largest distance of a block's loudness from the target.
    static constexpr double kSwing = 6.0;

private:
    // The swing at a time from the start (s), before the target is added.
    double Modulation(double seconds) const;

    double mTarget;
    double mEnergyOffset = 0.0;
    double mPhase;
};
