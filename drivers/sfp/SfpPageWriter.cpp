/*
 * Carries one page write from unlock to read-back, handling a single state per Step call. The
 * build callback decides from the current page image whether and what to write, and the reload
 * callback judges the page read back afterwards. mbUnlocked records whether the flash still has to
 * be locked: Unlock sets it, and a commit or a successful lock in Fail clears it. The page switch
 * must already hold the page, because its image is the input to the build.
 */
#include "SfpPageWriter.h"

#include "I2cDevice.h"
#include "Sfp.h"
#include "SfpLog.h"
#include "SfpPageSwitch.h"

#include <cstdio>

// Begin must be called before the first Step of each write. The device must not be null, as the
// steps use it without a check.
int cSfpPageWriter::Step(const cSfp& cage, cI2cDevice* device, cSfpPageSwitch& pages,
                         const SfpPageWriteKind_s& kind, const BuildBlock& build, const Reload& reload)
{
    const int old = miState;
    int rc = 0;
    switch (miState) {
    case SFP_WRITE_FLASH_UNLOCK:
        // Pages without a flash lock build and write their block in this first step, but still go
        // through the commit later.
        rc = kind.unlock ? Unlock(device) : Update(device, pages, kind, build);
        break;
    case SFP_WAIT_FLASH_UNLOCK: rc = WaitForStatus(device, pages, SFP_UPDATE_PAGE_INFO); break;
    case SFP_UPDATE_PAGE_INFO: rc = Update(device, pages, kind, build); break;
    case SFP_WAIT_FOR_PAGE_INFO_UPDATE: rc = WaitForStatus(device, pages, SFP_COMMIT_CHANGES); break;
    case SFP_COMMIT_CHANGES: rc = Commit(device, kind); break;
    case SFP_WAIT_FOR_COMMIT_DONE: rc = WaitForCommit(device, pages, kind); break;
    case SFP_RELOAD_PAGE_DATA:
        // The write counts as finished whatever the read-back gives; only rc carries the outcome.
        // The commit has already cleared mbUnlocked, so Fail is not needed here. When readBack is
        // false, a failed read gives 0 and reload is not called.
        miState = SFP_WRITE_PAGE_SUCCESS;
        if (pages.ReadPage() != 0)
            rc = kind.readBack ? 1 : 0;
        else if (!reload(pages.Image()))
            rc = 1;
        break;
    default: break;
    }
    if (miState != old)
        cSfp::PrintPageWriteStateChange(cage, miState, old);
    return rc;
}

int cSfpPageWriter::FlashControl(cI2cDevice* device, uint8_t value)
{
    const I2cRegEntry flash{kSfpRegFlashControl, value, 0x07};
    return device->WriteReg(&flash);
}

// Ends the write with 1. Done() is also true after a failure, so callers must look at Step's
// result to tell the two apart. mbUnlocked stays set if the lock write fails too.
int cSfpPageWriter::Fail(cI2cDevice* device)
{
    if (mbUnlocked) {
        // The failures that led here may have declared the device dead,
        // which would refuse the lock without trying it.
        if (!device->IsAlive())
            (void)device->Probe();
        if (FlashControl(device, kSfpFlashLock) == 0)
            mbUnlocked = false;
    }
    miState = SFP_WRITE_PAGE_SUCCESS;
    return 1;
}

int cSfpPageWriter::Unlock(cI2cDevice* device)
{
    if (FlashControl(device, kSfpFlashUnlock) != 0)
        return Fail(device);
    // Set only once the unlock write has succeeded; before that Fail has nothing to lock.
    mbUnlocked = true;
    mTimer.StartWithTimeout(kStatusWaitMs);
    miState = SFP_WAIT_FLASH_UNLOCK;
    return 0;
}

// Any nonzero masked status moves on to next. A zero status or a failed read keeps waiting with
// result 0 until the timer set by the previous step expires, and then the write fails.
int cSfpPageWriter::WaitForStatus(cI2cDevice* device, cSfpPageSwitch& pages, int next)
{
    uint8_t status = 0;
    if (pages.ReadStatus(&status) == 0) {
        std::fprintf(stderr, "Read value = 0x%x\n", status);
        if (status != 0) {
            miState = next;
            return 0;
        }
    }
    return mTimer.IsExpired() ? Fail(device) : 0;
}

int cSfpPageWriter::Update(cI2cDevice* device, cSfpPageSwitch& pages, const SfpPageWriteKind_s& kind,
                           const BuildBlock& build)
{
    SFP_LOG_AS_CAGE;
    SfpRegBlock block{};
    if (!build(pages.Image(), &block)) {
        if (kind.noWriteText != nullptr)
            SITE_PLOG(MsgLevel_Info, Info, "SFP   : ", "%s%d", kind.noWriteText, 0);
        // What was unlocked is committed, so the flash is locked again.
        miState = mbUnlocked ? SFP_COMMIT_CHANGES : SFP_WRITE_PAGE_SUCCESS;
        return 0;
    }
    // A failed write is logged and the sequence continues, so the status wait and the reload
    // settle the result.
    if (device->Write(block.data, block.len) != 0)
        SFP_ERROR("%s", kind.writeError);
    mTimer.StartWithTimeout(kStatusWaitMs);
    miState = SFP_WAIT_FOR_PAGE_INFO_UPDATE;
    return 0;
}

int cSfpPageWriter::Commit(cI2cDevice* device, const SfpPageWriteKind_s& kind)
{
    if (FlashControl(device, kSfpFlashCommit) != 0)
        return Fail(device);
    // From here on a failure no longer sends the lock command.
    mbUnlocked = false;
    mTimer.StartWithTimeout(kind.fixedCommitWait ? kCommitSettleMs : kStatusWaitMs);
    miState = SFP_WAIT_FOR_COMMIT_DONE;
    return 0;
}

int cSfpPageWriter::WaitForCommit(cI2cDevice* device, cSfpPageSwitch& pages, const SfpPageWriteKind_s& kind)
{
    // Without a fixed wait, the commit is done as soon as the status is nonzero, within 1 s. With
    // it, the full 5 s must pass first.
    if (!kind.fixedCommitWait)
        return WaitForStatus(device, pages, SFP_RELOAD_PAGE_DATA);
    if (!mTimer.IsExpired())
        return 0;
    uint8_t status = 0;
    if (pages.ReadStatus(&status) == 0) // read once; the result does not decide
        std::fprintf(stderr, "Read value = 0x%x\n", status);
    miState = SFP_RELOAD_PAGE_DATA;
    return 0;
}
