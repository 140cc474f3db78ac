#pragma once
// The process's open I2C buses (/dev/i2c-<n>): index = bus number, value =
// descriptor or -1. Filled once by cI2cDevice::InitDeviceManager before any
// device is created; every device of a bus shares its descriptor. The table
// closes every bus when it goes (DeInitDeviceManager, or
// SingletonRegistry::ResetAll and exit, which delete the devices' owners
// first: they are made after the table).
//
// Process-wide singleton; the program's reactor or main thread only.

#include <cstdint>
#include <vector>

template <class T> class cSingleton;

class cI2cBusTable
{
public:
    // Creates the (empty) table on first use.
    static cI2cBusTable* GetInstance();
    // The table or null; never creates it.
    static cI2cBusTable* Existing();
    // Closes every bus; safe to call twice.
    static void DeleteInstance();

    ~cI2cBusTable();
    cI2cBusTable(const cI2cBusTable&) = delete;
    cI2cBusTable& operator=(const cI2cBusTable&) = delete;

    std::vector<int32_t>& Descriptors() { return mDescriptors; }

private:
    friend class cSingleton<cI2cBusTable>;
    cI2cBusTable() = default;

    std::vector<int32_t> mDescriptors;
};
