/*
 * Runs one simboard command line and returns its exit status: 0 when done, 1 for a failure
 * explained on the error stream, 2 for a refused command line. Run strips the board name, then
 * handles create and profile, which need no existing board. Other commands attach to the board's
 * image, and a backend over it is installed as the process's plat backend while they run. Register
 * access goes through plat calls and input changes through SetInput, while the log, fault and
 * absence commands work on the image directly. The panel commands (monitor, encoder, knob,
 * headphone, gpi) translate everyday names into SetInput arguments.
 */
#include "SimBoardTool.h"

#include "BoardImage.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "SimBackend.h"
#include "SimJson.h"
#include "SimFpgaMain.h"
#include "SimGpioSysfs.h"
#include "SimProfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <ostream>

namespace {

// The argument of the logic's register ioctl, so its layout must stay as the device expects it.
// map is the register number; value goes in on a write and comes back on a read. Register sets
// mask to all ones.
struct Record_t {
    int32_t map;
    uint32_t value;
    uint32_t mask;
};

// An operation without a name here prints as "?", so the log still shows the entry.
const char* OpName(uint8_t op)
{
    switch (op) {
    case SimOp_Open: return "open";
    case SimOp_Close: return "close";
    case SimOp_Read: return "R";
    case SimOp_Write: return "W";
    case SimOp_Ioctl: return "ioctl";
    case SimOp_Command: return "cmd";
    case SimOp_Input: return "input";
    default: return "?";
    }
}

// The main board's logic, which "fpga" names on the command line.
constexpr const char* kLogicNode = "/dev/zynq_fpga";

// Names other than "fpga" pass through unchanged, so full device paths work wherever a node is
// asked for.
std::string Node(const std::string& name) { return name == "fpga" ? kLogicNode : name; }

// The front encoders by the names the panel gives them, in the logic's order.
const char* const kEncoderNames[4] = {"right-top", "right-bottom", "left-top", "left-bottom"};

// Encoder number of a name or of "0".."3"; -1 for anything else.
int EncoderIndex(const std::string& name)
{
    // The position in kEncoderNames is the number the logic knows, so "left-top" and "2" both give
    // 2. The match is exact: "02" gives -1.
    for (int i = 0; i < 4; ++i)
        if (name == kEncoderNames[i] || name == std::to_string(i))
            return i;
    return -1;
}

// The headphone jack's detect line: port 0 pin 6 of the expander at 0x21 on
// bus 1 (high while plugged); its changes raise a GPIO interrupt in the logic.
constexpr const char* kJackExpander = "/dev/i2c-1";
constexpr int64_t kJackExpanderAddress = 0x21;

// The bytes of a log entry's data to show: never more than the entry holds.
size_t DataLength(const SimLogEntry_t& e)
{
    // dataLen is capped at the size of the array, so printing an entry cannot read past its end.
    return std::min<size_t>(e.dataLen, sizeof e.data);
}

// "--ops" letters: r read, w write, o open, at least one, no other letter.
bool ParseOps(const std::string& letters, uint8_t* ops)
{
    *ops = 0;
    // Letters combine and may repeat: "rw" gives the read and write bits. After a refused letter
    // *ops holds the bits gathered so far, so callers must not use it when the result is false.
    for (char c : letters) {
        const uint8_t op = c == 'r' ? SimFault_Read : c == 'w' ? SimFault_Write : c == 'o' ? SimFault_Open : 0;
        if (op == 0)
            return false;
        *ops |= op;
    }
    // An empty string sets no bit and is refused here.
    return *ops != 0;
}

} // namespace

// The streams are used for as long as the tool runs commands, so they must outlive it.
cSimBoardTool::cSimBoardTool(std::ostream& out, std::ostream& err) : mOut(out), mErr(err) {}

