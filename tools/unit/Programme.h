#pragma once
// A programme for the simulated boards, the same on every run: passages of
// 30 s in a fixed order - speech (syllables, short pauses), music (slow
// swells, dense), a 1 kHz tone at -20 dBFS, silence - given per 100 ms block
// and per channel as the logic would measure it: the block's loudness and
// true peak, and the meters' peak and average (RMS) levels.
//
// Channels differ a little (level and timing), so a stereo pair does not
// read alike. Levels are dBFS/LUFS; a silent block has no level.

#include <cstdint>

enum class Passage_e { Speech, Music, Tone, Silence };

struct ChannelBlock_t
{
    bool silent;
    double loudness; // LUFS of this block on this channel alone
    double truePeak; // dBTP, never above -0.1
    double peak;     // dBFS, the meter's peak
    double average;  // dBFS, the meter's RMS
};

class cProgramme
{
public:
    static constexpr uint64_t kPassageBlocks = 300; // 30 s
    static constexpr double kToneLevel = -20.0;    // dBFS peak of the tone

    static Passage_e PassageOf(uint64_t block);
    static const char* NameOf(Passage_e passage);

    static ChannelBlock_t Channel(uint64_t block, unsigned channel);

    // The logic's 16-bit meter word of a level (full scale 32767); 0 for a
    // silent block or a level below the word's reach.
    static uint16_t MeterWord(double dbfs);
    // The card's 100 ms block power of a loudness (L = 10 log10(P) - C -
    // 0.6974 on the card's scale); 0 for silence.
    static uint64_t CardPower(double lufs);
    // The main board's 100 ms block power of a loudness (its own scale:
    // L = 10 log10(P) - C - 0.6974 with the main board's C); 0 for silence.
    static uint64_t MainPower(double lufs);
    // The true-peak word of either board's logic (full scale 32768, 1..32767).
    static uint32_t CardPeak(double dbtp);
};
