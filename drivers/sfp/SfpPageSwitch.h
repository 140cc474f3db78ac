#pragma once
// Selecting an upper page of a software-defined module and reading it into
// the page image: write the page-select register, wait until the page
// identifier shows the page, wait until the module reports it loaded, read
// the whole page. One step per call (the cage's read cycle once a second,
// its write job every 100 ms); the caller reads State() afterwards.
//
// A page that never reports loaded tries the module's old load method after
// each 10 s and gives up with SFP_PC_ERROR after kLoadDeadlineMs.
// Logs as the cage (cSfp's logger and level).

#include "SfpStates.h"
#include "Timer.h"

#include <cstdint>

class cI2cDevice;

class cSfpPageSwitch
{
public:
    static constexpr uint32_t kValidWaitMs = 10000;
    static constexpr uint32_t kLoadDeadlineMs = 30000;
    static constexpr uint8_t kNewLoadMethod = 2;
    static constexpr uint8_t kOldLoadMethod = 0;

    // device: the module's diagnostic area (0x51), owned by the cage.
    void SetDevice(cI2cDevice* device, const char* cageName);

    void Start(uint32_t timeoutMs, uint8_t page);
    void Update();
    int State() const { return miState; }
    int PrevState() const { return miPrevState; }
    void SetState(int state) { miState = state; }

    // Device B from register 0 into the image: 0 on success, 1 on failure
    // (logged).
    [[nodiscard]] int ReadPage();
    [[nodiscard]] int ReadHalfPage();
    // The status register under its mask; 1 when it could not be read.
    [[nodiscard]] int ReadStatus(uint8_t* masked);

    uint8_t* Image() { return muImage; }
    const uint8_t* Image() const { return muImage; }
    uint32_t RequestedPage() const { return muRequestedPage; }
    uint32_t CurrentPage() const { return muCurrentPage; }
    uint8_t LoadMethod() const { return muLoadMethod; }

private:
    void ChangePage();
    void WaitForPageId();
    void WaitForValid();
    bool PageValid();
    void Go(int state);

    cI2cDevice* mpDevice = nullptr;
    const char* mpCageName = "";
    int miState = SFP_PC_SUCCESS;
    int miPrevState = SFP_PC_SUCCESS;
    uint32_t muRequestedPage = 0x84;
    uint32_t muCurrentPage = 0x84;
    uint8_t muLoadMethod = kNewLoadMethod;
    uint32_t muLoadWaitedMs = 0;
    cTimer mTimer;
    uint8_t muImage[256] = {};
};
