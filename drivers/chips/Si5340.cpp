/*
 * Reads the loss-of-lock line of the SDI clock generator and drives its programming bits through
 * the shared control register object. A caller starts a configuration with ReprogramPll, ends the
 * request with EndPllReprogram and judges the outcome with GetLolStatus. An instance without its
 * register object is never handed out, so the methods use mpControl unchecked.
 */
#include "Si5340.h"

#include "FpgaLcdControlReg.h"
#include "GpioProc.h"
#include "Singleton.h"

Logger* cSi5340::mpLogger = nullptr;
LogLevel_e cSi5340::mLogLevel = MsgLevel_Warn;

cSi5340::cSi5340()
{
    mpLogger = Logger::GetInstance();
    mpLolLine = std::make_unique<cGpioProc>(GPIO_PROC_MODULE_874, GPIO_PROC_PIN_4, "Si5340LOLn", GPIO_TYPE_INPUT);
    mpControl = cFpgaLcdControlReg::GetInstance();
    mbError = mpControl == nullptr;
}

cSi5340::~cSi5340() = default;

cSi5340* cSi5340::GetInstance()
{
    return cSingleton<cSi5340>::GetOrCreate(
        []() -> cSi5340* {
            // The constructor is private, which rules out make_unique; the unique_ptr frees the
            // half-made object when mbError is set.
            std::unique_ptr<cSi5340> p(new cSi5340());
            if (!p->mbError)
                return p.release();
            SITE_ERROR("Error while creating Instance.");
            return nullptr;
        },
        [](const char* what) { SITE_ERROR("Exception in GetInstance%s.", what); });
}

cSi5340* cSi5340::Existing() { return cSingleton<cSi5340>::Existing(); }

// Deleting the singleton ends its process-wide life (at exit, or between the
// tests of one program): a new one starts with the first-use exemption.
void cSi5340::DeleteInstance() { cSingleton<cSi5340>::Delete(); }

int cSi5340::IsLolPinHigh() { return mpLolLine->GetPin() == GPIO_STATE_HIGH ? 1 : 0; }

int cSi5340::GetLolStatus(bool* notReady)
{
    *notReady = false;
    if (mpControl->GetSdiClockReadyStatus() == 0) {
        *notReady = true;
        return 0;
    }
    return IsLolPinHigh();
}

int cSi5340::ReprogramPll(bool select)
{
    // The first call skips the readiness test altogether. The exemption is used up below even if
    // the register write fails.
    if (!mbFirstUse && mpControl->GetSdiClockReadyStatus() == 0) {
        SITE_ERROR("Trying to reprogram PLL when GetSdiClockReadyStatus() is already low");
        return 1;
    }
    const int rc = mpControl->WritePllProgramBits(select);
    mbFirstUse = false;
    return rc;
}

int cSi5340::EndPllReprogram() { return mpControl->WriteBit16(false); }

int cSi5340::GetPllStatus(char* select) { return mpControl->ReadBit17(select); }