// Prints to the error stream, which keeps standard output free for results, and returns the exit
// status so that callers can write "return Usage()".
int cSimBoardTool::Usage()
{
    mErr << "usage: simboard [--board NAME] COMMAND ...\n"
            "  create [--profile FILE] [--replace] [--no-access-log]\n"
            "                                        build the board (default: the healthy profile),\n"
            "                                        without writing its access log if asked\n"
            "  profile                               print the board's default profile\n"
            "  show                                  devices, their state and inputs\n"
            "  read NODE REG                         read a logic register (NODE: fpga)\n"
            "  write NODE REG VALUE                  write a logic register\n"
            "  set NODE[@ADDR] INPUT ARGS...         change an input (see show)\n"
            "  log [--since SEQ]                     print the access log\n"
            "  access-log [on|off]                   whether accesses are logged (shows it without an argument)\n"
            "  seq                                   the next access-log sequence number\n"
            "  fault NODE[@ADDR] [--at A] [--count N] [--errno E] [--ops rwo]\n"
            "  clear-faults\n"
            "  absent NODE[@ADDR] 0|1\n"
            "  commands                              external commands the board's programs ran\n"
            "  monitor plug [SENSE_MS] | unplug | edid FILE\n"
            "                                        the HDMI monitor: hot plug (monitor sense after\n"
            "                                        SENSE_MS), unplug, its EDID from a binary file\n"
            "  encoder NAME turn STEPS|press|release|click\n"
            "                                        a front encoder (right-top, right-bottom, left-top,\n"
            "                                        left-bottom or 0-3): detents (negative: anticlockwise),\n"
            "                                        its push switch\n"
            "  knob volume|balance LEVEL             turn the volume (left-top) or balance (right-top)\n"
            "                                        knob until the logic reads LEVEL (0-1023)\n"
            "  headphone plug|unplug                 the headphone jack\n"
            "  gpi N 1|0                             close or open GPI contact N (1-4)\n";
    return 2;
}

