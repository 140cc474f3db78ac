/*
 * Builds simulated boards for tests and turns their access log into lists a test can compare.
 * Profile text starts from the default "main" JSON, is edited as needed and goes to Create, which
 * makes the board image beneath a run root; Attach opens an image already there. Faults, absence
 * and log queries go through that image. Install gives the platform layer a backend with its own
 * attachment to the same path, so Create or Attach must have succeeded first. The fixture creates
 * the board in SetUp and removes an installed backend in TearDown.
 */
#include "TestBoard.h"

#include "Plat.h"
#include "PlatBackend.h"
#include "SimBackend.h"
#include "SimJson.h"
#include "SimProfile.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstring>
#include <ostream>

namespace bringuptest {

namespace {

std::string BoardPath(const std::string& root) { return root + "/run/shm/sim/main.board"; }

std::string Text(const rapidjson::Document& doc)
{
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    doc.Accept(w);
    return sb.GetString();
}

} // namespace

// GoogleTest finds this overload by its name and uses it in failure messages. A write of
// 0xdeadbeef to register 20 prints as "W 0x14 0xdeadbeef".
void PrintTo(const RegOp_t& op, std::ostream* os)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%c 0x%x 0x%08x%s", op.op, op.map, op.value, op.result != 0 ? " failed" : "");
    *os << buf;
}

std::string MainProfile(const std::string& identityJson, const std::string& registersJson)
{
    rapidjson::Document doc;
    doc.Parse(cSimProfile::DefaultText("main"));
    auto& alloc = doc.GetAllocator();
    for (auto& device : doc["devices"].GetArray()) {
        const std::string model = device["model"].GetString();
        if (model == "m24512") {
            rapidjson::Value& config = device["config"];
            // Removed in either case: an empty identityJson leaves the config without the member,
            // and AddMember would not replace an existing one.
            config.RemoveMember("identity");
            if (!identityJson.empty()) {
                // Parsed with the allocator of doc, so that the values live as long as the
                // document they are added to.
                rapidjson::Document identity(&alloc);
                identity.Parse(identityJson.c_str());
                config.AddMember("identity", rapidjson::Value(identity, alloc), alloc);
            }
        } else if (model == "zynq-main") {
            rapidjson::Document regs(&alloc);
            regs.Parse(registersJson.c_str());
            device["config"].AddMember("registers", rapidjson::Value(regs, alloc), alloc);
        }
    }
    return Text(doc);
}

// Replaces the whole config of each device that matches both node and address. Without a match the
// profile keeps its content.
std::string WithDeviceConfig(const std::string& profile, const std::string& node, int64_t address,
                             const std::string& configJson)
{
    rapidjson::Document doc;
    doc.Parse(profile.c_str());
    auto& alloc = doc.GetAllocator();
    for (auto& device : doc["devices"].GetArray()) {
        // A device without an address keeps -1, so a caller passes -1 to select it.
        int64_t at = -1;
        if (device.HasMember("address") && !SimJsonInt(device["address"], &at))
            continue;
        if (node != device["node"].GetString() || at != address)
            continue;
        rapidjson::Document config(&alloc);
        config.Parse(configJson.c_str());
        device.RemoveMember("config");
        device.AddMember("config", rapidjson::Value(config, alloc), alloc);
    }
    return Text(doc);
}

bool cTestBoard::Create(const std::string& root, const std::string& profileText, std::string* error)
{
    cSimProfile profile;
    if (!profile.Parse(profileText, error))
        return false;
    mpImage = cBoardImage::Create(BoardPath(root), profile, true, error);
    return mpImage != nullptr;
}

bool cTestBoard::Attach(const std::string& root, std::string* error)
{
    mpImage = cBoardImage::Attach(BoardPath(root), error);
    return mpImage != nullptr;
}

void cTestBoard::Install()
{
    std::string error;
    // The backend attaches by path instead of sharing mpImage, so each side has its own attachment
    // to the one board.
    plat::InstallBackend(std::make_unique<cSimBackend>(cBoardImage::Attach(mpImage->Path(), &error)));
}

int cTestBoard::Slot(const std::string& node, int64_t address) const
{
    return mpImage->FindSlot(node.c_str(), address);
}

void cTestBoard::SetAbsent(const std::string& node, int64_t address, bool absent)
{
    mpImage->SetAbsent(Slot(node, address), absent);
}

void cTestBoard::Fault(const std::string& node, int64_t slotAddress, int64_t at, uint8_t ops, int count, int err)
{
    mpImage->AddFault(Slot(node, slotAddress), at, ops, count, err);
}

std::vector<SimLogEntry_t> cTestBoard::Entries(const std::string& node, int64_t address, uint64_t since)
{
    std::vector<SimLogEntry_t> out;
    const int slot = Slot(node, address);
    for (const SimLogEntry_t& e : mpImage->LogSince(since)) {
        // An unknown device yields an empty list. Without the sign check, -1 would turn into slot
        // 65535 in the comparison.
        if (slot >= 0 && e.slot == uint16_t(slot))
            out.push_back(e);
    }
    return out;
}

std::vector<RegOp_t> cTestBoard::RegisterOps(uint64_t since)
{
    std::vector<RegOp_t> out;
    for (const SimLogEntry_t& e : Entries("/dev/zynq_fpga", -1, since)) {
        // Other kinds of log entry are skipped, so the list holds register reads and writes alone.
        if (e.op != SimOp_Read && e.op != SimOp_Write)
            continue;
        uint32_t value = 0;
        // The register value is the first four logged data bytes, in the byte order of the host.
        std::memcpy(&value, e.data, sizeof value);
        out.push_back(RegOp_t{e.op == SimOp_Read ? 'R' : 'W', e.address, value, e.result, e.timeNs});
    }
    return out;
}

std::vector<ChipMessage_t> cTestBoard::ChipMessages(const std::string& node, int64_t address, uint64_t since)
{
    std::vector<ChipMessage_t> out;
    for (const SimLogEntry_t& e : Entries(node, address, since)) {
        if (e.op != SimOp_Read && e.op != SimOp_Write)
            continue;
        out.push_back(ChipMessage_t{e.op == SimOp_Read ? 'R' : 'W', std::vector<uint8_t>(e.data, e.data + e.dataLen),
                                    e.result, e.seq, e.timeNs});
    }
    return out;
}

std::vector<SimCommand_t> cTestBoard::Commands() { return mpImage->Commands(); }

void cBoardTest::SetUp()
{
    // The base class comes first because the board is created beneath its run root.
    cRunRootTest::SetUp();
    std::string error;
    ASSERT_TRUE(mBoard.Create(mRunRoot.Path(), Profile(), &error)) << error;
}

void cBoardTest::TearDown()
{
    // Only a test that called Install has a backend to remove; leaving it would carry this board
    // over into the next test.
    if (mbInstalled)
        plat::InstallBackend(nullptr);
    mbInstalled = false;
}

void cBoardTest::Install()
{
    mBoard.Install();
    mbInstalled = true;
}

} // namespace bringuptest
