#pragma once
// The diagnostic area (I2C address 0x51) of the SFP module whose serial-ID
// area (model "sfp" at 0x50) sits on the same segment: page select, status,
// flash control and pages, as cSimSfpModule describes them. It keeps no
// state of its own; without its "sfp" sibling it never answers.

#include "SimI2cChip.h"
#include "SimModelCatalogue.h"

struct SimSfpModuleState_t;

class cSimSfpDiag : public cSimI2cChip
{
public:
    static const SimModelInfo_t& Info();

    int Begin(cSimContext& ctx, bool read) override;
    int WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len) override;
    int ReadBytes(cSimContext& ctx, uint8_t* data, size_t len) override;
    void End(cSimContext& ctx) override;
    int64_t FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

private:
    static SimSfpModuleState_t* Module(cSimContext& ctx);
};
