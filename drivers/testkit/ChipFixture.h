#pragma once
// A simulated main board with its I2C buses open, for the tests of the chip
// drivers: the chips' own state (as their models keep it), their accesses in
// the board's log, faults and outside inputs per chip. Profiles are the
// healthy default board plus the devices and GPIO inputs a test adds.

#include "AmpClientInterface.h"
#include "ClockSourceRequest.h"
#include "DacInterface.h"
#include "DriverFixture.h"
#include "HdmiHandler.h"
#include "I2cBusXps.h"
#include "I2cDevice.h"
#include "JsonParseSysStatus.h"
#include "OptAnalogAdc.h"
#include "OptAnalogDac.h"
#include "OptSfp.h"
#include "OptionCard.h"
#include "Si5340.h"
#include "SimProfile.h"
#include "SysAudioClock.h"
#include "testsupport/BoardProfile.h"

#include <map>
#include <string>
#include <vector>

class cChipFixture : public cDriverFixture
{
protected:
    void SetUp() override
    {
        cDriverFixture::SetUp();
        if (!HasFatalFailure())
            OpenBuses();
    }

    void OpenBuses() { ASSERT_EQ(cI2cDevice::InitDeviceManager(cI2cDevice::kBusCount), 0); }

    // The default board with extra devices (a JSON array text) and extra
    // outside GPIO levels ({"875": 1, ...}); an option card type sets the
    // three identity lines (874 + 1..3) to it.
    static std::string Board(const std::string& extraDevices, int cardType = -1,
                             const std::map<int, int>& gpioInputs = {})
    {
        std::map<int, int> levels = gpioInputs;
        if (cardType >= 0)
            for (int bit = 0; bit < 3; ++bit)
                levels[875 + bit] = (cardType >> bit) & 1;
        return testsupport::WithDevices(testsupport::WithGpioInputs(cSimProfile::DefaultText("main"), levels),
                                        extraDevices);
    }

    // The kit's board from a profile text, on a fresh driver state and with
    // the buses open.
    void UseBoard(const std::string& json)
    {
        UseProfile(json);
        OpenBuses();
    }

    // The kit's slot, expected to be there: a test's chip missing from its
    // board is a fault of the test.
    int Slot(const char* node, int64_t address = -1)
    {
        const int slot = mBoard.Slot(node, address);
        EXPECT_GE(slot, 0) << node << " " << address;
        return slot;
    }

    // The chip's messages since the last Mark.
    std::vector<SimAccess_t> ChipLog(int slot) { return slot < 0 ? std::vector<SimAccess_t>{} : mBoard.Accesses(slot, muMark); }
    // The register writes (first byte = register) the chip took.
    std::vector<std::vector<uint8_t>> ChipWrites(int slot)
    {
        std::vector<std::vector<uint8_t>> out;
        for (const SimAccess_t& a : ChipLog(slot))
            if (a.op == 'W' && a.result == 0 && a.bytes.size() >= 2)
                out.push_back(a.bytes);
        return out;
    }
    // How many writes the chip took to register reg (as the message's first byte).
    int WritesTo(int slot, uint8_t reg)
    {
        int n = 0;
        for (const auto& w : ChipWrites(slot))
            n += w[0] == reg ? 1 : 0;
        return n;
    }
};
