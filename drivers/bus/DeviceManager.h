#pragma once
// The programs' start-up and exit calls for the main board's I2C buses.
// Results: 0 on success, non-zero on failure.

// Opens buses 0-5 (cI2cDevice::InitDeviceManager(6)). 0 when every bus
// opened; non-zero otherwise (the caller logs it; the start-up program exits).
[[nodiscard]] int DeviceManagerInit();
// Closes every bus.
void DeviceManagerDeInit();
