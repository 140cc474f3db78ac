/*
 * Simulates the register port of a PCM1690 DAC, including the time its reset and resync take.
 * Writing a 0 to either action bit of 0x40 records when that action ends; the stored bits stay 1,
 * and ReadRegister shows them as 0 until the end time has passed. No timer is involved, so
 * progress depends only on the clock at the moment of the read. The "stuck" input holds both bits
 * at 0 for as long as it is set.
 */
#include "SimDacPcm1690.h"

#include "Plat.h"
#include "SimContext.h"
#include "SimJson.h"

#include <climits>
#include <cstdio>
#include <memory>

namespace {

using State = SimDacPcm1690State_t;

constexpr uint8_t kRegReset = 0x40;
constexpr uint8_t kRegZeroFlags = 0x45;
constexpr uint8_t kRegAttMode = 0x47;
constexpr uint8_t kRegAtt = 0x48;
constexpr uint8_t kMrst = 0x80;
constexpr uint8_t kSrst = 0x40;
constexpr uint8_t kDams = 0x80;

// Register addresses start at 0x40, so each index into regs subtracts kFirst. Serves both power-on
// and a mode reset, and leaves times, counters and inputs alone.
void Defaults(State& s)
{
    for (uint8_t& r : s.regs)
        r = 0x00;
    s.regs[kRegReset - State::kFirst] = kMrst | kSrst;
    for (int ch = 0; ch < 8; ++ch)
        s.regs[kRegAtt - State::kFirst + ch] = 0xFF;
}

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    Defaults(s);
    s.resetMs = 1;
    if (config != nullptr) {
        int64_t ms = 0;
        if (!config->IsObject() || (config->HasMember("resetMs") &&
                                    (!SimJsonMemberInt(*config, "resetMs", &ms) || ms < 0 || ms > 60000))) {
            *error = "config: resetMs must be 0..60000";
            return false;
        }
        if (config->HasMember("resetMs"))
            s.resetMs = uint32_t(ms);
    }
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimDacPcm1690>(); }

// While stuck is set this is false whatever the end time, even if no reset was written; clearing
// it finishes an action whose time has already passed.
bool Done(const State& s, uint64_t doneNs) { return s.stuck == 0 && plat::MonotonicNs() >= doneNs; }

} // namespace

const SimModelInfo_t& cSimDacPcm1690::Info()
{
    static const SimModelInfo_t info{"pcm1690", sizeof(State), &Init, &Create};
    return info;
}

SimI2cRegPointer_t& cSimDacPcm1690::Pointer(cSimContext& ctx) { return ctx.State<State>()->pointer; }

bool cSimDacPcm1690::WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value)
{
    State& s = *ctx.State<State>();
    if (reg < State::kFirst || reg >= State::kFirst + State::kCount || reg == kRegZeroFlags)
        return true; // acknowledged, no effect
    // The end time is fixed at the write, so a later "reset-ms" affects only later resets.
    const uint64_t later = plat::MonotonicNs() + uint64_t(s.resetMs) * 1000000ull;
    if (reg == kRegReset) {
        // Both actions are tested separately, so one write of 0x00 starts reset and resync
        // together.
        if ((value & kMrst) == 0) {
            Defaults(s);
            s.resetDoneNs = later;
            ++s.resets;
        }
        if ((value & kSrst) == 0)
            s.resyncDoneNs = later;
        // Has to follow Defaults, which would otherwise wipe the sampling mode bits of this same
        // write. Both action bits are stored as 1; writing 0x01 leaves 0xC1.
        s.regs[0] = uint8_t(kMrst | kSrst | (value & 0x03));
        return true;
    }
    s.regs[reg - State::kFirst] = value;
    return true;
}

uint8_t cSimDacPcm1690::ReadRegister(cSimContext& ctx, uint8_t reg)
{
    State& s = *ctx.State<State>();
    if (reg < State::kFirst || reg >= State::kFirst + State::kCount)
        return 0;
    // Works on a copy, so a read during a reset does not alter the stored register.
    uint8_t v = s.regs[reg - State::kFirst];
    if (reg == kRegReset) {
        if (!Done(s, s.resetDoneNs))
            v &= uint8_t(~kMrst);
        if (!Done(s, s.resyncDoneNs))
            v &= uint8_t(~kSrst);
    }
    return v;
}

// The same code means different levels in the two ranges: 235 gives (235 - 255) * 5 = -100, or
// -10.0 dB, with DAMS 0 and -200, or -20.0 dB, with DAMS 1. Soft mute in 0x44 is not considered.
int32_t cSimDacPcm1690::AttenuationTenthsDb(const State& s, int channel)
{
    const int code = s.regs[kRegAtt - State::kFirst + channel];
    if ((s.regs[kRegAttMode - State::kFirst] & kDams) != 0)
        return code < 155 ? INT32_MIN : (code - 255) * 10;
    return code < 128 ? INT32_MIN : (code - 255) * 5;
}

int cSimDacPcm1690::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    int64_t v = 0;
    if (args.size() == 2 && args[0] == "stuck" && SimParseInt(args[1], &v) && (v == 0 || v == 1)) {
        s.stuck = uint8_t(v);
        return 0;
    }
    if (args.size() == 2 && args[0] == "reset-ms" && SimParseInt(args[1], &v) && v >= 0 && v <= 60000) {
        s.resetMs = uint32_t(v);
        return 0;
    }
    *message = "unknown or malformed input; see describe";
    return EINVAL;
}

std::string cSimDacPcm1690::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    char head[96];
    std::snprintf(head, sizeof head, "PCM1690: mute 0x%02x, %u mode resets, attenuation dB:",
                  unsigned(s.regs[0x44 - State::kFirst]), s.resets);
    std::string out = head;
    for (int ch = 0; ch < 8; ++ch) {
        int32_t t = AttenuationTenthsDb(s, ch);
        char buf[24];
        if (t == INT32_MIN)
            std::snprintf(buf, sizeof buf, " mute");
        else
            std::snprintf(buf, sizeof buf, " %.1f", t / 10.0);
        out += buf;
    }
    return out + "\ninputs: stuck 0/1 | reset-ms N\n";
}
