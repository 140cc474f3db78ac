/*
 * Supplies the storage behind the pointer handling inherited from cSimI2cRegisterChip: a write
 * lands in regs and raises the counter that Describe reports, a read returns the stored byte. Both
 * work on the slot's state block.
 */
#include "SimI2cRegFile.h"

#include "SimContext.h"
#include "SimJson.h"

#include <memory>

namespace {

using State = SimI2cRegFileState_t;

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    const rapidjson::Value* regs = nullptr;
    if (!SimConfigMember(config, "registers", &regs, error))
        return false;
    // Indexes and narrows without a check of its own, relying on the limits handed to
    // SimJsonRegisters: 256 registers, values 0 to 0xFF.
    auto set = [&s](size_t reg, int64_t value) { s.regs[reg] = uint8_t(value); };
    return regs == nullptr || SimJsonRegisters(*regs, sizeof s.regs, 0, 0xFF, set, error);
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimI2cRegFile>(); }

} // namespace

const SimModelInfo_t& cSimI2cRegFile::Info()
{
    static const SimModelInfo_t info{"i2c-regfile", sizeof(State), &Init, &Create};
    return info;
}

SimI2cRegPointer_t& cSimI2cRegFile::Pointer(cSimContext& ctx) { return ctx.State<State>()->pointer; }

// An 8-bit reg cannot leave the 256 entries, and the constant true means no data byte is refused.
bool cSimI2cRegFile::WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value)
{
    State& s = *ctx.State<State>();
    s.regs[reg] = value;
    ++s.writes;
    return true;
}

uint8_t cSimI2cRegFile::ReadRegister(cSimContext& ctx, uint8_t reg) { return ctx.State<State>()->regs[reg]; }

std::string cSimI2cRegFile::Describe(cSimContext& ctx)
{
    return "register file, " + std::to_string(ctx.State<State>()->writes) + " register writes\n";
}
