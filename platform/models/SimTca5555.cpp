/*
 * Holds the registers of a two-port expander and the levels driven from outside, and derives the
 * pin levels from them whenever they are asked for. PortLevels is where output, configuration and
 * outside bits meet; the input registers, PinLevel and Describe all go through it. WriteRegister
 * and ReadRegister move the register pointer themselves. SetInput changes only the outside levels,
 * so a level set on an output pin is kept and shows once that pin becomes an input.
 */
#include "SimTca5555.h"

#include "SimContext.h"
#include "SimJson.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

using State = SimTca5555State_t;

constexpr uint8_t kOutput = 2;
constexpr uint8_t kPolarity = 4;
constexpr uint8_t kConfig = 6;

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    // These defaults are set before the config is looked at, so a chip without "inputs" still
    // starts with its pins as inputs at high level.
    s.regs[kOutput] = s.regs[kOutput + 1] = 0xFF;
    s.regs[kConfig] = s.regs[kConfig + 1] = 0xFF;
    s.outside[0] = s.outside[1] = 0xFF;
    const rapidjson::Value* in = nullptr;
    if (!SimConfigMember(config, "inputs", &in, error))
        return false;
    if (in == nullptr)
        return true;
    int64_t a = 0, b = 0;
    if (!in->IsArray() || in->Size() != 2 || !SimJsonInt((*in)[0], &a) || !SimJsonInt((*in)[1], &b) || a < 0 ||
        a > 255 || b < 0 || b > 255) {
        *error = "inputs must be two port bytes";
        return false;
    }
    s.outside[0] = uint8_t(a);
    s.outside[1] = uint8_t(b);
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimTca5555>(); }

// Each bit comes from outside where the configuration bit is set, else from the output register.
// With configuration 0xF0, outside 0xA5 and output 0x3C the result is 0xA0 | 0x0C = 0xAC.
uint8_t PortLevels(const State& s, int port)
{
    const uint8_t inputs = s.regs[kConfig + port];
    return uint8_t((s.outside[port] & inputs) | (s.regs[kOutput + port] & ~inputs));
}

// The bounds are inclusive, and a missing argument fails. *out may already hold the rejected
// number when this returns false.
bool Arg(const std::vector<std::string>& args, size_t i, int64_t lo, int64_t hi, int64_t* out)
{
    return i < args.size() && SimParseInt(args[i], out) && *out >= lo && *out <= hi;
}

} // namespace

const SimModelInfo_t& cSimTca5555::Info()
{
    static const SimModelInfo_t info{"tca5555", sizeof(State), &Init, &Create};
    return info;
}

SimI2cRegPointer_t& cSimTca5555::Pointer(cSimContext& ctx) { return ctx.State<State>()->pointer; }

void cSimTca5555::SetPointer(SimI2cRegPointer_t& p, uint8_t byte)
{
    p.reg = byte & 0x07;
    p.increment = 0; // the pointer toggles within its pair instead (below)
}

bool cSimTca5555::WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value)
{
    State& s = *ctx.State<State>();
    reg &= 0x07;
    // A write to register 0 or 1 is dropped but still counts, moves the pointer and returns true.
    if (reg >= kOutput) // the input ports take nothing
        s.regs[reg] = value;
    ++s.writes;
    // Flipping the low bit stays within the pair: 6 goes to 7, and 7 back to 6.
    Pointer(ctx).reg = reg ^ 1u;
    return true;
}

uint8_t cSimTca5555::ReadRegister(cSimContext& ctx, uint8_t reg)
{
    const State& s = *ctx.State<State>();
    reg &= 0x07;
    Pointer(ctx).reg = reg ^ 1u;
    // Polarity applies only to this read: levels 0xAC with polarity 0x0F read as 0xA3, while the
    // stored bytes stay unchanged.
    if (reg < kOutput)
        return uint8_t(PortLevels(s, reg) ^ s.regs[kPolarity + reg]);
    return s.regs[reg];
}

// Gives the level on the pin itself, without the polarity inversion that the input registers
// apply; -1 means there is no such port or pin.
int cSimTca5555::PinLevel(cSimContext& ctx, int port, int pin)
{
    if (port < 0 || port > 1 || pin < 0 || pin > 7)
        return -1;
    return (PortLevels(*ctx.State<State>(), port) >> pin) & 1;
}

int cSimTca5555::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    int64_t port = 0, pin = 0, v = 0;
    const std::string what = args.empty() ? std::string() : args[0];
    if (what == "pin" && args.size() == 4 && Arg(args, 1, 0, 1, &port) && Arg(args, 2, 0, 7, &pin) &&
        Arg(args, 3, 0, 1, &v)) {
        const uint8_t bit = uint8_t(1u << pin);
        s.outside[port] = uint8_t(v != 0 ? (s.outside[port] | bit) : (s.outside[port] & ~bit));
        return 0;
    }
    if (what == "port" && args.size() == 3 && Arg(args, 1, 0, 1, &port) && Arg(args, 2, 0, 255, &v)) {
        s.outside[port] = uint8_t(v);
        return 0;
    }
    *message = "inputs: pin PORT PIN LEVEL | port PORT BYTE";
    return EINVAL;
}

std::string cSimTca5555::Describe(cSimContext& ctx)
{
    const State& s = *ctx.State<State>();
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "port expander: output %02x %02x, polarity %02x %02x, config %02x %02x, outside %02x %02x, "
                  "pins %02x %02x, %u register writes\ninputs: pin PORT PIN LEVEL | port PORT BYTE\n",
                  s.regs[2], s.regs[3], s.regs[4], s.regs[5], s.regs[6], s.regs[7], s.outside[0], s.outside[1],
                  PortLevels(s, 0), PortLevels(s, 1), s.writes);
    return buf;
}
