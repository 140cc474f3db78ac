/*
 * Answers for the SFP diagnostic area by forwarding to the module model at 0x50 on the same
 * segment. Module() finds that sibling's state, and the transfer, input and text calls pass it to
 * the static functions of cSimSfpModule, so both addresses work on one state. Begin() has to
 * accept a transfer before bytes are moved.
 */
#include "SimSfpDiag.h"

#include "SimContext.h"
#include "SimSfpModule.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct DiagState_t {
    uint32_t unused;
};

bool Init(void*, const rapidjson::Value* config, std::string* error)
{
    if (config != nullptr) {
        *error = "sfp-diag takes no config (the module at 0x50 holds it)";
        return false;
    }
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimSfpDiag>(); }

} // namespace

const SimModelInfo_t& cSimSfpDiag::Info()
{
    static const SimModelInfo_t info{"sfp-diag", sizeof(DiagState_t), &Init, &Create};
    return info;
}

SimSfpModuleState_t* cSimSfpDiag::Module(cSimContext& ctx)
{
    cBoardImage& image = ctx.Image();
    const int slot = image.FindSlot(image.Slot(ctx.Slot()).node, 0x50);
    // Another kind of chip may sit at 0x50, and its state must not be cast to SimSfpModuleState_t,
    // so the model name is checked first.
    if (slot < 0 || std::strncmp(image.Slot(slot).model, "sfp", kSimModelLen) != 0)
        return nullptr;
    return static_cast<SimSfpModuleState_t*>(image.State(slot));
}

int cSimSfpDiag::Begin(cSimContext& ctx, bool)
{
    SimSfpModuleState_t* s = Module(ctx);
    return s != nullptr && s->present ? 0 : ENXIO; // a NACK
}

int cSimSfpDiag::WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len)
{
    // Relies on Begin() having found the module; without one, Begin() answers ENXIO. ReadBytes()
    // has the same precondition.
    return cSimSfpModule::DiagWrite(*Module(ctx), data, len);
}

int cSimSfpDiag::ReadBytes(cSimContext& ctx, uint8_t* data, size_t len)
{
    cSimSfpModule::DiagRead(*Module(ctx), data, len);
    return 0;
}

void cSimSfpDiag::End(cSimContext& ctx)
{
    if (SimSfpModuleState_t* s = Module(ctx))
        cSimSfpModule::DiagEnd(*s);
}

int64_t cSimSfpDiag::FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len)
{
    // The first byte of a write is the register address, so it names the target. Without data the
    // address is where pointerB stands.
    if (data != nullptr && len > 0)
        return data[0];
    SimSfpModuleState_t* s = Module(ctx);
    return s != nullptr ? s->pointerB : -1;
}

int cSimSfpDiag::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    SimSfpModuleState_t* s = Module(ctx);
    if (s == nullptr) {
        *message = "no sfp model at 0x50 on this segment";
        return ENODEV;
    }
    return cSimSfpModule::Input(*s, args, message);
}

std::string cSimSfpDiag::Describe(cSimContext& ctx)
{
    SimSfpModuleState_t* s = Module(ctx);
    return s != nullptr ? cSimSfpModule::Text(*s) : "no sfp model at 0x50 on this segment\n";
}
