#pragma once
// Test bench of the SFP stack: a simulated main board with SFP modules in
// chosen cages, the fake clock, the SFP manager stepped as the hardware
// manager's timers step it (writes every 100 ms, the read cycle every
// second), and a state sink that collects what the manager publishes.

#include "DriverFixture.h"
#include "FpgaMisc.h"
#include "I2cBusXps.h"
#include "I2cDevice.h"
#include "OptionCard.h"
#include "RecordingStateSink.h"
#include "SimProfile.h"
#include "SimSfpModule.h"
#include "SfpManager.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SfpModuleSpec_t {
    int cage;         // 1..4
    const char* kind; // "plain", "st2110", "st2022"
    const char* extra = nullptr; // more config members, e.g. "\"vendorPn\": \"X\""
};

using SfpMessage_t = std::pair<std::string, std::string>; // topic, JSON

// Where a cage's module sits on the simulated buses (the channel its detect
// value selects once settled).
inline const char* SfpCageSegment(int cage)
{
    static const char* const segments[4] = {"/dev/i2c-1/0x77/1", "/dev/i2c-0/0x77/1", "/dev/i2c-0/0x77/3",
                                            "/dev/i2c-1/0x77/2"};
    return segments[cage - 1];
}

// Identity lines 875..877 read 1, 0, 0: the SFP option card.
inline void SetCardIdentity(rapidjson::Value& inputs, rapidjson::Document::AllocatorType& a)
{
    static const char* const lines[3] = {"875", "876", "877"};
    for (int i = 0; i < 3; ++i) {
        inputs.RemoveMember(lines[i]);
        inputs.AddMember(rapidjson::StringRef(lines[i]), i == 0 ? 1 : 0, a);
    }
}

// The healthy main board with these modules (and the SFP option card when
// sfpCard): the default profile's own module is replaced.
inline std::string SfpBoardProfile(const std::vector<SfpModuleSpec_t>& modules, bool sfpCard)
{
    rapidjson::Document doc;
    doc.Parse(cSimProfile::DefaultText("main"));
    auto& a = doc.GetAllocator();
    rapidjson::Value& devices = doc["devices"];
    for (rapidjson::SizeType i = devices.Size(); i-- > 0;) {
        const std::string node = devices[i]["node"].GetString();
        if (node.rfind("/dev/i2c-1/0x77/", 0) == 0)
            devices.Erase(devices.Begin() + i);
        else if (node == "/sys/class/gpio" && sfpCard)
            SetCardIdentity(devices[i]["config"]["inputs"], a);
    }
    std::string extra;
    if (sfpCard)
        extra += R"({"node": "/dev/i2c-0", "address": "0x77", "model": "pca9546a"},)";
    for (const SfpModuleSpec_t& m : modules) {
        extra += std::string(R"({"node": ")") + SfpCageSegment(m.cage) +
                 R"(", "address": "0x50", "model": "sfp", "config": {"kind": ")" + m.kind + "\"" +
                 (m.extra != nullptr ? std::string(", ") + m.extra : "") + "}},";
        extra += std::string(R"({"node": ")") + SfpCageSegment(m.cage) + R"(", "address": "0x51", "model": "sfp-diag"},)";
    }
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    doc.Accept(w);
    std::string text = sb.GetString();
    const size_t at = text.find("\"devices\":[") + 11;
    return text.insert(at, extra);
}

class cSfpBench : public cDriverFixture
{
protected:
    // Builds the board and the manager, and installs the sink.
    void Start(const std::vector<SfpModuleSpec_t>& modules, bool sfpCard = false)
    {
        UseProfile(SfpBoardProfile(modules, sfpCard));
        ASSERT_EQ(cI2cDevice::InitDeviceManager(cI2cDevice::kBusCount), 0);
        cStateSink::Install(&mSink);
        mpManager = cSfpManager::GetInstance();
        ASSERT_NE(mpManager, nullptr);
    }

    // The hardware manager's timers: writes every 100 ms, the read cycle
    // every second.
    void RunMs(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 100) {
            mClock.Advance(100000000ull);
            mpManager->SfpmProcessWrites();
            if (++muTicks % 10 == 0)
                mpManager->Update();
        }
    }
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs)
    {
        for (uint32_t t = 0; t < maxMs; t += 100) {
            if (done())
                return true;
            RunMs(100);
        }
        return done();
    }
    // Everything published since the last call, in order.
    std::vector<SfpMessage_t> Published() { return mSink.Take(); }
    static std::vector<std::string> Of(const std::vector<SfpMessage_t>& all, const char* topic)
    {
        std::vector<std::string> out;
        for (const SfpMessage_t& m : all)
            if (m.first == topic)
                out.push_back(m.second);
        return out;
    }

    SimSfpModuleState_t& Module(int cage)
    {
        const int slot = mpSim->Image().FindSlot(SfpCageSegment(cage), 0x50);
        return *static_cast<SimSfpModuleState_t*>(mpSim->Image().State(slot));
    }
    void ModuleInput(int cage, const std::vector<std::string>& args)
    {
        const int slot = mpSim->Image().FindSlot(SfpCageSegment(cage), 0x50);
        std::string message;
        ASSERT_EQ(mpSim->SetInput(slot, args, &message), 0) << message;
    }
    // Byte reg (0x80..0xFF) of a page the module holds.
    uint8_t PageByte(int cage, uint8_t page, uint8_t reg)
    {
        SimSfpModuleState_t& s = Module(cage);
        const int index = cSimSfpModule::PageIndex(s, page);
        return index < 0 ? 0 : s.pages[index][reg - 0x80];
    }

    cRecordingStateSink mSink;
    cSfpManager* mpManager = nullptr;
    uint64_t muTicks = 0;
};
