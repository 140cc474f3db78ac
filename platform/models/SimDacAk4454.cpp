/*
 * Simulates the AK4454 DAC as a plain register array: Init loads the power-on values, bus writes
 * store a byte and reads return it, with no side effects. Addresses past the array are
 * acknowledged on write and read as 0. Describe turns the attenuation registers into decibels
 * through AttenuationTenthsDb.
 */
#include "SimDacAk4454.h"

#include "SimContext.h"

#include <climits>
#include <cstdio>
#include <memory>

namespace {

using State = SimDacAk4454State_t;

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    if (config != nullptr && !config->IsObject()) {
        *error = "config is not an object";
        return false;
    }
    s.regs[0x00] = 0x0D; // 32-bit MSB-justified input, normal operation (RSTN 1)
    s.regs[0x01] = 0x22;
    for (uint8_t reg : cSimDacAk4454::kAttenuationRegs)
        s.regs[reg] = 0xFF;
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimDacAk4454>(); }

} // namespace

const SimModelInfo_t& cSimDacAk4454::Info()
{
    static const SimModelInfo_t info{"ak4454", sizeof(State), &Init, &Create};
    return info;
}

SimI2cRegPointer_t& cSimDacAk4454::Pointer(cSimContext& ctx) { return ctx.State<State>()->pointer; }

bool cSimDacAk4454::WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value)
{
    if (reg < State::kCount)
        ctx.State<State>()->regs[reg] = value;
    return true;
}

uint8_t cSimDacAk4454::ReadRegister(cSimContext& ctx, uint8_t reg)
{
    return reg < State::kCount ? ctx.State<State>()->regs[reg] : 0;
}

// The channel (0-3) indexes kAttenuationRegs, because the registers are not contiguous.
// Half-decibel steps are 5 tenths each: code 245 gives (245 - 255) * 5 = -50, or -5.0 dB. Code 0
// would compute to -1275, so mute gets a value no real code can produce.
int32_t cSimDacAk4454::AttenuationTenthsDb(const State& s, int channel)
{
    const int code = s.regs[kAttenuationRegs[channel]];
    return code == 0 ? INT32_MIN : (code - 255) * 5;
}

std::string cSimDacAk4454::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    std::string out = "AK4454: control 0x";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02x, attenuation dB:", unsigned(s.regs[0]));
    out += buf;
    for (int ch = 0; ch < 4; ++ch) {
        int32_t t = AttenuationTenthsDb(s, ch);
        if (t == INT32_MIN)
            std::snprintf(buf, sizeof buf, " mute");
        else
            std::snprintf(buf, sizeof buf, " %.1f", t / 10.0);
        out += buf;
    }
    return out + "\n";
}
