#pragma once
// The Si5340 clock generator of the SDI video clocks, as the main board wires
// it: the logic programs it (control register MAP 48: bit 16 program request,
// bit 17 configuration select; bit 31 SDI clocks ready) and its active-low
// loss-of-lock output drives GPIO line 878 ("Si5340LOLn", controller 874 pin
// 4). The generator locks only with the configuration that matches the
// board's reference (lockConfig): the line reads high (locked) while the SDI
// clocks are ready, no programming is requested and the selected
// configuration is lockConfig; it reads low otherwise.
//
// The model serves the line's sysfs files itself: list it in the profile
// before the "/sys/class/gpio" tree, at node "/sys/class/gpio/gpio878". The
// line exists (gpio878, its "value" and "direction") while the tree has it
// exported; it is an input: "value" takes no writes.
//
// Config: {"lockConfig": 0 or 1 (default 0), "lost": false}. Inputs:
// "lock-config N", "lost 0/1" (the reference is gone: never locked).

#include "SimDevice.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimSi5340State_t {
    uint8_t lockConfig;
    uint8_t lost;
    uint8_t reserved[2];
    uint32_t reads;
};

class cSimSi5340 : public cSimDevice
{
public:
    static const SimModelInfo_t& Info();
    static constexpr int kLine = 878;

    int Open(cSimContext& ctx, SimFile_t& file) override;
    ssize_t Read(cSimContext& ctx, SimFile_t& file, void* buf, size_t count) override;
    ssize_t Write(cSimContext& ctx, SimFile_t& file, const void* buf, size_t count) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

    // The loss-of-lock line's level now (1 = locked).
    static int LineLevel(cSimContext& ctx);
};