int cSimBoardTool::Run(const std::vector<std::string>& argsIn)
{
    std::vector<std::string> args = argsIn;
    // --board counts only as the first argument: "--board main show" leaves "show". Without a name
    // after it, it stays in args and is taken for the command. msBoard keeps the name for later
    // runs of the same object.
    if (args.size() >= 2 && args[0] == "--board") {
        msBoard = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // Checked before anything else because the name goes into the path of the board's image.
    if (!cBoardImage::ValidBoardName(msBoard)) {
        mErr << "simboard: invalid board name \"" << msBoard << "\" (1 to 15 characters, no '/' or \"..\")\n";
        return 2;
    }
    if (args.empty())
        return Usage();
    const std::string cmd = args[0];
    args.erase(args.begin());
    if (cmd == "create")
        return Create(args);
    if (cmd == "profile") {
        // Answered before attaching, as a default profile can be printed for a board that was
        // never created. Null means the board has none.
        const char* text = cSimProfile::DefaultText(msBoard);
        if (text == nullptr) {
            mErr << "simboard: no default profile for " << msBoard << "\n";
            return 1;
        }
        mOut << text << "\n";
        return 0;
    }
    std::string error;
    // From here on the board must exist; even an unknown command is reported as such only after a
    // successful attach.
    std::unique_ptr<cBoardImage> image = cBoardImage::Attach(cBoardImage::DefaultPath(msBoard), &error);
    if (!image) {
        mErr << "simboard: " << error << " (run simboard create first)\n";
        return 1;
    }
    // The tool talks to the board through the same seam as the board's programs.
    auto owned = std::make_unique<cSimBackend>(std::move(image));
    // The reference outlives the move below, since only the ownership changes hands and the object
    // stays where it is until the previous backend is put back.
    cSimBackend& sim = *owned;
    // The backend that was installed before is kept, so a test running the tool inside its own
    // process gets its own one back.
    std::unique_ptr<cPlatBackend> previous = plat::InstallBackend(std::move(owned));
    int rc;
    if (cmd == "show")
        rc = Show(sim);
    else if (cmd == "read")
        rc = Register(sim, args, false);
    else if (cmd == "write")
        rc = Register(sim, args, true);
    else if (cmd == "set")
        rc = Set(sim, args);
    else if (cmd == "log")
        rc = Log(sim, args);
    else if (cmd == "access-log")
        rc = AccessLog(sim, args);
    else if (cmd == "seq") {
        // Taken before an action, this number can be given to "log --since" afterwards to leave
        // out what came earlier.
        mOut << sim.Image().NextSeq() << "\n";
        rc = 0;
    } else if (cmd == "fault")
        rc = Fault(sim, args);
    else if (cmd == "clear-faults") {
        sim.Image().ClearFaults();
        rc = 0;
    } else if (cmd == "absent")
        rc = Absent(sim, args);
    else if (cmd == "commands")
        rc = Commands(sim);
    else if (cmd == "monitor")
        rc = Monitor(sim, args);
    else if (cmd == "encoder")
        rc = Encoder(sim, args);
    else if (cmd == "knob")
        rc = Knob(sim, args);
    else if (cmd == "headphone")
        rc = Headphone(sim, args);
    else if (cmd == "gpi")
        rc = Gpi(sim, args);
    else
        rc = Usage();
    // Puts the earlier backend back and destroys this command's one, together with its image. sim
    // must not be used after this line.
    plat::InstallBackend(std::move(previous));
    return rc;
}

int cSimBoardTool::Create(const std::vector<std::string>& args)
{
    std::string profilePath;
    bool replace = false;
    bool accessLog = true;
    for (size_t i = 0; i < args.size(); ++i) {
        // --profile as the last argument has no value, matches no branch and ends in the usage
        // text.
        if (args[i] == "--profile" && i + 1 < args.size())
            profilePath = args[++i];
        else if (args[i] == "--replace")
            replace = true;
        else if (args[i] == "--no-access-log")
            accessLog = false;
        else
            return Usage();
    }
    cSimProfile profile;
    std::string error;
    // Default reports failure without a text and LoadFile fills error. The message below tells the
    // two apart by whether error is empty.
    bool ok = profilePath.empty() ? cSimProfile::Default(msBoard, &profile) : profile.LoadFile(profilePath, &error);
    if (!ok) {
        mErr << "simboard: " << (error.empty() ? "no default profile for " + msBoard : error) << "\n";
        return 1;
    }
    // The image is stored under msBoard's path, so a profile of another board would put the wrong
    // devices behind this name.
    if (profile.Board() != msBoard) {
        mErr << "simboard: the profile describes board \"" << profile.Board() << "\", not \"" << msBoard << "\"\n";
        return 1;
    }
    std::unique_ptr<cBoardImage> image =
        cBoardImage::Create(cBoardImage::DefaultPath(msBoard), profile, replace, &error);
    if (!image) {
        mErr << "simboard: " << error << "\n";
        return 1;
    }
    // Before any program of the board starts: the creating run starts them.
    if (!accessLog)
        image->SetAccessLog(false);
    // The path is the command's only standard output, so a script can take it as it is.
    mOut << image->Path() << "\n";
    return 0;
}

// Turns NODE or NODE@ADDR into a slot: "/dev/i2c-1@33" looks for address 33 on that bus, while
// "fpga" becomes the logic's node with address -1, meaning none was given.
int cSimBoardTool::SlotOf(cSimBackend& sim, const std::string& name)
{
    std::string node = name;
    int64_t address = -1;
    size_t at = name.find('@');
    if (at != std::string::npos) {
        node = name.substr(0, at);
        // An unreadable address gives the same -1 as an unknown device, so callers report both as
        // "no device".
        if (!SimParseInt(name.substr(at + 1), &address))
            return -1;
    }
    return sim.Image().FindSlot(Node(node).c_str(), address);
}

int cSimBoardTool::Show(cSimBackend& sim)
{
    cBoardImage& img = sim.Image();
    mOut << "board " << img.Board() << " (" << img.Path() << ")\n";
    for (int s = 0; s < img.SlotCount(); ++s) {
        const SimSlot_t& slot = img.Slot(s);
        char head[160];
        // Slots without a bus address (negative) print the node alone. The strings made for the
        // address live until snprintf returns, which is what makes passing their c_str() valid.
        std::snprintf(head, sizeof head, "[%d] %s%s%s model %s%s\n", s, slot.node,
                      slot.address >= 0 ? "@" : "",
                      slot.address >= 0 ? (std::string("0x") + [&] {
                          char b[16];
                          std::snprintf(b, sizeof b, "%02x", unsigned(slot.address));
                          return std::string(b);
                      }()).c_str() : "",
                      slot.model, img.IsAbsent(s) ? " (absent)" : "");
        mOut << head << sim.Describe(s);
    }
    return 0;
}

// Reads or writes one register the way a board program does, by opening the node and issuing an
// ioctl. It reaches the simulated logic through the backend that Run has installed, so it needs no
// backend argument.
int cSimBoardTool::Register(cSimBackend&, const std::vector<std::string>& args, bool write)
{
    int64_t map = 0, value = 0;
    // The ranges are checked on 64-bit values, before they are narrowed for the record: the
    // register must fit a signed 32-bit number and the value an unsigned one.
    if (args.size() != (write ? 3u : 2u) || !SimParseInt(args[1], &map) || map < 0 || map > 0x7FFFFFFF ||
        (write && (!SimParseInt(args[2], &value) || value < 0 || value > 0xFFFFFFFFll)))
        return Usage();
    int fd = plat::Open(Node(args[0]), O_RDWR);
    if (fd < 0) {
        mErr << "simboard: " << args[0] << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    Record_t rec{int32_t(map), uint32_t(value), 0xFFFFFFFFu};
    // Request 1 writes and 0 reads; a read returns its result in rec.value.
    int rc = plat::Ioctl(fd, write ? 1ul : 0ul, &rec);
    // Saved before Close, which may change errno.
    int err = errno;
    plat::Close(fd);
    if (rc < 0) {
        mErr << "simboard: register " << map << ": " << std::strerror(err) << "\n";
        return 1;
    }
    if (!write) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%08x\n", rec.value);
        mOut << buf;
    }
    return 0;
}

int cSimBoardTool::Set(cSimBackend& sim, const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Usage();
    int slot = SlotOf(sim, args[0]);
    if (slot < 0) {
        mErr << "simboard: no device " << args[0] << "\n";
        return 1;
    }
    std::string message;
    // Everything after the device name goes to its model unchanged. The model decides which inputs
    // exist and supplies the message for a refusal.
    int rc = sim.SetInput(slot, std::vector<std::string>(args.begin() + 1, args.end()), &message);
    if (rc != 0) {
        mErr << "simboard: " << message << "\n";
        return 1;
    }
    return 0;
}

int cSimBoardTool::AccessLog(cSimBackend& sim, const std::vector<std::string>& args)
{
    if (args.size() > 1 || (args.size() == 1 && args[0] != "on" && args[0] != "off"))
        return Usage();
    // The switch comes before the output, so the printed word is the state now in force, with or
    // without an argument.
    if (args.size() == 1)
        sim.Image().SetAccessLog(args[0] == "on");
    mOut << (sim.Image().AccessLog() ? "on" : "off") << "\n";
    return 0;
}

int cSimBoardTool::Log(cSimBackend& sim, const std::vector<std::string>& args)
{
    int64_t since = 0;
    if (args.size() == 2 && args[0] == "--since") {
        if (!SimParseInt(args[1], &since) || since < 0)
            return Usage();
    } else if (!args.empty()) {
        return Usage();
    }
    cBoardImage& img = sim.Image();
    for (const SimLogEntry_t& e : img.LogSince(uint64_t(since))) {
        // Slot 0xFFFF marks an entry that belongs to no device and prints as "-". A slot number
        // outside the board's table prints as "?" rather than being looked up.
        const char* node = e.slot == 0xFFFF ? "-" : e.slot < img.SlotCount() ? img.Slot(e.slot).node : "?";
        char line[256];
        int n = std::snprintf(line, sizeof line, "%llu %d %s %s 0x%x", static_cast<unsigned long long>(e.seq), e.pid,
                              node, OpName(e.op), e.address);
        std::string text(line, size_t(n));
        // These operations log text. It is built with an explicit length, so it needs no
        // terminating zero.
        if (e.op == SimOp_Open || e.op == SimOp_Command || e.op == SimOp_Input) {
            text += " \"" + std::string(reinterpret_cast<const char*>(e.data), DataLength(e)) + "\"";
        } else if (e.dataLen == 4) {
            // Four bytes are shown as one word in the host's byte order: on a little-endian
            // machine 78 56 34 12 prints as 0x12345678. memcpy avoids an unaligned access.
            uint32_t v;
            std::memcpy(&v, e.data, 4);
            std::snprintf(line, sizeof line, " 0x%08x", v);
            text += line;
        } else {
            for (size_t i = 0; i < DataLength(e); ++i) {
                std::snprintf(line, sizeof line, " %02x", e.data[i]);
                text += line;
            }
            // The entry kept only the start of a longer transfer, so the full length is added: "
            // ... (300 bytes)" for a transfer of 300.
            if (e.totalLen > e.dataLen)
                text += " ... (" + std::to_string(e.totalLen) + " bytes)";
        }
        // result holds an errno, with 0 for success.
        if (e.result != 0)
            text += std::string(" FAILED ") + std::strerror(e.result);
        mOut << text << "\n";
    }
    // Goes to the error stream, so the listing stays clean for scripts. Entries recorded before
    // the log was switched off have been printed above.
    if (!img.AccessLog())
        mErr << "simboard: the access log is off (simboard access-log on)\n";
    return 0;
}

int cSimBoardTool::Fault(cSimBackend& sim, const std::vector<std::string>& args)
{
    if (args.empty())
        return Usage();
    int slot = SlotOf(sim, args[0]);
    if (slot < 0) {
        mErr << "simboard: no device " << args[0] << "\n";
        return 1;
    }
    // Without options the fault hits one access, a read or a write, with EIO.
    int64_t at = -1, count = 1, err = EIO;
    uint8_t ops = SimFault_Read | SimFault_Write;
    for (size_t i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        // An option whose value is missing, unreadable or out of range fails its own condition,
        // matches none of the others and ends in the usage text. The index moves past a value only
        // once it is accepted.
        if (args[i] == "--at" && hasValue && SimParseInt(args[i + 1], &at))
            ++i;
        else if (args[i] == "--count" && hasValue && SimParseInt(args[i + 1], &count) &&
                 (count == -1 || (count >= 1 && count <= INT32_MAX)))
            ++i;
        else if (args[i] == "--errno" && hasValue && SimParseInt(args[i + 1], &err) && err > 0 && err <= INT32_MAX)
            ++i;
        else if (args[i] == "--ops" && hasValue) {
            if (!ParseOps(args[++i], &ops))
                return Usage();
        } else
            return Usage();
    }
    // The loop has limited count to -1 or 1..INT32_MAX and err to 1..INT32_MAX, so neither cast
    // loses anything. A negative result means there was no room for the fault.
    if (sim.Image().AddFault(slot, at, ops, int32_t(count), int32_t(err)) < 0) {
        mErr << "simboard: fault table full\n";
        return 1;
    }
    return 0;
}

int cSimBoardTool::Absent(cSimBackend& sim, const std::vector<std::string>& args)
{
    int64_t on = 0;
    if (args.size() != 2 || !SimParseInt(args[1], &on))
        return Usage();
    int slot = SlotOf(sim, args[0]);
    if (slot < 0) {
        mErr << "simboard: no device " << args[0] << "\n";
        return 1;
    }
    // Any number other than 0 makes the device absent.
    sim.Image().SetAbsent(slot, on != 0);
    return 0;
}

int cSimBoardTool::Commands(cSimBackend& sim)
{
    for (const SimCommand_t& c : sim.Image().Commands())
        mOut << c.seq << " " << c.status << " " << c.text << "\n";
    return 0;
}

int cSimBoardTool::Monitor(cSimBackend& sim, const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2)
        return Usage();
    int slot = -1;
    // The transmitter is found by its model name, not by a node, and the search stops at the first
    // match.
    for (int s = 0; s < sim.Image().SlotCount() && slot < 0; ++s)
        if (std::strcmp(sim.Image().Slot(s).model, "adv7511") == 0)
            slot = s;
    if (slot < 0) {
        mErr << "simboard: the board has no HDMI transmitter\n";
        return 1;
    }
    // plug and unplug go on as typed, so "plug 200" hands the delay to the model as its second
    // word. Only edid is rewritten.
    std::vector<std::string> input = args;
    if (args[0] == "edid") {
        if (args.size() != 2)
            return Usage();
        std::ifstream in(args[1], std::ios::binary);
        if (!in.is_open()) {
            mErr << "simboard: cannot read " << args[1] << "\n";
            return 1;
        }
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string hex;
        char pair[4];
        for (char c : bytes) {
            // The cast through unsigned char prevents sign extension: where char is signed, byte
            // 0xFF would otherwise become 0xFFFFFFFF and not two digits. Bytes 00 FF give "00ff".
            std::snprintf(pair, sizeof pair, "%02x", unsigned(static_cast<unsigned char>(c)));
            hex += pair;
        }
        input = {"edid-hex", hex};
    } else if (args[0] != "plug" && args[0] != "unplug") {
        return Usage();
    }
    std::string message;
    if (sim.SetInput(slot, input, &message) != 0) {
        mErr << "simboard: " << message << "\n";
        return 1;
    }
    return 0;
}

