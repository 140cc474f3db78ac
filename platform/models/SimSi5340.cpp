/*
 * Serves the sysfs directory and files of one GPIO line, working out the line's level at each read
 * from the logic's control word and two stored settings; no level is stored. Open records in the
 * file's user[0] which path was opened, and Read and Write choose their behaviour from that. Both
 * look up the export state again, so a file opened earlier starts failing once the line is
 * unexported. Init fills the two settings from the profile, and SetInput changes them while the
 * board runs.
 */
#include "SimSi5340.h"

#include "SimContext.h"
#include "SimFpgaMain.h"
#include "SimGpioSysfs.h"
#include "SimJson.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>

namespace {

using State = SimSi5340State_t;

enum Kind_e : uint64_t { KindDir = 1, KindValue, KindDirection };

constexpr uint32_t kMapControl = 48;
constexpr uint32_t kProgramRequest = 1u << 16;
constexpr uint32_t kConfigSelect = 1u << 17;
constexpr uint32_t kClocksReady = 1u << 31;

// A missing config or member leaves its field as the state was handed in. The members are stored
// one by one, so when "lost" is rejected a valid lockConfig has already been written.
bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    if (config == nullptr)
        return true;
    if (!config->IsObject()) {
        *error = "config is not an object";
        return false;
    }
    int64_t v = 0;
    if (config->HasMember("lockConfig")) {
        // The range is checked on the 64-bit value, before the cast: 256 is refused instead of
        // being cut down to 0.
        if (!SimJsonMemberInt(*config, "lockConfig", &v) || v < 0 || v > 1) {
            *error = "lockConfig must be 0 or 1";
            return false;
        }
        s.lockConfig = uint8_t(v);
    }
    auto lost = config->FindMember("lost");
    if (lost != config->MemberEnd()) {
        if (!lost->value.IsBool()) {
            *error = "lost is not a bool";
            return false;
        }
        s.lost = lost->value.GetBool() ? 1 : 0;
    }
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimSi5340>(); }

// Whether the GPIO tree has the line exported (true when the board has no
// tree: then the line simply exists).
bool Exported(cSimContext& ctx)
{
    const int tree = cSimGpioSysfs::FindSlot(ctx.Image());
    if (tree < 0)
        return true;
    auto* s = static_cast<SimGpioSysfsState_t*>(ctx.Image().State(tree));
    // The loop is bounded by the array size as well as by count, so a count larger than the table
    // cannot lead past its end.
    for (uint32_t i = 0; i < s->count && i < SimGpioSysfsState_t::kMaxLines; ++i)
        if (s->lines[i].number == cSimSi5340::kLine)
            return s->lines[i].exported != 0;
    // A tree that has no entry for the line counts as not exported, unlike a board with no tree at
    // all.
    return false;
}

// The logic's control word as the logic reads it now; 0 (clocks not ready)
// on a board without it.
uint32_t ControlRegister(cSimContext& ctx)
{
    SimFpgaMainState_t* logic = cSimFpgaMain::Find(ctx.Image());
    return logic != nullptr ? cSimFpgaMain::ReadRegister(*logic, kMapControl) : 0;
}

} // namespace

const SimModelInfo_t& cSimSi5340::Info()
{
    static const SimModelInfo_t info{"si5340", sizeof(State), &Init, &Create};
    return info;
}

// All four conditions must hold for 1. With lockConfig 1, control 0x80020000 (ready, configuration
// 1) gives 1, 0x80030000 gives 0 because programming is requested, and 0x80000000 gives 0 because
// configuration 0 is selected.
int cSimSi5340::LineLevel(cSimContext& ctx)
{
    const State& s = *ctx.State<State>();
    const uint32_t control = ControlRegister(ctx);
    const int selected = (control & kConfigSelect) != 0 ? 1 : 0;
    return s.lost == 0 && (control & kClocksReady) != 0 && (control & kProgramRequest) == 0 &&
                   selected == s.lockConfig
               ? 1
               : 0;
}

