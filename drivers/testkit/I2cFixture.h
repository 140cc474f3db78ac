#pragma once
// The driver fixture with the I2C buses opened on request, the I2C messages
// of the access log and what the loggers print; the chips' state, inputs and
// faults are the board kit's.

#include "DriverFixture.h"

#include "I2cDevice.h"
#include "OvrelEepromConfig.h"
#include "PromM24512xx.h"
#include "testsupport/CaptureStd.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class cI2cFixture : public cDriverFixture
{
protected:
    // Deletes the identity EEPROM's instances only: the next ones read the
    // chip afresh on the same board and buses, as a new process would.
    static void DeleteIdentity()
    {
        OvrelEepromConfig::DeleteInstance();
        cPromM24512xx::DeleteInstance();
    }
    void OpenBuses(int count = 6) { ASSERT_EQ(cI2cDevice::InitDeviceManager(count), 0); }

    // The I2C messages of the access log since the last Mark (map: the 7-bit
    // I2C address; slot: the chip that took it, or the bus nobody answered
    // on).
    std::vector<SimAccess_t> I2cLog()
    {
        std::vector<SimAccess_t> out;
        for (const SimAccess_t& m : mBoard.Accesses(-1, muMark))
            if (m.slot >= 0 && std::strncmp(mBoard.Image().Slot(m.slot).node, "/dev/i2c-", 9) == 0)
                out.push_back(m);
        return out;
    }
    // Messages of the log addressed to address (taken or refused).
    std::vector<SimAccess_t> MessagesTo(uint32_t address)
    {
        std::vector<SimAccess_t> out;
        for (const SimAccess_t& m : I2cLog())
            if (m.map == address)
                out.push_back(m);
        return out;
    }

    // What the loggers print on the console while f runs (Critical lines
    // always; the rest with the console attached).
    static std::string Console(const std::function<void()>& f)
    {
        const testsupport::CapturedOutput captured = testsupport::CaptureStdStreams(f);
        return captured.err + captured.out;
    }
};
