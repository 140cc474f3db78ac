#pragma once
// The SFP option card (card type 1): two SFP cages whose SDI signals pass
// GS12150 reclockers. The reclockers sit on one SPI port; the card's two
// selector lines (expander 0x27 on bus 0, port 0 pins 5 and 6) choose which
// one listens. For other card types the object exists but holds nothing and
// its operations do nothing. Process-wide singleton.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"

#include <memory>

class cGpio;
class cGs12150;
template <class T> class cSingleton;

class cOptSfp
{
public:
    static cOptSfp* GetInstance();
    static cOptSfp* Existing();
    static void DeleteInstance();
    ~cOptSfp();
    cOptSfp(const cOptSfp&) = delete;
    cOptSfp& operator=(const cOptSfp&) = delete;

    // SFP card only: probe, select the output reclocker, set it up, release
    // the I2C multiplexer, enable both transmitters, select slot 0. 0 when
    // every step succeeded (or another card type); 1 otherwise (logged; the
    // other steps are still taken).
    [[nodiscard]] int Init();
    // Slot 0 or 1 through the reclocker's input select; 0 on another card
    // type; 1 without a reclocker, for another slot or when the select failed.
    [[nodiscard]] int SelectSfpSlot(int slot);
    // SFP card only: sets up and reads the input reclocker through a
    // temporary object.
    [[nodiscard]] int ProbeGs12150();

    bool IsSfpCard() const { return mbSfpCard; }
    cGs12150* GetGs12150() const { return mpGs12150.get(); }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cOptSfp>;
    cOptSfp();
    [[nodiscard]] static int SetExpanderLine(int port, int pin, const char* name, bool high);

    std::unique_ptr<cGpio> mpInputSelector;
    std::unique_ptr<cGpio> mpOutputSelector;
    std::unique_ptr<cGs12150> mpGs12150;
    bool mbSfpCard = false;
};
