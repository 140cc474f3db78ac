#pragma once
// A board profile: which devices the simulated board has and how they start.
//
// {
//   "board": "main",
//   "devices": [
//     {"node": "/dev/zynq_fpga", "model": "zynq-main", "config": {...}},
//     {"node": "/dev/i2c-0", "address": 84, "model": "m24512", "config": {...}},
//     ...
//   ],
//   "optionCard": {"type": 5}        (read by the option-card models)
// }
//
// "address" may be a number or a text such as "0x54"; it defaults to -1 (a
// device node of its own). Unknown members are kept in the image's copy of
// the profile for models that read board-wide settings.

#include <cstdint>
#include <string>
#include <vector>

struct SimDeviceSpec_t {
    std::string node;
    int64_t address = -1;
    std::string model;
    std::string config; // the "config" object as JSON text, empty when absent
    bool absent = false;
};

class cSimProfile
{
public:
    // Parses a profile; false with a reason when it is not one (unknown model,
    // wrong types, duplicate node/address).
    bool Parse(const std::string& json, std::string* error);
    bool LoadFile(const std::string& path, std::string* error);

    // The healthy default board of that name ("main" or "card"): starts
    // without waiting. False for an unknown name.
    static bool Default(const std::string& board, cSimProfile* out);
    static const char* DefaultText(const std::string& board);

    const std::string& Board() const { return msBoard; }
    const std::vector<SimDeviceSpec_t>& Devices() const { return mDevices; }
    const std::string& Text() const { return msText; }

private:
    std::string msBoard;
    std::vector<SimDeviceSpec_t> mDevices;
    std::string msText;
};
