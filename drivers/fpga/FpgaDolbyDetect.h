#pragma once
// Dolby-detect status and the auto-mute masks of the two detect sets
// (MAP 92-95, and 108-111 for set 1).
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaDolbyDetect : public cFpgaReg, public cFpgaSingleton<cFpgaDolbyDetect>
{
public:
    cFpgaDolbyDetect();
    [[nodiscard]] int ReadDetectStatus(int* out, bool set1);
    [[nodiscard]] int ReadDlbAutoMutes(int* out, bool set1);
    [[nodiscard]] int ReadDetectWord(int* out, bool set1);
    [[nodiscard]] int ReadNaAutoMutes(int* out, bool set1);
    // Bits 21-23 are always written 0.
    [[nodiscard]] int WriteDlbAutoMutes(uint32_t mask, bool set1);
    [[nodiscard]] int WriteNaAutoMutes(uint32_t mask, bool set1);

    SITE_LOG_MEMBERS

private:
    [[nodiscard]] int ReadOne(int map, int* out, const char* failure);
    [[nodiscard]] int WriteMutes(int map, uint32_t mask, bool dolby);
};
