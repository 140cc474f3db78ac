/*
 * Steps a module through selecting, loading and reading a page, with one state handled per Update
 * call. Start must come first to set the page and the timeout; Update then advances until it rests
 * in success or error. One timer serves each wait in turn and is restarted when the page id
 * matches and again when the page reports loaded. Register access goes through the device given to
 * SetDevice, and a null device counts as a failed access.
 */
#include "SfpPageSwitch.h"

#include "I2cDevice.h"
#include "Sfp.h"
#include "SfpLog.h"

#include <cstring>

// Both pointers are kept, not copied, so the device and the name must outlive their use here.
void cSfpPageSwitch::SetDevice(cI2cDevice* device, const char* cageName)
{
    mpDevice = device;
    mpCageName = cageName;
}

// The load method is not reset, so a module that needed the other method starts with it on the
// next page.
void cSfpPageSwitch::Start(uint32_t timeoutMs, uint8_t page)
{
    mTimer.StartWithTimeout(timeoutMs);
    muRequestedPage = page;
    miState = SFP_PC_CHANGE_PAGE;
}

void cSfpPageSwitch::Go(int state) { miState = state; }

void cSfpPageSwitch::Update()
{
    SFP_LOG_AS_CAGE;
    switch (miState) {
    case SFP_PC_CHANGE_PAGE: ChangePage(); break;
    case SFP_PC_WAIT_FOR_PAGE_SWITCH: WaitForPageId(); break;
    case SFP_PC_WAIT_FOR_PAGE_VALID: WaitForValid(); break;
    case SFP_PC_WAIT_A_BIT_LONGER:
        // Validity is checked once more on a later call. If it has gone away, the page is read
        // anyway when the timer runs out.
        if (PageValid() || mTimer.IsExpired())
            Go(SFP_PC_READ_PAGE);
        break;
    case SFP_PC_READ_PAGE: Go(ReadPage() == 0 ? SFP_PC_SUCCESS : SFP_PC_ERROR); break;
    case SFP_PC_SUCCESS:
    case SFP_PC_ERROR: break;
    default:
        SFP_ERROR("Unknown state in Sfp Update Page Switch: %d", miState);
        Go(SFP_PC_ERROR);
        break;
    }
    miPrevState = miState;
}

void cSfpPageSwitch::ChangePage()
{
    SFP_LOG_AS_CAGE;
    const I2cRegEntry select{kSfpRegPageSelect, uint8_t(muRequestedPage), 0xFF};
    // A failed write leaves the state unchanged, so the next Update tries again until Start's
    // timeout has passed.
    if (mpDevice != nullptr && mpDevice->WriteReadCompare(&select, false) == 0) {
        Go(SFP_PC_WAIT_FOR_PAGE_SWITCH);
        return;
    }
    SFP_ERROR("Could not write SFP page select 0x%02x for %s", unsigned(muRequestedPage), mpCageName);
    if (mTimer.IsExpired()) {
        SFP_ERROR("Page set timeout.");
        Go(SFP_PC_ERROR);
    }
}

void cSfpPageSwitch::WaitForPageId()
{
    SFP_LOG_AS_CAGE;
    I2cRegEntry id{kSfpRegPageId, 0, 0xFF};
    // A failed read is recorded as page 255, which normally differs from the requested page and so
    // keeps the wait going.
    muCurrentPage = mpDevice != nullptr && mpDevice->ReadReg(&id) == 0 ? id.value : 255;
    if (muCurrentPage == muRequestedPage) {
        mTimer.StartWithTimeout(kValidWaitMs);
        muLoadWaitedMs = 0;
        Go(SFP_PC_WAIT_FOR_PAGE_VALID);
    } else if (mTimer.IsExpired()) {
        SFP_ERROR("Page switch timeout.");
        Go(SFP_PC_ERROR);
    }
}

void cSfpPageSwitch::WaitForValid()
{
    SFP_LOG_AS_CAGE;
    if (PageValid()) {
        mTimer.StartWithTimeout(kValidWaitMs);
        Go(SFP_PC_WAIT_A_BIT_LONGER);
        return;
    }
    if (!mTimer.IsExpired())
        return;
    // Counts whole waits of 10 s. At 10000 and 20000 the method is swapped and the wait restarts;
    // at 30000 the switch fails. Starting from the new method, the order tried is new, old, new.
    muLoadWaitedMs += kValidWaitMs;
    if (muLoadWaitedMs >= kLoadDeadlineMs) {
        SFP_ERROR("Page load timeout for page 0x%02x on %s.", unsigned(muRequestedPage), mpCageName);
        Go(SFP_PC_ERROR);
        return;
    }
    SFP_ERROR("Page load timeout new method. Trying old method");
    mTimer.StartWithTimeout(kValidWaitMs);
    muLoadMethod = muLoadMethod == kNewLoadMethod ? kOldLoadMethod : kNewLoadMethod;
}

bool cSfpPageSwitch::PageValid()
{
    uint8_t status = 0;
    // The masked status must equal the method's value exactly: 2 for the new method, 0 for the old
    // one.
    return ReadStatus(&status) == 0 && status == muLoadMethod;
}

int cSfpPageSwitch::ReadStatus(uint8_t* masked)
{
    I2cRegEntry status{kSfpRegStatus, 0, kSfpStatusMask};
    if (mpDevice == nullptr || mpDevice->ReadReg(&status) != 0)
        return 1;
    *masked = status.value;
    return 0;
}

int cSfpPageSwitch::ReadPage()
{
    SFP_LOG_AS_CAGE;
    if (mpDevice == nullptr || mpDevice->ReadRegs(0, muImage, sizeof muImage) != 0) {
        SFP_ERROR("Error reading page %02x.", unsigned(muCurrentPage));
        return 1;
    }
    return 0;
}

// Only the lower 128 bytes are replaced; the upper half of the image still holds what was read
// before.
int cSfpPageSwitch::ReadHalfPage()
{
    SFP_LOG_AS_CAGE;
    if (mpDevice == nullptr || mpDevice->ReadRegs(0, muImage, 128) != 0) {
        SFP_ERROR("Error reading half page.");
        return 1;
    }
    return 0;
}
