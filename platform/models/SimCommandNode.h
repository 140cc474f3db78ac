#pragma once
// A node "cmd:<program>" that gives an external command's faults a place:
// a fault set on it makes plat::RunCommand of that program return the fault's
// number as its exit status (simboard fault cmd:ip --errno 2). Holds no state.

#include "SimDevice.h"
#include "SimModelCatalogue.h"

class cSimCommandNode : public cSimDevice
{
public:
    static const SimModelInfo_t& Info();
    std::string Describe(cSimContext& ctx) override;
};
