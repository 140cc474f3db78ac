/*
 * Answers on the I2C bus for the EDID memory of an HDMI transmitter. It stores no EDID itself,
 * just a register pointer and the transmitter's address. Each read finds the transmitter's slot
 * again and takes the byte from its state, so the data follows that chip's latest EDID read.
 * Writes are acknowledged and dropped.
 */
#include "SimAdv7511Edid.h"

#include "SimAdv7511.h"
#include "SimContext.h"
#include "SimJson.h"

#include <memory>

namespace {

using State = SimAdv7511EdidState_t;

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    // Default for a config without "main"; the built-in main board has its adv7511 at this
    // address.
    s.mainAddress = 0x39;
    const rapidjson::Value* main = nullptr;
    if (!SimConfigMember(config, "main", &main, error))
        return false;
    int64_t a = 0;
    if (main != nullptr) {
        if (!SimJsonInt(*main, &a) || a < 0 || a > 0x7F) {
            *error = "main must be a 7-bit I2C address";
            return false;
        }
        s.mainAddress = int32_t(a);
    }
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimAdv7511Edid>(); }

// The transmitter's state, or null when the board has none at the address.
SimAdv7511State_t* Transmitter(cSimContext& ctx)
{
    // Searches under this device's own node, so the transmitter must be on the same bus: one at
    // 0x39 on another node is not found.
    const int slot = ctx.Image().FindSlot(ctx.Image().Slot(ctx.Slot()).node, ctx.State<State>()->mainAddress);
    // The model name has to match before the cast below, since another model at that address would
    // have a different state layout.
    if (slot < 0 || std::string(ctx.Image().Slot(slot).model) != cSimAdv7511::Info().name)
        return nullptr;
    return static_cast<SimAdv7511State_t*>(ctx.Image().State(slot));
}

} // namespace

const SimModelInfo_t& cSimAdv7511Edid::Info()
{
    static const SimModelInfo_t info{"adv7511-edid", sizeof(State), &Init, &Create};
    return info;
}

SimI2cRegPointer_t& cSimAdv7511Edid::Pointer(cSimContext& ctx) { return ctx.State<State>()->pointer; }

bool cSimAdv7511Edid::WriteRegister(cSimContext&, uint8_t, uint8_t) { return true; }

uint8_t cSimAdv7511Edid::ReadRegister(cSimContext& ctx, uint8_t reg)
{
    SimAdv7511State_t* t = Transmitter(ctx);
    // reg has 8 bits and memory 256 bytes, so no index is out of range. Without a transmitter each
    // read gives 0xFF, the same value that fills the unused part of a short EDID.
    return t != nullptr ? t->memory[reg] : 0xFF;
}

std::string cSimAdv7511Edid::Describe(cSimContext& ctx)
{
    return Transmitter(ctx) != nullptr ? "ADV7511 EDID memory\n" : "ADV7511 EDID memory without its transmitter\n";
}
