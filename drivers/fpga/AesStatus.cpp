#include "AesStatus.h"

#include "FpgaAes.h"

#include <cstdlib>

Logger* cAesStatus::mpLogger = nullptr;
LogLevel_e cAesStatus::mLogLevel = MsgLevel_Warn;
cAesStatus* cAesStatus::mpInstance = nullptr;

cAesStatus::cAesStatus()
{
    mpLogger = Logger::GetInstance();
    cFpgaAes::GetInstance();
}

cAesStatus* cAesStatus::GetInstance()
{
    if (mpInstance == nullptr) {
        mpInstance = new cAesStatus();
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(DeleteInstance);
        }
    }
    return mpInstance;
}

void cAesStatus::DeleteInstance()
{
    cAesStatus* p = mpInstance;
    mpInstance = nullptr;
    delete p;
}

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
    if (word == miAesStatus)
        return 0;
    miAesStatus = word;
    return 1;
}
