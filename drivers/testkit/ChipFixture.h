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

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// One message of a chip as the board's log shows it.
struct ChipAccess_t {
    char op; // 'R' or 'W'
    std::vector<uint8_t> bytes;
    int result;
};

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
        rapidjson::Document doc;
        doc.Parse(cSimProfile::DefaultText("main"));
        auto& alloc = doc.GetAllocator();
        rapidjson::Value& devices = doc["devices"];
        for (rapidjson::Value& d : devices.GetArray()) {
            if (std::strcmp(d["model"].GetString(), "gpio-sysfs") != 0)
                continue;
            rapidjson::Value& inputs = d["config"]["inputs"];
            std::map<int, int> levels = gpioInputs;
            if (cardType >= 0)
                for (int bit = 0; bit < 3; ++bit)
                    levels[875 + bit] = (cardType >> bit) & 1;
            for (const auto& [line, level] : levels) {
                const std::string name = std::to_string(line);
                inputs.RemoveMember(name.c_str());
                inputs.AddMember(rapidjson::Value(name.c_str(), alloc), rapidjson::Value(level), alloc);
            }
        }
        if (!extraDevices.empty()) {
            rapidjson::Document extra(&alloc);
            extra.Parse(extraDevices.c_str());
            for (rapidjson::Value& d : extra.GetArray())
                devices.PushBack(rapidjson::Value(d, alloc), alloc);
        }
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        doc.Accept(w);
        return sb.GetString();
    }

    void UseBoard(const std::string& json)
    {
        UseProfile(json);
        OpenBuses();
    }

    int Slot(const char* node, int64_t address = -1)
    {
        const int slot = mpSim->Image().FindSlot(node, address);
        EXPECT_GE(slot, 0) << node << " " << address;
        return slot;
    }
    template <class T> T& State(int slot) { return *static_cast<T*>(mpSim->Image().State(slot)); }

    void ChipInput(int slot, const std::vector<std::string>& args)
    {
        std::string message;
        ASSERT_EQ(mpSim->SetInput(slot, args, &message), 0) << message;
    }
    // Fails the next count accesses of the chip at register (-1: any).
    void ChipFault(int slot, int64_t reg, uint8_t ops, int count = 1, int err = 5)
    {
        ASSERT_GE(mpSim->Image().AddFault(slot, reg, ops, count, err), 0);
    }

    // The chip's messages since the last Mark.
    std::vector<ChipAccess_t> ChipLog(int slot)
    {
        std::vector<ChipAccess_t> out;
        for (const SimLogEntry_t& e : mpSim->Image().LogSince(muMark)) {
            if (e.slot != slot || (e.op != SimOp_Read && e.op != SimOp_Write))
                continue;
            out.push_back({e.op == SimOp_Read ? 'R' : 'W', std::vector<uint8_t>(e.data, e.data + e.dataLen),
                           e.result});
        }
        return out;
    }
    // The register writes (first byte = register) the chip took.
    std::vector<std::vector<uint8_t>> ChipWrites(int slot)
    {
        std::vector<std::vector<uint8_t>> out;
        for (const ChipAccess_t& a : ChipLog(slot))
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
