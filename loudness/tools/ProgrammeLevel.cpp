#include "ProgrammeLevel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBlockSeconds = 0.1;

// Slow phrase swell, syllable rate and a faster flutter: periods (s) and
// amplitudes (LU). Their sum (5 LU) and the energy offset (about 0.5 LU) stay
// within cProgrammeLevel::kSwing.
struct Wave_t
{
    double period;
    double amplitude;
};
constexpr Wave_t kWaves[] = {{23.0, 2.5}, {2.9, 1.6}, {0.7, 0.9}};

constexpr double kCrest = 10.0;      // dB from loudness to true peak, on average
constexpr double kCrestSwing = 2.0;  // +- dB
constexpr double kCrestPeriod = 1.3; // s
constexpr double kMaxTruePeak = -0.1;

double Sine(double seconds, double period)
{
    return std::sin(2.0 * kPi * seconds / period);
}

// The swings lift the energy mean above the mean level; this much time
// (many phrase periods) fixes by how much.
constexpr uint64_t kCalibrationBlocks = 20 * 60 * 10;

} // namespace

cProgrammeLevel::cProgrammeLevel(double targetLufs, double phase) : mTarget(targetLufs), mPhase(phase)
{
    double energy = 0.0;
    for (uint64_t n = 0; n < kCalibrationBlocks; ++n)
        energy += std::pow(10.0, Modulation(static_cast<double>(n) * kBlockSeconds) / 10.0);
    mEnergyOffset = 10.0 * std::log10(energy / static_cast<double>(kCalibrationBlocks));
}

double cProgrammeLevel::Modulation(double seconds) const
{
    double level = 0.0;
    for (const Wave_t& wave : kWaves)
        level += wave.amplitude * Sine(seconds + mPhase, wave.period);
    return level;
}

ProgrammeBlock_t cProgrammeLevel::Block(uint64_t block) const
{
    const double seconds = static_cast<double>(block) * kBlockSeconds;
    const double loudness = mTarget - mEnergyOffset + Modulation(seconds);
    const double peak = loudness + kCrest + kCrestSwing * Sine(seconds + mPhase, kCrestPeriod);
    return {loudness, std::min(peak, kMaxTruePeak)};
}
