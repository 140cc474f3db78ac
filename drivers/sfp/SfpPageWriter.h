#pragma once
// One page write of a write job, on the page the page switch has just read:
// (unlock the flash) build the register block from the page image and the
// desired settings, write it, wait for the module, commit, wait, read the
// page back and parse it again. One step per call of the write job.
//
// The flash is never left unlocked: a write job that unlocked it either
// commits (also when nothing needed writing) or locks it again on failure.

#include "SfpCageInfo.h"
#include "SfpStates.h"
#include "Timer.h"

#include <functional>

class cI2cDevice;
class cSfp;
class cSfpPageSwitch;

struct SfpPageWriteKind_s {
    bool unlock;             // a flash-backed page (program, controller, reference clock)
    bool fixedCommitWait;    // wait kCommitSettleMs after the commit, read the status once
    bool readBack;           // the page read back decides the outcome: a failed read fails
    const char* writeError;  // logged when the block write fails
    const char* noWriteText; // logged (Info) with 0 when nothing needs writing
};

class cSfpPageWriter
{
public:
    static constexpr uint32_t kStatusWaitMs = 1000;
    static constexpr uint32_t kCommitSettleMs = 5000;

    // Fills the block from the page image; true when a write is needed.
    using BuildBlock = std::function<bool(const uint8_t* page, SfpRegBlock* block)>;
    // Parses the page read back; false when it does not hold what was asked.
    using Reload = std::function<bool(const uint8_t* page)>;

    void Begin()
    {
        miState = SFP_WRITE_FLASH_UNLOCK;
        mbUnlocked = false;
    }
    void Finish() { miState = SFP_WRITE_PAGE_SUCCESS; }
    int State() const { return miState; }
    bool Done() const { return miState == SFP_WRITE_PAGE_SUCCESS; }

    // 0 while running or done (Done()), 1 on failure.
    [[nodiscard]] int Step(const cSfp& cage, cI2cDevice* device, cSfpPageSwitch& pages,
                           const SfpPageWriteKind_s& kind, const BuildBlock& build, const Reload& reload);

private:
    [[nodiscard]] int Unlock(cI2cDevice* device);
    [[nodiscard]] int Update(cI2cDevice* device, cSfpPageSwitch& pages, const SfpPageWriteKind_s& kind, const BuildBlock& build);
    [[nodiscard]] int WaitForStatus(cI2cDevice* device, cSfpPageSwitch& pages, int next);
    [[nodiscard]] int Commit(cI2cDevice* device, const SfpPageWriteKind_s& kind);
    [[nodiscard]] int WaitForCommit(cI2cDevice* device, cSfpPageSwitch& pages, const SfpPageWriteKind_s& kind);
    [[nodiscard]] int Fail(cI2cDevice* device);
    [[nodiscard]] int FlashControl(cI2cDevice* device, uint8_t value);

    int miState = SFP_WRITE_PAGE_SUCCESS;
    bool mbUnlocked = false;
    cTimer mTimer;
};
