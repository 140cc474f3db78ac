/*
 * Caches the AES status word so that UpdateAesStatus can tell a change from a repeat.
 */
#include "AesStatus.h"

#include "FpgaAes.h"
#include "Singleton.h"

Logger* cAesStatus::mpLogger = nullptr;
LogLevel_e cAesStatus::mLogLevel = MsgLevel_Warn;

cAesStatus::cAesStatus()
{
    mpLogger = Logger::GetInstance();
    // Creates the register object now, since GetAesStatus only looks it up and reads 0 without it.
    cFpgaAes::GetInstance();
}

cAesStatus* cAesStatus::GetInstance() { return cSingleton<cAesStatus>::Get(); }
cAesStatus* cAesStatus::Existing() { return cSingleton<cAesStatus>::Existing(); }

void cAesStatus::DeleteInstance() { cSingleton<cAesStatus>::Delete(); }

int cAesStatus::GetAesStatus()
{
    cFpgaAes* aes = cFpgaAes::Existing();
    int word = 0;
    if (aes == nullptr || aes->GetStatus(&word) != FpgaSuccess_Ok)
        return 0;
    return word;
}

int cAesStatus::UpdateAesStatus()
{
    const int word = GetAesStatus();
    // A failed read counts as word 0: after a stored 0x3 it is reported as a change.
    if (word == miAesStatus)
        return 0;
    miAesStatus = word;
    return 1;
}
