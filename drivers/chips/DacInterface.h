#pragma once
// The DACs of the analogue outputs, fanned out by selection bits: bit 0 (1)
// the main board's AK4454 ("HpXlrDac"), bit 1 (2) the analogue option card's
// PCM1690 ("DB25_Dac", present only with card type 2; the set is fixed when
// the singleton is created). A selected DAC that does not exist is skipped.
// The hardware manager calls SetAttenuation(3, -total gain) whenever the
// analogue reference changes. Process-wide singleton; reactor thread only.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"

#include <cstdint>
#include <memory>

class cDac;
template <class T> class cSingleton;

class cDacInterface
{
public:
    static constexpr int kSetHpXlr = 1;
    static constexpr int kSetDb25 = 2;

    static cDacInterface* GetInstance();
    static cDacInterface* Existing();
    static void DeleteInstance();
    ~cDacInterface();
    cDacInterface(const cDacInterface&) = delete;
    cDacInterface& operator=(const cDacInterface&) = delete;

    // Set 1: AK4454 channels 2 and 3; set 2: PCM1690 channels 0-7 (mode 0).
    void SetAttenuation(int sets, int level);
    void SetMute(int sets, bool mute);
    void Mute(int sets);
    void Unmute(int sets);
    void MuteAll(int sets);
    [[nodiscard]] int WaitForReset();
    void Resync(int sets);
    void SetReserved(int sets, int value);
    [[nodiscard]] int Init() { return 0; }

    cDac* GetHpXlrDac() const { return HpXlrDac.get(); }
    cDac* GetDb25Dac() const { return DB25_Dac.get(); }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cDacInterface>;
    cDacInterface();

    std::unique_ptr<cDac> HpXlrDac;
    std::unique_ptr<cDac> DB25_Dac;
    uint8_t muMuteBits = 0;
};
