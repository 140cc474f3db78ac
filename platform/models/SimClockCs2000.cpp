/*
 * Simulates a CS2000 clock multiplier with two register copies: the one the bus writes and the one
 * the PLL runs with. A write goes to the first copy and is taken over by Apply unless Freeze is
 * set; Apply restarts the lock time when the change matters to the output. Bus accesses and
 * Describe first call FollowLogic, which fetches the input clock from the main logic, so a changed
 * source restarts the lock before the lock state is looked at. Output frequency and lock are not
 * stored but computed from the running copy, the input clock and the lock deadline.
 */
#include "SimClockCs2000.h"

#include "Plat.h"
#include "SimContext.h"
#include "SimFpgaMain.h"
#include "SimJson.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using State = SimClockCs2000State_t;

constexpr uint8_t kRegId = 0x01;
constexpr uint8_t kRegControl = 0x02;
constexpr uint8_t kRegCfg1 = 0x03;
constexpr uint8_t kRegCfg2 = 0x04;
constexpr uint8_t kRegGlobal = 0x05;
constexpr uint8_t kRegFunc2 = 0x17;
constexpr uint8_t kUnlock = 0x80;
constexpr uint8_t kFreeze = 0x08;
constexpr uint8_t kEnable = 0x01;
constexpr uint8_t kLfRatioCfg = 0x08;
constexpr uint8_t kFracNSrc = 0x01;
constexpr double kRefClkHz = 27e6; // the board's reference crystal
constexpr uint8_t kIdRevision = 0x04; // device 0 (CS2000), revision 4
constexpr double kOutMinHz = 6e6;
constexpr double kOutMaxHz = 75e6;

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    s.regs[kRegId] = kIdRevision;
    // Both copies must start equal, or the first write would take over differences nobody wrote.
    std::memcpy(s.applied, s.regs, sizeof s.regs);
    s.clkInHz = 48000.0;
    s.lockMs = 2;
    if (config == nullptr)
        return true;
    int64_t v = 0;
    if (!config->IsObject()) {
        *error = "config is not an object";
        return false;
    }
    if (config->HasMember("clkIn")) {
        if (!(*config)["clkIn"].IsNumber() || (*config)["clkIn"].GetDouble() < 0) {
            *error = "clkIn must be a frequency in Hz";
            return false;
        }
        s.clkInHz = (*config)["clkIn"].GetDouble();
        // A configured clock counts as set by hand, even at 0 Hz, so FollowLogic leaves it alone.
        s.clkInFixed = 1;
    }
    if (config->HasMember("lockMs")) {
        if (!SimJsonMemberInt(*config, "lockMs", &v) || v < 0 || v > 600000) {
            *error = "lockMs must be 0..600000";
            return false;
        }
        s.lockMs = uint32_t(v);
    }
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimClockCs2000>(); }

// Takes a raw register array so that it can judge either copy; Apply and OutputHz pass the running
// one.
bool Enabled(const uint8_t* regs)
{
    return (regs[kRegCfg1] & kEnable) != 0 && (regs[kRegGlobal] & kEnable) != 0;
}

// Only the deadline is stored. No timer runs; Locked compares it with the clock when asked.
void Relock(State& s) { s.lockAtNs = plat::MonotonicNs() + uint64_t(s.lockMs) * 1000000ull; }

// Takes the written registers over into the running PLL.
void Apply(State& s)
{
    // The old values must be read before the copy below overwrites them.
    const uint32_t oldRatio = cSimClockCs2000::RatioInUse(s);
    const bool wasEnabled = Enabled(s.applied);
    const uint8_t oldFormat = s.applied[kRegFunc2] & kLfRatioCfg;
    const uint8_t oldSource = s.applied[kRegCfg2] & kFracNSrc;
    std::memcpy(s.applied, s.regs, sizeof s.regs);
    // Compares the ratio in use, not the registers: rewriting a ratio that is not selected changes
    // nothing here, while selecting another ratio of a different value does. Without Freeze, each
    // of the four bytes of a ratio is applied as it arrives and can count as a change of its own.
    const bool ratioChanged = cSimClockCs2000::RatioInUse(s) != oldRatio;
    if (ratioChanged)
        ++s.ratioChanges;
    // The format bit and the source bit alter the output even when the raw ratio stays the same,
    // so they restart the lock too.
    if (ratioChanged || Enabled(s.applied) != wasEnabled || (s.applied[kRegFunc2] & kLfRatioCfg) != oldFormat ||
        (s.applied[kRegCfg2] & kFracNSrc) != oldSource)
        Relock(s);
}

bool Hybrid(const State& s) { return (s.applied[kRegCfg2] & kFracNSrc) != 0; }

// CLK_IN as the main logic drives it now; the PLL relocks when it changes.
// Called on every access, so the lock read always sees the present source.
// A board without the logic's node keeps its steady clock; a node that holds
// another model routes nothing to the pin.
void FollowLogic(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    if (s.clkInFixed != 0 || !cSimFpgaMain::HasNode(ctx.Image()))
        return;
    SimFpgaMainState_t* logic = cSimFpgaMain::Find(ctx.Image());
    // At 0 Hz OutputHz gives 0 in hybrid mode, which Locked reports as unlocked.
    const double hz = logic != nullptr ? cSimFpgaMain::PllInputHz(*logic) : 0.0;
    // The exact comparison works because the frequency is stored just as it was returned; without
    // it every access would push the deadline further and the PLL would never lock.
    if (hz != s.clkInHz) {
        s.clkInHz = hz;
        Relock(s);
    }
}

} // namespace

