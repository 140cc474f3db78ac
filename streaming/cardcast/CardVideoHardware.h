#pragma once
// The card's video hardware through plat: the media-controller tool run by
// plat::RunCommand, registers through a window of /dev/mem mapped for each
// access (no mapping is shared between threads), and the three reset lines
// as sysfs GPIO outputs of module base 496, created once (CreateLines) and
// released with the object.

#include "VideoHardware.h"

#include <memory>

class cGpioProc;

namespace cardcast {

class cCardVideoHardware : public cVideoHardware
{
public:
    cCardVideoHardware();
    ~cCardVideoHardware() override;
    cCardVideoHardware(const cCardVideoHardware&) = delete;
    cCardVideoHardware& operator=(const cCardVideoHardware&) = delete;

    // Exports the three lines as outputs; false when one failed (its sets
    // then fail).
    bool CreateLines();

    int Run(const std::vector<std::string>& argv, std::string* output) override;
    bool ReadRegister(uint64_t address, uint32_t* value) override;
    bool WriteRegister(uint64_t address, uint32_t value) override;
    bool SetLine(VideoLine line, int level) override;

private:
    std::unique_ptr<cGpioProc> mLines[3];
};

} // namespace cardcast
