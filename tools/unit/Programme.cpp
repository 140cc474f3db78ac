#include "Programme.h"

#include "PowerScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBlockSeconds = 0.1;
// A sine's RMS sits 3.01 dB below its peak; one channel of a stereo
// programme reads 3.01 LU below the same signal on both.
constexpr double kSineCrest = 3.0103;
constexpr double kMaxTruePeak = -0.1;

double Sine(double seconds, double period)
{
    return std::sin(2.0 * kPi * seconds / period);
}

// Seconds of programme time for a channel: each channel runs a little ahead.
double TimeOf(uint64_t block, unsigned channel)
{
    return static_cast<double>(block) * kBlockSeconds + 0.37 * static_cast<double>(channel % 8);
}

// Channels 1, 3, 5 ... sit a little above their partners.
double ChannelOffset(unsigned channel)
{
    return -0.8 * static_cast<double>(channel % 2) - 0.5 * static_cast<double>((channel / 2) % 3);
}

ChannelBlock_t Level(double loudness, double crest)
{
    ChannelBlock_t b{};
    b.loudness = loudness;
    b.average = loudness - 0.7; // K-weighting lifts speech and music by about this much
    b.peak = std::min(b.average + crest, kMaxTruePeak);
    b.truePeak = b.peak;
    return b;
}

// Phrases of about 3 s: syllables at 4 to 5 a second, a pause of 0.4 s
// after each phrase.
ChannelBlock_t Speech(double t, double offset)
{
    const double phrase = std::fmod(t, 3.1);
    if (phrase > 2.7)
        return {true, 0, 0, 0, 0};
    const double syllables = 4.0 * std::fabs(Sine(t, 0.45)) - 2.0;
    return Level(-24.0 + offset + 1.5 * Sine(t, 11.0) + syllables, 13.0 + 2.0 * Sine(t, 1.3));
}

// Slow swells over a steady bed, a smaller crest than speech.
ChannelBlock_t Music(double t, double offset)
{
    return Level(-20.0 + offset + 3.0 * Sine(t, 8.0) + 1.0 * Sine(t, 1.9), 8.0 + 1.5 * Sine(t, 2.3));
}

// A block power on a board's scale (its C).
uint64_t BlockPower(double lufs, double scaleC)
{
    const double power = std::pow(10.0, (lufs + scaleC + cPowerScale::kLoudnessOffset) / 10.0);
    return static_cast<uint64_t>(std::llround(power));
}

} // namespace

Passage_e cProgramme::PassageOf(uint64_t block)
{
    switch ((block / kPassageBlocks) % 4) {
    case 0:
        return Passage_e::Speech;
    case 1:
        return Passage_e::Music;
    case 2:
        return Passage_e::Tone;
    default:
        return Passage_e::Silence;
    }
}

const char* cProgramme::NameOf(Passage_e passage)
{
    switch (passage) {
    case Passage_e::Speech:
        return "speech";
    case Passage_e::Music:
        return "music";
    case Passage_e::Tone:
        return "tone";
    case Passage_e::Silence:
        return "silence";
    }
    return "?";
}

ChannelBlock_t cProgramme::Channel(uint64_t block, unsigned channel)
{
    const double t = TimeOf(block, channel);
    const double offset = ChannelOffset(channel);
    switch (PassageOf(block)) {
    case Passage_e::Speech:
        return Speech(t, offset);
    case Passage_e::Music:
        return Music(t, offset);
    case Passage_e::Tone:
        return {false, kToneLevel - kSineCrest, kToneLevel, kToneLevel, kToneLevel - kSineCrest};
    case Passage_e::Silence:
        break;
    }
    return {true, 0, 0, 0, 0};
}

uint16_t cProgramme::MeterWord(double dbfs)
{
    const double word = std::round(32767.0 * std::pow(10.0, dbfs / 20.0));
    return static_cast<uint16_t>(std::clamp(word, 0.0, 32767.0));
}

uint64_t cProgramme::CardPower(double lufs)
{
    return BlockPower(lufs, cPowerScale::kCardC);
}

uint64_t cProgramme::MainPower(double lufs)
{
    return BlockPower(lufs, cPowerScale::kMainBoardC);
}

uint32_t cProgramme::CardPeak(double dbtp)
{
    const double word = std::round(32768.0 * std::pow(10.0, dbtp / 20.0));
    return static_cast<uint32_t>(std::clamp(word, 1.0, 32767.0));
}