// The common end of the panel commands. slot may come straight from a lookup: a negative one is
// reported here, with what naming the missing part.
int cSimBoardTool::Input(cSimBackend& sim, int slot, const char* what, const std::vector<std::string>& input)
{
    if (slot < 0) {
        mErr << "simboard: the board has no " << what << "\n";
        return 1;
    }
    std::string message;
    if (sim.SetInput(slot, input, &message) != 0) {
        mErr << "simboard: " << message << "\n";
        return 1;
    }
    return 0;
}

int cSimBoardTool::Encoder(cSimBackend& sim, const std::vector<std::string>& args)
{
    // Too few arguments also give -1, so args[1] exists in everything below.
    const int n = args.size() >= 2 ? EncoderIndex(args[0]) : -1;
    if (n < 0)
        return Usage();
    const std::string index = std::to_string(n);
    const int logic = sim.Image().FindSlot(kLogicNode, -1);
    // The steps are passed on as text, sign included, and judged by the logic's model.
    if (args[1] == "turn" && args.size() == 3)
        return Input(sim, logic, "logic", {"turn", index, args[2]});
    if (args.size() != 2)
        return Usage();
    if (args[1] == "press" || args[1] == "release")
        return Input(sim, logic, "logic", {args[1], index});
    if (args[1] == "click") {
        // A click is two inputs in order. If the press is refused, the release is not sent and the
        // press's status is returned.
        const int rc = Input(sim, logic, "logic", {"press", index});
        return rc != 0 ? rc : Input(sim, logic, "logic", {"release", index});
    }
    return Usage();
}

