#pragma once
// A simulated main board for the bring-up tests: its image under a run root,
// made from the healthy default profile with the test's identity EEPROM, and
// the test's view of what the board's programs did (the access log).

#include "BoardImage.h"
#include "testsupport/RunRootTest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bringuptest {

// One register request of the logic as the access log holds it.
struct RegOp_t {
    char op; // 'R' or 'W'
    uint32_t map;
    uint32_t value;
    int result; // 0 or the errno
    uint64_t timeNs;
    bool operator==(const RegOp_t& o) const
    {
        return op == o.op && map == o.map && value == o.value && result == o.result;
    }
};
void PrintTo(const RegOp_t& op, std::ostream* os);

// One I2C message a chip took.
struct ChipMessage_t {
    char op; // 'R' or 'W'
    std::vector<uint8_t> bytes;
    int result;
    uint64_t seq;
    uint64_t timeNs;
};

// The default main-board profile with the EEPROM's "identity" replaced by the
// given JSON object, or removed (a blank EEPROM) when it is empty, and the
// logic's registers preset ({"48": "0x00200001"}).
std::string MainProfile(const std::string& identityJson, const std::string& registersJson = "{}");
// The profile with the "config" of the device at node and address (-1: a
// device node of its own) replaced.
std::string WithDeviceConfig(const std::string& profile, const std::string& node, int64_t address,
                             const std::string& configJson);

class cTestBoard
{
public:
    // Publishes the board at root + "/run/shm/sim/main.board". UNIT_ROOT must
    // name root meanwhile: the factory keeps the unit's key there.
    bool Create(const std::string& root, const std::string& profile, std::string* error);
    // Maps the board another process made.
    bool Attach(const std::string& root, std::string* error);
    // Makes this board the plat back end of this process.
    void Install();

    cBoardImage& Image() { return *mpImage; }
    int Slot(const std::string& node, int64_t address = -1) const;
    void SetAbsent(const std::string& node, int64_t address, bool absent);
    // Fails the next count accesses (ops SimFault_*) of the device at node
    // and slotAddress (-1: a device node of its own), at address `at` of it
    // (a register number; -1 any), with err.
    void Fault(const std::string& node, int64_t slotAddress, int64_t at, uint8_t ops, int count, int err);

    std::vector<SimLogEntry_t> Entries(const std::string& node, int64_t address = -1, uint64_t since = 0);
    std::vector<RegOp_t> RegisterOps(uint64_t since = 0);
    std::vector<ChipMessage_t> ChipMessages(const std::string& node, int64_t address, uint64_t since = 0);
    std::vector<SimCommand_t> Commands();

private:
    std::unique_ptr<cBoardImage> mpImage;
};

// A fresh run root with a simulated main board in it for each test.
class cBoardTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override;
    // Gives this process's plat calls back to the back end of its choice.
    void TearDown() override;
    // The board's profile; a blank EEPROM by default.
    virtual std::string Profile() { return MainProfile(""); }
    // Makes the board the plat back end of this process too.
    void Install();

    cTestBoard mBoard;

private:
    bool mbInstalled = false;
};

} // namespace bringuptest
