/*
 * Describes the "lcd-driver" model to the catalogue, with a SimI2cRegisters_t block that the base
 * class's InitRegisters fills from the config.
 */
#include "SimLcdDriver.h"

#include <memory>

namespace {
bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    return cSimI2cRegisterChip::InitRegisters(*static_cast<SimI2cRegisters_t*>(state), config, error);
}
std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimLcdDriver>(); }
} // namespace

const SimModelInfo_t& cSimLcdDriver::Info()
{
    static const SimModelInfo_t info{"lcd-driver", sizeof(SimI2cRegisters_t), &Init, &Create};
    return info;
}
