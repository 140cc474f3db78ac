#pragma once
// FPGA_VOLUME_RDRW (MAP 90): current volume in bits 0-9, requested volume in
// bits 16-25, flag bit 30, request strobe bit 31; and FPGA_VBASS_CNTL (MAP 45).
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaVolume : public cFpgaReg, public cFpgaSingleton<cFpgaVolume>
{
public:
    cFpgaVolume();
    [[nodiscard]] int GetVolumeRaw(int* out);
    [[nodiscard]] int GetVolume(int* out);
    // Request write keeping bit 30 as read (strobe sequence).
    [[nodiscard]] int WriteVolumeRaw(uint32_t v);
    [[nodiscard]] int SetVolume(uint32_t level);
    [[nodiscard]] int WriteRdrwBit30(uint32_t on);
    [[nodiscard]] int ReadRdrwBit30(int* out);
    [[nodiscard]] int WriteVbassCntl(const int* value);
    [[nodiscard]] int ReadVbassCntl(int* out);

    SITE_LOG_MEMBERS

private:
    // Whole-word read of map, out = value AND mask; logs the register's failure.
    [[nodiscard]] int ReadMasked(int map, uint32_t mask, int* out);
};
