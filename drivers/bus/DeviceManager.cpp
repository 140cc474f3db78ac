/*
 * Opens and closes the board's I2C buses through cI2cDevice's shared table.
 */
#include "DeviceManager.h"

#include "I2cDevice.h"

int DeviceManagerInit() { return cI2cDevice::InitDeviceManager(cI2cDevice::kBusCount); }

void DeviceManagerDeInit() { cI2cDevice::DeInitDeviceManager(); }
