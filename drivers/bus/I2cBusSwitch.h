#pragma once
// A bus switch that connects downstream channels of an I2C bus (the SFP
// cages' switches). Results: 0 on success, 1 on failure.

#include <cstdint>

class cI2cBusSwitch
{
public:
    virtual ~cI2cBusSwitch() = default;
    [[nodiscard]] virtual int EnableChannel(uint32_t channel) = 0;
    [[nodiscard]] virtual int DisableChannel(uint32_t channel) = 0;
    [[nodiscard]] virtual int DisableAll() = 0;
};
