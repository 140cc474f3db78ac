#pragma once
// What the video control drives on the card: the media-controller tool,
// the logic's registers and the video path's three reset lines. An
// interface, so the control's rules are tested against fakes and run on
// the card (or the simulated card) through CardVideoHardware.

#include <cstdint>
#include <string>
#include <vector>

namespace cardcast {

enum class VideoLine { VidIoInRst = 1, AResetN = 2, AxisEnable = 3 }; // pins of GPIO module 496

class cVideoHardware
{
public:
    virtual ~cVideoHardware() = default;
    // Runs the command (argument vector, no shell); its exit status (0
    // success), -1 when it could not start. Its output goes to *output.
    virtual int Run(const std::vector<std::string>& argv, std::string* output) = 0;
    // One 32-bit logic register through its 4 KiB window; true on success.
    virtual bool ReadRegister(uint64_t address, uint32_t* value) = 0;
    virtual bool WriteRegister(uint64_t address, uint32_t value) = 0;
    // Drives a reset line; true on success.
    virtual bool SetLine(VideoLine line, int level) = 0;
};

} // namespace cardcast
