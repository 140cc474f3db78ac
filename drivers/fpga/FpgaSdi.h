#pragma once
// SDI status words (MAP 50-53), lock bits (MAP 11 bits 8-11), SDI input words
// (MAP 112-131) and the SDI audio multiplexer (MAP 38).
// Results: 0 on success, 1 on failure, except the FpgaSuccess_e reads
// (FpgaSuccess_Ok, 1, on success).

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaSdi : public cFpgaReg, public cFpgaSingleton<cFpgaSdi>
{
public:
    cFpgaSdi();
    // FpgaSuccess_Ok (1) on success; input n above 3 is refused (out = 0).
    [[nodiscard]] FpgaSuccess_e ReadSdiStatus(uint32_t n, int* out);
    // 1 when input n (0-3) is locked; 0 when not, on failure, or n above 3.
    int IsSdiLocked(uint32_t n);
    // FpgaSuccess_Ok (1) on success; out = bits 0-11 of MAP 112 + 4 group + n,
    // refused outside MAP 112-131.
    [[nodiscard]] FpgaSuccess_e ReadSdiInputWord(int group, uint32_t n, uint32_t* out);
    // The logic offers neither: out = 0xFFFFFFFF / null, result 0.
    [[nodiscard]] int GetSdiFormat(uint32_t* out);
    [[nodiscard]] int GetSdiExtra(int, void** out);
    // Type 1 writes 11, type 2 writes 3, anything else 0.
    [[nodiscard]] int WriteSdiAudioMux(int type);
    [[nodiscard]] int ResetSdiAudioMux() { return WriteSdiAudioMux(0); }
    [[nodiscard]] int WriteSdiRxTxReset(uint32_t value);

    SITE_LOG_MEMBERS
};
