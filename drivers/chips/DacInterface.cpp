/*
 * Fans attenuation, mute and resync requests out to the analogue output DACs picked by the sets
 * argument. The constructor fixes which DACs exist, and asks cOptionCard for the card type to do
 * so. SetMute keeps lasting mutes in muMuteBits; Mute and Unmute leave that record alone, but
 * Unmute consults it, so a passing Mute(3) and Unmute(3) does not release a set that SetMute has
 * muted.
 */
#include "DacInterface.h"

#include "DacAk4454.h"
#include "DacPcm1690.h"
#include "OptionCard.h"
#include "Singleton.h"

Logger* cDacInterface::mpLogger = nullptr;
LogLevel_e cDacInterface::mLogLevel = MsgLevel_Warn;

cDacInterface::cDacInterface()
{
    mpLogger = Logger::GetInstance();
    HpXlrDac = std::make_unique<cDacAk4454>(0x12, 0, "HpXlrDac");
    cOptionCard* card = cOptionCard::GetInstance();
    if (card != nullptr && card->GetCardType() == cOptionCard::kAnalogCard)
        DB25_Dac = std::make_unique<cDacPcm1690>(0x4D, 0, "DB25_Dac");
}

// Defined here because the header only forward-declares cDac, and unique_ptr needs the complete
// type to delete it.
cDacInterface::~cDacInterface() = default;

cDacInterface* cDacInterface::GetInstance()
{
    mpLogger = Logger::GetInstance();
    return cSingleton<cDacInterface>::GetOrCreate([] { return new cDacInterface(); }, [](const char* what) {
        SITE_ERROR("Exception in cDacInterface::GetInstance%s.", what);
    });
}

cDacInterface* cDacInterface::Existing() { return cSingleton<cDacInterface>::Existing(); }

void cDacInterface::DeleteInstance() { cSingleton<cDacInterface>::Delete(); }

void cDacInterface::SetAttenuation(int sets, int level)
{
    // Each DAC logs its own refusals and failed writes; the other channels
    // are set whatever one of them gave.
    if ((sets & kSetHpXlr) != 0 && HpXlrDac != nullptr) {
        (void)HpXlrDac->SetAttenuation(level, 2, 0);
        (void)HpXlrDac->SetAttenuation(level, 3, 0);
    }
    // In mode 0 the PCM1690 refuses levels below -63 and keeps its earlier one.
    if ((sets & kSetDb25) != 0 && DB25_Dac != nullptr)
        for (int ch = 0; ch < cDacPcm1690::kChannels; ++ch)
            (void)DB25_Dac->SetAttenuation(level, ch, 0);
}

void cDacInterface::SetMute(int sets, bool mute)
{
    if (mute) {
        muMuteBits = uint8_t(muMuteBits | sets);
        Mute(sets);
    } else {
        // Cleared before the call because Unmute reads the record: with muMuteBits at 3,
        // SetMute(1, false) leaves 2, and Unmute(1) then passes 0xF0.
        muMuteBits = uint8_t(muMuteBits & ~sets);
        Unmute(sets);
    }
}

void cDacInterface::Mute(int sets)
{
    if ((sets & kSetHpXlr) != 0 && HpXlrDac != nullptr)
        HpXlrDac->Mute(0xFF);
    if ((sets & kSetDb25) != 0 && DB25_Dac != nullptr)
        DB25_Dac->Mute(0xFF);
}

void cDacInterface::Unmute(int sets)
{
    // 0xFC keeps bits 2 and 3 set while the mute is recorded; 0xF0 clears them.
    if ((sets & kSetHpXlr) != 0 && HpXlrDac != nullptr)
        HpXlrDac->Unmute((muMuteBits & kSetHpXlr) != 0 ? 0xFC : 0xF0);
    if ((sets & kSetDb25) != 0 && DB25_Dac != nullptr && (muMuteBits & kSetDb25) == 0)
        DB25_Dac->Unmute(0x00);
}

void cDacInterface::MuteAll(int sets)
{
    if ((sets & kSetHpXlr) != 0 && HpXlrDac != nullptr)
        HpXlrDac->MuteAll(0xFF);
    if ((sets & kSetDb25) != 0 && DB25_Dac != nullptr)
        DB25_Dac->MuteAll(0xFF);
}

int cDacInterface::WaitForReset() { return HpXlrDac != nullptr ? HpXlrDac->WaitForReset() : 0; }

void cDacInterface::Resync(int sets)
{
    if ((sets & kSetHpXlr) != 0 && HpXlrDac != nullptr)
        HpXlrDac->Resync();
}

void cDacInterface::SetReserved(int sets, int value)
{
    if ((sets & kSetHpXlr) != 0 && HpXlrDac != nullptr)
        HpXlrDac->Reserved(value);
}
