#pragma once
// The SFP option card (card type 1): two SFP cages whose SDI signals pass
// GS12150 reclockers. The reclockers sit on one SPI port; the card's two
// selector lines (expander 0x27 on bus 0, port 0 pins 5 and 6) choose which
// one listens. For other card types the object exists but holds nothing and
// its operations do nothing. Process-wide singleton.

#include "LogSite.h"

class cGpio;
class cGs12150;

class cOptSfp
{
public:
    static cOptSfp* GetInstance();
    static void DeleteInstance();
    ~cOptSfp();

    // SFP card only: probe, select the output reclocker, set it up, release
    // the I2C multiplexer, enable both transmitters, select slot 0. 0.
    int Init();
    // Slot 0 or 1 through the reclocker's input select; 0 on another card
    // type; 1 without a reclocker or for another slot.
    int SelectSfpSlot(int slot);
    // SFP card only: sets up and reads the input reclocker through a
    // temporary object.
    void ProbeGs12150();

    bool IsSfpCard() const { return mbSfpCard; }
    cGs12150* GetGs12150() const { return mpGs12150; }

    SITE_LOG_MEMBERS

private:
    cOptSfp();
    static void SetExpanderLine(int port, int pin, const char* name, bool high);

    static cOptSfp* mpInstance;
    cGpio* mpInputSelector = nullptr;
    cGpio* mpOutputSelector = nullptr;
    cGs12150* mpGs12150 = nullptr;
    bool mbSfpCard = false;
};