int cSimSi5340::Open(cSimContext& ctx, SimFile_t& file)
{
    if (!Exported(ctx))
        return -ENOENT;
    // O_WRONLY and O_RDWR both count as writing. This matters only for the directory: "value" can
    // be opened for writing, and it is Write that refuses with EPERM.
    const bool writing = (file.flags & O_ACCMODE) != O_RDONLY;
    if (file.rest.empty()) {
        file.user[0] = KindDir;
        return writing ? -EISDIR : 0;
    }
    if (file.rest == "value")
        file.user[0] = KindValue;
    else if (file.rest == "direction")
        file.user[0] = KindDirection;
    else
        return -ENOENT;
    return 0;
}

ssize_t cSimSi5340::Read(cSimContext& ctx, SimFile_t& file, void* buf, size_t count)
{
    if (file.user[0] == KindDir)
        return -EISDIR;
    if (!Exported(ctx))
        return -ENODEV;
    // Faults are positive errno values here and are negated on return. A fault leaves n at 0 and
    // the position unmoved, so a retry reads from the same place.
    int err = ctx.TakeFault(kLine, SimFault_Read);
    const std::string text = file.user[0] == KindDirection ? "in\n" : (LineLevel(ctx) != 0 ? "1\n" : "0\n");
    ssize_t n = 0;
    // At or past the end of the text the read returns 0, and the check keeps the subtraction below
    // from wrapping. Reading "in\n" two bytes at a time gives "in", then "\n", then 0.
    if (err == 0 && file.pos < int64_t(text.size())) {
        n = ssize_t(std::min(count, text.size() - size_t(file.pos)));
        std::memcpy(buf, text.data() + file.pos, size_t(n));
        file.pos += n;
    }
    ++ctx.State<State>()->reads;
    ctx.Log(SimOp_Read, kLine, n > 0 ? buf : nullptr, uint32_t(n), err);
    return err != 0 ? -err : n;
}

ssize_t cSimSi5340::Write(cSimContext& ctx, SimFile_t& file, const void* buf, size_t count)
{
    if (file.user[0] == KindDir)
        return -EISDIR;
    // An unexported line is reported before the EPERM for "value".
    int err = !Exported(ctx) ? ENODEV : file.user[0] == KindValue ? EPERM : 0;
    if (err == 0) {
        // The line stays an input whatever is written: the generator drives it.
        const char* p = static_cast<const char*>(buf);
        // The caller's buffer need not end in a NUL, so the length is limited by count. One
        // trailing newline is dropped, which makes "low\n" and "low" equal.
        std::string text(p, strnlen(p, count));
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text != "in" && text != "out" && text != "low" && text != "high")
            err = EINVAL;
    }
    // A fault is taken only by a write that would otherwise succeed; a refused one does not use it
    // up. Both kinds are logged.
    if (err == 0)
        err = ctx.TakeFault(kLine, SimFault_Write);
    ctx.Log(SimOp_Write, kLine, buf, uint32_t(count), err);
    return err != 0 ? -err : ssize_t(count);
}

int cSimSi5340::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    int64_t v = 0;
    if (args.size() == 2 && SimParseInt(args[1], &v) && (v == 0 || v == 1)) {
        if (args[0] == "lock-config") {
            s.lockConfig = uint8_t(v);
            return 0;
        }
        if (args[0] == "lost") {
            s.lost = uint8_t(v);
            return 0;
        }
    }
    *message = "inputs: lock-config 0/1 | lost 0/1";
    return EINVAL;
}

std::string cSimSi5340::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    char buf[192];
    std::snprintf(buf, sizeof buf, "Si5340: locks with configuration %u%s, loss-of-lock line %s\n"
                  "inputs: lock-config 0/1 | lost 0/1\n",
                  unsigned(s.lockConfig), s.lost != 0 ? " (reference lost)" : "",
                  LineLevel(ctx) != 0 ? "high (locked)" : "low");
    return buf;
}
