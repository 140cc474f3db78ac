#pragma once
// The unit's long-running programs, a row each: how the boards' start-up
// starts it (tools/run-unit.sh, README.md's "What runs"), its heartbeat key
// and the endpoints it connects to and binds (docs/ARCHITECTURE.md,
// "Endpoints"). The process tests that run the programs take their rows
// from here, choosing which programs and adding columns of their own
// beside a row; tools/unit/tests/ProgramTableProcessTest.cpp holds every
// row to run-unit.sh's start lines and to what the real program connects
// to, binds and beats with.
//
// Not in it: the streaming publishers (their process tests give them a
// media server), Bootprom (once, before the others) and Regpoke (on
// demand).

#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// Where a program connects or binds: a local endpoint's name in the
// message folder, or a TCP address and port.
struct Where
{
    std::string ipc;
    std::string address;
    unsigned port = 0;

    bool Empty() const { return ipc.empty() && address.empty(); }
    // Only once the run root is in place (the message folder is under it).
    std::string Endpoint() const;
    bool operator==(const Where& o) const { return ipc == o.ipc && address == o.address && port == o.port; }
    bool operator!=(const Where& o) const { return !(*this == o); }
};

Where Ipc(std::string name);
Where Tcp(std::string address, unsigned port);

// The interface a back end is given here in place of its board's (eth0,
// eth1 on the unit): the sandbox has none of that name, and a back end then
// takes its board's link-local address, as on the unit it takes the
// interface's.
constexpr const char* kNoInterface = "unitnone0";

struct UnitProgram
{
    const char* name;  // its file and build target: "Rackd"
    const char* board; // the board it runs on: "main" or "card"
    // A front panel: a Qt program (offscreen here) that reads no simulated
    // board; a back end reads its board's.
    bool panel;
    // Its arguments as the start-up gives them, but the interface.
    std::vector<std::string> args;
    // Its interface on the unit (given last, "-i eth0"), or null.
    const char* boardInterface;
    const char* beat; // its heartbeat key
    // Every endpoint it connects to but the log sink's and the heartbeat
    // monitor's pull (every program's, where a test's fakes stand), and
    // every endpoint it binds.
    std::vector<Where> connects;
    std::vector<Where> binds;

    // The card's programs reach the heartbeat monitor over TCP, on the main
    // board's address.
    bool MonitorOverTcp() const;
    // The heartbeat monitor's publisher where it would connect to it: a
    // fake monitor that publishes stands there.
    Where MonitorPublisher() const;
    // Its command line: its file among `files` (paths, the test's
    // UNIT_PROGRAM_FILES), its arguments, and kNoInterface as its interface.
    std::vector<std::string> Argv(const std::vector<std::string>& files) const;
    // What its environment adds here: its simulated board, or the front
    // panels' offscreen Qt.
    std::vector<std::string> Env() const;
};

// GoogleTest shows a row by its program's name.
void PrintTo(const UnitProgram& program, std::ostream* out);

const std::vector<UnitProgram>& UnitPrograms();
// The row of the program; throws std::logic_error for a name not in the
// table.
const UnitProgram& UnitProgramNamed(const std::string& name);

} // namespace testsupport