const SimModelInfo_t& cSimClockCs2000::Info()
{
    static const SimModelInfo_t info{"cs2000", sizeof(State), &Init, &Create};
    return info;
}

// Ratio n starts at register 0x06 + 4n, so n = 3 reads 0x12-0x15; n must be 0-3.
uint32_t cSimClockCs2000::AppliedRatio(const State& s, int n)
{
    const uint8_t* b = &s.applied[0x06 + 4 * n];
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint32_t cSimClockCs2000::RatioInUse(const State& s)
{
    const int lockClk = (s.applied[kRegCfg2] >> 1) & 3;
    const int rSel = (s.applied[kRegCfg1] >> 3) & 3;
    return AppliedRatio(s, Hybrid(s) ? lockClk : rSel);
}

double cSimClockCs2000::OutputHz(const State& s)
{
    const double sourceHz = Hybrid(s) ? s.clkInHz : kRefClkHz;
    if (!Enabled(s.applied) || sourceHz <= 0.0)
        return 0.0;
    // The divisors are 2^20 and 2^12. In 12.20 format 0x20000000 is 512, and 512 times 48000 Hz
    // gives 24.576 MHz; in 20.12 format 0x00200000 is the same 512.
    const double scale = (s.applied[kRegFunc2] & kLfRatioCfg) != 0 ? 1048576.0 : 4096.0;
    return double(RatioInUse(s)) / scale * sourceHz;
}

bool cSimClockCs2000::Locked(const State& s)
{
    const double out = OutputHz(s);
    // A disabled PLL or a missing source yields 0 Hz and so fails the lower limit without a test
    // of its own.
    return out >= kOutMinHz && out <= kOutMaxHz && plat::MonotonicNs() >= s.lockAtNs;
}

SimI2cRegPointer_t& cSimClockCs2000::Pointer(cSimContext& ctx) { return ctx.State<State>()->pointer; }

void cSimClockCs2000::SetPointer(SimI2cRegPointer_t& p, uint8_t byte)
{
    // The byte 0x86 selects register 0x06 with auto-increment, 0x06 the same register without it.
    p.reg = byte & 0x7F;
    p.increment = (byte & 0x80) != 0 ? 1 : 0;
}

bool cSimClockCs2000::WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value)
{
    FollowLogic(ctx);
    State& s = *ctx.State<State>();
    if (reg >= State::kCount || reg == kRegId || reg == 0x00)
        return true;
    // The Unlock bit is never stored, so that ReadRegister alone decides it.
    if (reg == kRegControl)
        value &= uint8_t(~kUnlock);
    s.regs[reg] = value;
    // Tested after the store: the write that clears Freeze also takes over everything held so far,
    // while enable bits written together with Freeze wait.
    if ((s.regs[kRegGlobal] & kFreeze) == 0)
        Apply(s);
    return true;
}

uint8_t cSimClockCs2000::ReadRegister(cSimContext& ctx, uint8_t reg)
{
    FollowLogic(ctx);
    State& s = *ctx.State<State>();
    if (reg >= State::kCount)
        return 0;
    if (reg == kRegControl)
        return uint8_t(s.regs[kRegControl] | (Locked(s) ? 0 : kUnlock));
    return s.regs[reg];
}

int cSimClockCs2000::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    int64_t v = 0;
    if (args.size() == 2 && args[0] == "clkin" && args[1] == "logic") {
        s.clkInFixed = 0;
        FollowLogic(ctx);
        return 0;
    }
    if (args.size() == 2 && args[0] == "clkin") {
        char* end = nullptr;
        double hz = std::strtod(args[1].c_str(), &end);
        // The range test also turns away "nan" and "inf", which strtod accepts as numbers.
        if (end != nullptr && *end == '\0' && hz >= 0.0 && hz < 1e9) {
            s.clkInHz = hz;
            s.clkInFixed = 1;
            Relock(s);
            return 0;
        }
    }
    if (args.size() == 2 && args[0] == "lock-ms" && SimParseInt(args[1], &v) && v >= 0 && v <= 600000) {
        // Takes effect at the next relock; a deadline already running stays as it is.
        s.lockMs = uint32_t(v);
        return 0;
    }
    *message = "unknown or malformed input; see describe";
    return EINVAL;
}

std::string cSimClockCs2000::Describe(cSimContext& ctx)
{
    FollowLogic(ctx);
    State& s = *ctx.State<State>();
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "CS2000: %s, CLK_IN %.3f Hz (%s), %s ratio 0x%08x, CLK_OUT %.1f Hz, %s%u ratio changes\n"
                  "inputs: clkin HZ | clkin logic | lock-ms N\n",
                  Locked(s) ? "locked" : "unlocked", s.clkInHz, s.clkInFixed != 0 ? "set by hand" : "from the logic",
                  Hybrid(s) ? "hybrid" : "static", RatioInUse(s),
                  OutputHz(s),
                  (s.regs[kRegGlobal] & kFreeze) != 0 ? "frozen, " : "", s.ratioChanges);
    return buf;
}
