/*
 * Registers the "command" model, which needs no state bytes, accepts its config unchecked and only
 * describes itself, since its faults are handled elsewhere.
 */
#include "SimCommandNode.h"

#include <memory>

namespace {
bool Init(void*, const rapidjson::Value*, std::string*) { return true; }
std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimCommandNode>(); }
} // namespace

const SimModelInfo_t& cSimCommandNode::Info()
{
    static const SimModelInfo_t info{"command", 0, &Init, &Create};
    return info;
}

std::string cSimCommandNode::Describe(cSimContext&)
{
    return "external command; set a fault to make it fail with that exit status\n";
}
