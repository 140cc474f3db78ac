/*
 * Reads and writes the volume and VBASS registers, with masked reads going through ReadMasked and
 * volume requests through WriteVolumeRaw. SetVolume fills the request field while GetVolume reads
 * the current one, so the two need not agree straight after a call.
 */
#include "FpgaVolume.h"

#include "FpgaLevelRequest.h"

Logger* cFpgaVolume::mpLogger = nullptr;
LogLevel_e cFpgaVolume::mLogLevel = MsgLevel_Debug;

namespace {
constexpr int kMapVolume = 90;
constexpr int kMapVbass = 45;
constexpr uint32_t kBit30 = 0x40000000u;
} // namespace

cFpgaVolume::cFpgaVolume() { mpLogger = Logger::GetInstance(); }

int cFpgaVolume::ReadMasked(int map, uint32_t mask, int* out)
{
    uint32_t v = 0;
    if (ReadWord(map, &v) != 0) {
        if (map == kMapVbass)
            SITE_CRITICAL("Failed to read FPGA_VBASS_CNTL");
        else
            SITE_CRITICAL("Failed to read FPGA_VOLUME_RDRW");
        return 1;
    }
    if (out != nullptr)
        *out = int(v & mask);
    return 0;
}

int cFpgaVolume::GetVolumeRaw(int* out) { return ReadMasked(kMapVolume, 0x03FF03FFu, out); }
int cFpgaVolume::GetVolume(int* out) { return ReadMasked(kMapVolume, 0x3FFu, out); }

int cFpgaVolume::WriteVolumeRaw(uint32_t v)
{
    // Bit 30 is read first and merged into the request word, which would otherwise carry it as 0.
    FpgaRegister flag{kMapVolume, 0, kBit30};
    if (RegRead(&flag) != 0) {
        SITE_CRITICAL("Failed to read FPGA_VOLUME_RDRW");
        return 1;
    }
    if (FpgaStrobeLevelRequest(kMapVolume, (flag.value & kBit30) | (v & 0x03FF03FFu)) != 0) {
        SITE_CRITICAL("Failed to write FPGA_VOLUME_RDRW ");
        return 1;
    }
    return 0;
}

// Only ten bits of the level survive: 0x200 becomes 0x02000000, while 0x400 is masked to 0.
int cFpgaVolume::SetVolume(uint32_t level) { return WriteVolumeRaw((level << 16) & 0x03FF0000u); }

int cFpgaVolume::WriteRdrwBit30(uint32_t on)
{
    // The mask keeps the volume fields out of this write. Pass 0 or 1, since only bit 0 of the
    // argument lands on bit 30.
    FpgaRegister reg{kMapVolume, on << 30, kBit30};
    if (RegWriteVerify(&reg) != 0) {
        SITE_CRITICAL("Failed to write FPGA_VOLUME_RDRW ");
        return 1;
    }
    return 0;
}

int cFpgaVolume::ReadRdrwBit30(int* out)
{
    int bit = 0;
    if (ReadMasked(kMapVolume, kBit30, &bit) != 0)
        return 1;
    if (out != nullptr)
        *out = bit != 0 ? 1 : 0;
    return 0;
}

int cFpgaVolume::WriteVbassCntl(const int* value)
{
    if (value == nullptr)
        return 1;
    // Zero is sent as bit 30 alone, and other values go out with bit 30 removed, so 5 stays 5.
    // ReadVbassCntl returns the register word without undoing this.
    const uint32_t word = *value == 0 ? kBit30 : uint32_t(*value) & ~kBit30;
    FpgaRegister reg{kMapVbass, word, 0xFFFFFFFFu};
    if (RegWriteVerify(&reg) != 0) {
        SITE_CRITICAL("Failed to write FPGA_VBASS_CNTL");
        return 1;
    }
    return 0;
}

int cFpgaVolume::ReadVbassCntl(int* out) { return ReadMasked(kMapVbass, 0xFFFFFFFFu, out); }
