#pragma once
// The DACs of the analogue outputs, fanned out by selection bits: bit 0 (1)
// the main board's AK4454 ("HpXlrDac"), bit 1 (2) the analogue option card's
// PCM1690 ("DB25_Dac", present only with card type 2; the set is fixed when
// the singleton is created). A selected DAC that does not exist is skipped.
// The hardware manager calls SetAttenuation(3, -total gain) whenever the
// analogue reference changes. Process-wide singleton; reactor thread only.

#include "LogSite.h"

#include <cstdint>

class cDac;

class cDacInterface
{
public:
    static constexpr int kSetHpXlr = 1;
    static constexpr int kSetDb25 = 2;

    static cDacInterface* GetInstance();
    static void DeleteInstance();
    ~cDacInterface();

    // Set 1: AK4454 channels 2 and 3; set 2: PCM1690 channels 0-7 (mode 0).
    void SetAttenuation(int sets, int level);
    void SetMute(int sets, bool mute);
    void Mute(int sets);
    void Unmute(int sets);
    void MuteAll(int sets);
    int WaitForReset();
    void Resync(int sets);
    void SetReserved(int sets, int value);
    int Init() { return 0; }

    cDac* GetHpXlrDac() const { return HpXlrDac; }
    cDac* GetDb25Dac() const { return DB25_Dac; }

    SITE_LOG_MEMBERS

private:
    cDacInterface();

    static cDacInterface* mpInstance;
    cDac* HpXlrDac = nullptr;
    cDac* DB25_Dac = nullptr;
    uint8_t muMuteBits = 0;
};
