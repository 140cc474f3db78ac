/*
 * Keeps a table of sixteen gain words and sends them to the logic through one address and data
 * register pair. SetGain updates the table and writes a changed word at once, while StoreGain
 * touches only the table and needs a later WriteEntry or WriteAll. All hardware access goes
 * through WriteWord. Construction and destruction both send zero words.
 */
#include "FpgaOutputMixer.h"

#include "FpgaGain.h"

#include <cstdio>
#include <cstring>

Logger* cFpgaOutputMixer::mpLogger = nullptr;
LogLevel_e cFpgaOutputMixer::mLogLevel = MsgLevel_Debug;

namespace {
constexpr int kMapAddress = 101;
constexpr int kMapData = 102;
constexpr uint32_t kStrobe = 0x80000000u;
} // namespace

cFpgaOutputMixer::cFpgaOutputMixer(int baseAddress, const char* name) : miBase(baseAddress)
{
    mpLogger = Logger::GetInstance();
    // At most 9 characters are copied into a zeroed 12-byte array, so the name is terminated even
    // when it is cut.
    if (name != nullptr)
        std::strncpy(mcName, name, 9);
    (void)WriteAll();
}

cFpgaOutputMixer::~cFpgaOutputMixer()
{
    std::memset(muWords, 0, sizeof muWords);
    (void)WriteAll();
}

int cFpgaOutputMixer::StoreGain(int outputIndex, int index, double dB)
{
    if (index < 0 || index >= kEntries) {
        SITE_CRITICAL("%s: OutputIndex(%d) or MatrixIndexNo(%d) out of range", mcName, outputIndex, index);
        return 0;
    }
    const uint32_t word = uint32_t(FpgaGainFromDb(dB)) | uint32_t(index) << 16;
    // The index is part of the compared word. Entry 3 with gain 0 is 0x00030000, which differs
    // from the initial 0 and so counts as a change.
    if (word == muWords[index])
        return 0;
    muWords[index] = word;
    return 1;
}

int cFpgaOutputMixer::SetGain(int index, double dB)
{
    if (index < 0 || index >= kEntries) {
        SITE_CRITICAL("%s: MatrixIndexNo(%d) out of range", mcName, index);
        return 0;
    }
    const uint32_t word = uint32_t(FpgaGainFromDb(dB)) | uint32_t(index) << 16;
    if (word == muWords[index])
        return 0;
    muWords[index] = word;
    return WriteWord(miBase + index, word);
}

int cFpgaOutputMixer::WriteEntry(int index, bool mute)
{
    if (index < 0 || index >= kEntries) {
        SITE_CRITICAL("%s: MatrixIndexNo(%d) out of range", mcName, index);
        return 0;
    }
    uint32_t word = muWords[index];
    if (mute) {
        // Muting clears the gain only in the local copy, so a later call with mute false sends the
        // stored gain again. A stored gain of 0 needs no write.
        if ((word & 0xFFFFu) == 0)
            return 0;
        word &= ~0xFFFFu;
    }
    return WriteWord(miBase + index, word);
}

int cFpgaOutputMixer::WriteAll()
{
    int rc = 0;
    for (int i = 0; i < kEntries; ++i) {
        const int r = WriteWord(miBase + i, muWords[i]);
        if (r != 0)
            SITE_CRITICAL("%s: Problem writing output matrix. index %d\\n", mcName, i);
        rc |= r;
    }
    return rc;
}

int cFpgaOutputMixer::WriteWord(int address, uint32_t word)
{
    // The address is first set without the strobe, which lets the current word be read back. An
    // equal word ends the call early; a failed read falls through to the write.
    FpgaRegister select{kMapAddress, uint32_t(address) & ~kStrobe, 0xFFFFFFFFu};
    int rc = RegWriteVerify(&select);
    FpgaRegister current{kMapData, 0, 0xFFFFFFFFu};
    if (RegRead(&current) == 0 && current.value == word)
        return rc;
    FpgaRegister data{kMapData, word, 0xFFFFFFFFu};
    rc |= RegWrite(&data);
    // The strobe follows the data, with the same address: entry address 0x25 is sent as
    // 0x80000025.
    FpgaRegister strobe{kMapAddress, uint32_t(address) | kStrobe, 0xFFFFFFFFu};
    rc |= RegWriteVerify(&strobe);
    return rc;
}

void cFpgaOutputMixer::Print(const char* title)
{
    std::printf("%s\n", title != nullptr ? title : mcName);
    for (int i = 0; i < kEntries; ++i) {
        if ((muWords[i] & 0xFFFFu) == 0)
            std::printf(" %2d: Mute\n", i);
        else
            std::printf(" %2d: %u\n", i, (muWords[i] >> 16) & 0xFu);
    }
}
