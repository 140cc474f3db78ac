#pragma once
// The process's one open register device, with the start-up reset sequence of
// the logic's receive and transmit paths (MAP 5).
// Results: 0 on success, 1 on failure.

#include "FpgaDev.h"

template <class T> class cSingleton;

class cFpgaCore : public cFpgaDev
{
public:
    static cFpgaCore* GetInstance();
    // The core or null; never opens the device.
    static cFpgaCore* Existing();
    // Closes the device; safe to call twice. Register classes fail every
    // access afterwards until GetInstance makes a new core.
    static void DeleteInstance();

    // Set or clear one bit of MAP 5, keeping the others as read.
    [[nodiscard]] int WriteRxBit31(bool on);
    [[nodiscard]] int WriteRxBit24(bool on);
    [[nodiscard]] int WriteTxBit16(bool on);
    [[nodiscard]] int WriteTxBit30(bool on);

    // RX bit 31 off, 3 ms, RX bit 24 off, 3 s, TX bits 16 and 30 off, 300 ms.
    // Single failures are logged and do not stop it; the program's stop
    // request (StopDeadline.h) ends it at its wait.
    void ResetSequence();
    void Reset() { ResetSequence(); }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cFpgaCore>;
    cFpgaCore();
    [[nodiscard]] int WriteResetBit(uint32_t bit, bool on, bool rx);
};
