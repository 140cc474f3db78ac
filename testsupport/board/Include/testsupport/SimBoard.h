#pragma once
// A simulated board for tests: its image made from a profile text (or mapped
// from the file another process made), installed as this process's plat back
// end on request, and the test's view of it - device state, outside inputs,
// faults and the accesses the board's log holds, as one record type.

#include "BoardImage.h"
#include "SimBackend.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// One read or write of a device as the board's log holds it. Equal records
// have the same operation, address, value and result (when and in which
// order they happened is the test's to check).
struct SimAccess_t {
    char op;             // 'R' or 'W'
    uint32_t map;        // the logic's register, a bus message's I2C address, a chip's word offset
    uint32_t value;      // the first four bytes moved, little-endian (a register's value)
    int result = 0;      // 0 or the errno the access failed with
    uint64_t timeNs = 0; // the accessing process's monotonic time
    std::vector<uint8_t> bytes = {}; // the first bytes moved
    uint32_t length = 0; // bytes the access moved
    int slot = -1;       // the device that took it, or the bus nobody answered on
    uint64_t seq = 0;    // its place in the board's log
    bool operator==(const SimAccess_t& o) const
    {
        return op == o.op && map == o.map && value == o.value && result == o.result;
    }
};
void PrintTo(const SimAccess_t& a, std::ostream* os);

class cSimBoard
{
public:
    // Makes the board at path from a profile text (replacing one there).
    // true when made; false with *error when the profile or the image is
    // refused.
    [[nodiscard]] bool Create(const std::string& path, const std::string& profile, std::string* error);
    // Makes a board from its default profile where the board's programs
    // find it under the run root, without an access log (what `simboard
    // --board <board> create --no-access-log` makes), and lets go of it: the
    // process tests of the unit's programs read no access log and spare the
    // programs its writes. False with *error when refused (a board is there
    // already, or no default profile has that name).
    [[nodiscard]] static bool CreateDefault(const std::string& board, std::string* error);
    // Maps the board another process made; true when mapped, false with
    // *error.
    [[nodiscard]] bool Attach(const std::string& path, std::string* error);
    // Makes the board this process's plat back end (on a mapping of its
    // own); the back end, owned by the plat seam, or null when the image
    // could not be mapped again.
    cSimBackend* Install();
    // The back end Install made, or null.
    cSimBackend* Backend() const { return mpBackend; }

    cBoardImage& Image() { return *mpImage; }
    // The device at node (and bus address; -1: a node of its own), or -1.
    int Slot(const std::string& node, int64_t address = -1) const;
    template <class T> T& State(int slot) { return *static_cast<T*>(mpImage->State(slot)); }
    // An outside change on the device's side, through the installed back
    // end; 0 or the model's refusal with *message.
    int Input(int slot, const std::vector<std::string>& args, std::string* message);
    // Fails the next count accesses (ops SimFault_*) of the device at `at`
    // of it (a register or address; -1 any) with err; true when the fault
    // is set, false when refused.
    [[nodiscard]] bool Fault(int slot, int64_t at, uint8_t ops, int count, int err);
    // The same for the device at node and slotAddress (-1: a device node of
    // its own); false also when there is no such device.
    [[nodiscard]] bool Fault(const std::string& node, int64_t slotAddress, int64_t at, uint8_t ops, int count,
                             int err);
    // Takes the device away from the board, or gives it back.
    void SetAbsent(int slot, bool absent) { mpImage->SetAbsent(slot, absent); }
    void SetAbsent(const std::string& node, int64_t address, bool absent);
    // The log's next sequence number: what happens from now on.
    uint64_t Mark() { return mpImage->NextSeq(); }
    // The reads and writes of the device in slot (-1: every device) since
    // the sequence number `since`, failed ones included, in order.
    std::vector<SimAccess_t> Accesses(int slot, uint64_t since = 0);
    // The reads and writes of the device at node and address; none when
    // there is no such device.
    std::vector<SimAccess_t> Accesses(const std::string& node, int64_t address, uint64_t since = 0);
    // The logic's register requests (map: the register number).
    std::vector<SimAccess_t> RegisterOps(uint64_t since = 0) { return Accesses("/dev/zynq_fpga", -1, since); }
    // Every log entry of the device at node and address, of any kind.
    std::vector<SimLogEntry_t> Entries(const std::string& node, int64_t address = -1, uint64_t since = 0);
    // The external commands the board's programs ran, in order.
    std::vector<SimCommand_t> Commands() { return mpImage->Commands(); }
    // Where the board's programs find a main board under the run root `root`.
    static std::string MainBoardPath(const std::string& root) { return root + "/run/shm/sim/main.board"; }

private:
    std::unique_ptr<cBoardImage> mpImage;
    cSimBackend* mpBackend = nullptr;
};

} // namespace testsupport