int cSimBoardTool::Knob(cSimBackend& sim, const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return Usage();
    // Both the knob's name and the level are passed as typed, so a wrong one is refused by the
    // model with status 1, not with the usage text.
    return Input(sim, sim.Image().FindSlot(kLogicNode, -1), "logic", {"knob", args[0], args[1]});
}

int cSimBoardTool::Headphone(cSimBackend& sim, const std::vector<std::string>& args)
{
    if (args.size() != 1 || (args[0] != "plug" && args[0] != "unplug"))
        return Usage();
    // The line settles before the logic counts the interrupt, so a reader
    // woken by the count sees the new level.
    const int rc = Input(sim, sim.Image().FindSlot(kJackExpander, kJackExpanderAddress), "headphone detect expander",
                         {"pin", "0", "6", args[0] == "plug" ? "1" : "0"});
    // A failure to set the pin ends the command without raising the interrupt, so no reader is
    // woken for a level that did not change.
    return rc != 0 ? rc : Input(sim, sim.Image().FindSlot(kLogicNode, -1), "logic", {"gpio-irq"});
}

int cSimBoardTool::Gpi(cSimBackend& sim, const std::vector<std::string>& args)
{
    int64_t n = 0, level = 0;
    // level is parsed only to check that it is 0 or 1. The size test comes first, so the later
    // ones can index args.
    if (args.size() != 2 || !SimParseInt(args[0], &n) || n < 1 || n > cSimGpioSysfs::kGpiCount ||
        !SimParseInt(args[1], &level) || level < 0 || level > 1)
        return Usage();
    // Contacts count from 1 and lines from kGpiFirstLine: contact 1 is that line itself, contact 3
    // the line two above it.
    const std::string line = std::to_string(cSimGpioSysfs::kGpiFirstLine + n - 1);
    return Input(sim, cSimGpioSysfs::FindSlot(sim.Image()), "GPIO controller", {"line", line, args[1]});
}
