/*
 * Models the bus switch as state kept in the simulation context: a write changes the selection in
 * control, and End() copies it to connected, which is what ConnectedChannels() reports. Until
 * End() runs, the old channels therefore still count as connected, although a read already returns
 * the new selection.
 */
#include "SimPca9546a.h"

#include "SimContext.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {
using State = SimPca9546aState_t;
bool Init(void*, const rapidjson::Value*, std::string*) { return true; }
std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimPca9546a>(); }
} // namespace

const SimModelInfo_t& cSimPca9546a::Info()
{
    static const SimModelInfo_t info{"pca9546a", sizeof(State), &Init, &Create};
    return info;
}

int cSimPca9546a::WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len)
{
    State& s = *ctx.State<State>();
    for (size_t i = 0; i < len; ++i) {
        // The upper four bits are dropped and a later byte replaces an earlier one: 0x01 followed
        // by 0x14 leaves 0x04, channel 2.
        s.control = data[i] & 0x0F;
        ++s.writes;
    }
    return int(len);
}

int cSimPca9546a::ReadBytes(cSimContext& ctx, uint8_t* data, size_t len)
{
    State& s = *ctx.State<State>();
    for (size_t i = 0; i < len; ++i)
        data[i] = s.control;
    return 0;
}

void cSimPca9546a::End(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    s.connected = s.control;
}

uint8_t cSimPca9546a::ConnectedChannels(cSimContext& ctx) { return ctx.State<State>()->connected; }

int cSimPca9546a::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    if (args.size() == 1 && args[0] == "reset") {
        State& s = *ctx.State<State>();
        // Both bytes are cleared, so the channels drop without waiting for End(); the write count
        // stays.
        s.control = 0;
        s.connected = 0;
        return 0;
    }
    *message = "inputs: reset";
    return EINVAL;
}

std::string cSimPca9546a::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    char buf[160];
    std::snprintf(buf, sizeof buf, "bus switch: control 0x%02x, connected channels 0x%02x, %u writes\ninputs: reset\n",
                  s.control, s.connected, s.writes);
    return buf;
}
