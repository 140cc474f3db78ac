#pragma once
// One 16-entry gain mixer of an audio output, written through the mixer
// address/data registers (MAP 101/102) with the address strobe (bit 31).
// Word: bits 0-15 gain (FpgaGainFromDb, 0 = muted), bits 16-19 entry index.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"

#include <cstdint>

class cFpgaOutputMixer : public cFpgaReg
{
public:
    static constexpr int kEntries = 16;

    // Zeroes and writes all 16 entries.
    cFpgaOutputMixer(int baseAddress, const char* name);
    // Zeroes and writes all 16 entries.
    ~cFpgaOutputMixer() override;

    // Stores the word; 1 when it changed, 0 when unchanged or refused. No
    // hardware access.
    int StoreGain(int outputIndex, int index, double dB);
    // Stores and, when changed, writes the word; 0 when unchanged or refused.
    [[nodiscard]] int SetGain(int index, double dB);
    [[nodiscard]] int WriteEntry(int index, bool mute);
    [[nodiscard]] int WriteAll();
    [[nodiscard]] int WriteWord(int address, uint32_t word);
    void Print(const char* title);

    uint32_t GetWord(int index) const { return index >= 0 && index < kEntries ? muWords[index] : 0; }
    int GetBase() const { return miBase; }
    const char* GetName() const { return mcName; }

    SITE_LOG_MEMBERS

private:
    uint32_t muWords[kEntries] = {};
    int32_t miBase;
    char mcName[12] = {};
};
