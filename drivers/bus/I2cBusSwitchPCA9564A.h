#pragma once
// A 4-channel PCA9546A bus switch. The chip's control register holds one
// enable bit per downstream channel (bits 0-3); a device behind a channel is
// reachable only while that bit is set. Every change writes the whole mask
// and reads it back.
//
// A switch that stopped answering is declared dead by the I2C layer; it is
// probed again at most once a second (plat clock) so it can recover.
// Results: 0 on success, 1 on failure.

#include "I2cBusSwitch.h"
#include "I2cDevice.h"

class cI2cBusSwitchPCA9564A : public cI2cBusSwitch
{
public:
    static constexpr uint32_t kReprobeMs = 1000;

    cI2cBusSwitchPCA9564A(int address, int bus, const char* name);

    // Set or clear channel bit n (n 0-7; bits 4-7 are dropped when written)
    // and write the mask; n above 7 leaves the mask as it is.
    [[nodiscard]] int EnableChannel(uint32_t channel) override;
    [[nodiscard]] int DisableChannel(uint32_t channel) override;
    [[nodiscard]] int DisableAll() override;
    // Writes the mask, reads it back; 1 when either failed or they differ.
    [[nodiscard]] int WriteChannels();

    uint8_t GetChannelMask() const { return muMask; }
    bool HasFailed() const { return mbFailed; }
    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    void ReprobeIfDead();

    cI2cDevice mDevice;
    bool mbFailed = false;
    uint8_t muMask = 0;
    uint32_t muLastProbeMs = 0;
    bool mbProbed = false;
};
