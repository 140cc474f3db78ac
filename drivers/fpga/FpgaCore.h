#pragma once
// The process's one open register device, with the start-up reset sequence of
// the logic's receive and transmit paths (MAP 5).

#include "FpgaDev.h"

class cFpgaCore : public cFpgaDev
{
public:
    static cFpgaCore* GetInstance();
    // Closes the device; safe to call twice. Register classes fail every
    // access afterwards until GetInstance makes a new core.
    static void DeleteInstance();

    // Set or clear one bit of MAP 5, keeping the others as read.
    [[nodiscard]] int WriteRxBit31(bool on);
    [[nodiscard]] int WriteRxBit24(bool on);
    [[nodiscard]] int WriteTxBit16(bool on);
    [[nodiscard]] int WriteTxBit30(bool on);

    // RX bit 31 off, 3 ms, RX bit 24 off, 3 s, TX bits 16 and 30 off, 300 ms.
    // Single failures do not stop it; the result means nothing.
    int ResetSequence();
    int Reset() { return ResetSequence(); }

    SITE_LOG_MEMBERS

private:
    cFpgaCore();
    int WriteResetBit(uint32_t bit, bool on, bool rx);

    static cFpgaCore* mpInstance;
};
