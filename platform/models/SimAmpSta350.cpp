/*
 * Simulates the control port of an STA350 amplifier as a register array beside a separate
 * coefficient RAM. Bus writes land in the array, except that a write to 0x26 runs a copy between
 * the five-coefficient register window and the RAM, and the status at 0x2D is worked out at read
 * time from the clock and fault inputs. Init fills registers, RAM and inputs first and then lets
 * the config override the clock input. SetInput changes those inputs alone, so its effect shows at
 * the next status read.
 */
#include "SimAmpSta350.h"

#include "SimContext.h"
#include "SimJson.h"

#include <cstdio>
#include <memory>

namespace {

using State = SimAmpSta350State_t;

constexpr uint8_t kRegCfAddr = 0x16;
constexpr uint8_t kRegCoef = 0x17;
constexpr uint8_t kRegCfud = 0x26;
constexpr uint8_t kRegStatus = 0x2D;
constexpr uint8_t kW1 = 0x01, kWa = 0x02, kR1 = 0x04, kRa = 0x08;

// Power-on values of 0x00-0x4C.
constexpr uint8_t kDefaults[State::kCount] = {
    0x63, 0x80, 0xC2, 0x40, 0xC2, 0x5C, 0x10, 0xFF, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x00, 0x40, // 0x00
    0x80, 0x77, 0x6A, 0x69, 0x6A, 0x69, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 0x10
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A, 0xC0, 0xF3, 0x33, 0x00, 0x0C, 0x7F, 0x00, 0x00, // 0x20
    0x00, 0x00, 0x30, 0x30, 0x30, 0x30, 0x00, 0x00, 0x00, 0x01, 0xEE, 0xFF, 0x7E, 0xC0, 0x26, 0x00, // 0x30
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                   // 0x40
};

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    for (uint8_t i = 0; i < State::kCount; ++i)
        s.regs[i] = kDefaults[i];
    // Address 49 is the last b0 of a biquad (4, 9, 14 and so on up to 49); the scale words start
    // right after it.
    for (uint32_t a = 0; a < State::kRamWords; ++a)
        s.ram[a] = a >= 50 ? 0x7FFFFFu : (a % 5 == 4 ? 0x400000u : 0u);
    s.i2sPresent = 1;
    s.faultFlags = 0x7F;
    if (config != nullptr) {
        if (!config->IsObject()) {
            *error = "config is not an object";
            return false;
        }
        auto i2s = config->FindMember("i2s");
        if (i2s != config->MemberEnd()) {
            if (!i2s->value.IsBool()) {
                *error = "i2s is not a bool";
                return false;
            }
            s.i2sPresent = i2s->value.GetBool() ? 1 : 0;
        }
    }
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimAmpSta350>(); }

// Coefficient k starts at register 0x17 + 3k, so k = 4 covers 0x23-0x25; the bytes 0x40, 0x00,
// 0x00 combine to 0x400000.
uint32_t CoefFromRegs(const State& s, int k)
{
    const uint8_t* b = &s.regs[kRegCoef + 3 * k];
    return uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
}

// Inverse of CoefFromRegs; bits 31-24 of v are dropped, as a coefficient has 24 bits.
void CoefToRegs(State& s, int k, uint32_t v)
{
    uint8_t* b = &s.regs[kRegCoef + 3 * k];
    b[0] = uint8_t(v >> 16);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v);
}

// Expects one command bit in cmd: WA and RA move five words, W1 and R1 one, and a cmd without a
// write bit loads from the RAM.
void CoefficientCommand(State& s, uint8_t cmd)
{
    const uint32_t addr = s.regs[kRegCfAddr] & 0x3Fu;
    const int words = (cmd & (kWa | kRa)) != 0 ? 5 : 1;
    for (int k = 0; k < words; ++k) {
        // The address wraps at the end of the RAM: five words from 62 use 62, 63, 0, 1 and 2,
        // which keeps the index inside the array.
        const uint32_t a = (addr + uint32_t(k)) % State::kRamWords;
        if ((cmd & (kW1 | kWa)) != 0) {
            s.ram[a] = CoefFromRegs(s, k);
            ++s.ramWrites;
        } else {
            CoefToRegs(s, k, s.ram[a]);
        }
    }
}

} // namespace

const SimModelInfo_t& cSimAmpSta350::Info()
{
    static const SimModelInfo_t info{"sta350", sizeof(State), &Init, &Create};
    return info;
}

SimI2cRegPointer_t& cSimAmpSta350::Pointer(cSimContext& ctx) { return ctx.State<State>()->pointer; }

bool cSimAmpSta350::WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value)
{
    State& s = *ctx.State<State>();
    // Such writes are accepted without effect; a stored status would not be seen anyway, because
    // ReadRegister computes it.
    if (reg >= State::kCount || reg == kRegStatus)
        return true;
    if (reg == kRegCfud) {
        // One command at a time; the write commands take precedence.
        if ((value & kWa) != 0)
            CoefficientCommand(s, kWa);
        else if ((value & kW1) != 0)
            CoefficientCommand(s, kW1);
        else if ((value & kRa) != 0)
            CoefficientCommand(s, kRa);
        else if ((value & kR1) != 0)
            CoefficientCommand(s, kR1);
        // Bits 7-4 are kept as written. Writing 0x05 runs W1, ignores R1 and leaves 0x00 in the
        // register.
        s.regs[kRegCfud] = uint8_t(value & 0xF0); // the command bits clear themselves
        return true;
    }
    s.regs[reg] = value;
    return true;
}

uint8_t cSimAmpSta350::ReadRegister(cSimContext& ctx, uint8_t reg)
{
    State& s = *ctx.State<State>();
    if (reg >= State::kCount)
        return 0;
    // With all flags at 1 this gives 0x7F while the clock is present and 0xFF once it is gone.
    if (reg == kRegStatus)
        return uint8_t((s.faultFlags & 0x7F) | (s.i2sPresent != 0 ? 0x00 : 0x80));
    return s.regs[reg];
}

int cSimAmpSta350::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    int64_t v = 0;
    if (args.size() == 2 && args[0] == "i2s" && SimParseInt(args[1], &v) && (v == 0 || v == 1)) {
        s.i2sPresent = uint8_t(v);
        return 0;
    }
    // The flags are active low: 0x7F means no fault, 0x7E raises the one in bit 0.
    if (args.size() == 2 && args[0] == "faults" && SimParseInt(args[1], &v) && v >= 0 && v <= 0x7F) {
        s.faultFlags = uint8_t(v);
        return 0;
    }
    *message = "unknown or malformed input; see describe";
    return EINVAL;
}

std::string cSimAmpSta350::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "STA350: master mute %s, master volume 0x%02x, tone 0x%02x, status 0x%02x, %u coefficient words "
                  "stored\ninputs: i2s 0/1 | faults BITS\n",
                  MasterMuted(s) ? "on" : "off", unsigned(s.regs[0x07]), unsigned(s.regs[0x11]),
                  unsigned(ReadRegister(ctx, kRegStatus)), s.ramWrites);
    return buf;
}
