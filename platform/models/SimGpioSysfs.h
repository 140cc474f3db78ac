#pragma once
// The kernel's sysfs GPIO tree /sys/class/gpio of the board's GPIO
// controllers, as the kernel serves it:
//   export / unexport   write a line number ("915", a trailing newline or
//                       zero byte is fine): EINVAL for a number no controller
//                       has, EBUSY when already exported (export), EINVAL
//                       when not exported (unexport);
//   gpio<N>/            exists while N is exported (open it with O_DIRECTORY
//                       to test that);
//   gpio<N>/direction   reads "in\n" or "out\n"; takes "in", "out" (drive
//                       low), "high", "low";
//   gpio<N>/value       reads "0\n" or "1\n" from the file position; takes a
//                       number (non-zero: high) on an output, EPERM on an
//                       input.
// Writes ignore the file position, as sysfs attributes do. A line's direction
// and output level stay when it is unexported.
//
// An input reads the level the outside world drives (default low; set it in
// the profile or with an input). Faults match the line number.
//
// Config: {"controllers": [{"base": 874, "count": 16}, ...] (default the
//          main board's 874, 890 and 906 with 16 lines each),
//          "inputs": {"915": 1, ...}}  outside levels.
// Inputs: "line N LEVEL".

#include "SimDevice.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimGpioLine_t {
    int32_t number;
    uint8_t exported;
    uint8_t output;
    uint8_t value;   // driven level when output
    uint8_t outside; // level driven from outside when input
};

struct SimGpioSysfsState_t {
    static constexpr uint32_t kMaxLines = 128;
    uint32_t count;
    uint32_t exports;
    SimGpioLine_t lines[kMaxLines];
};

class cBoardImage;

class cSimGpioSysfs : public cSimDevice
{
public:
    static const SimModelInfo_t& Info();

    // The unit's GPI contacts 1..kGpiCount are inputs kGpiFirstLine onwards
    // (high while the contact is closed).
    static constexpr int kGpiFirstLine = 906;
    static constexpr int kGpiCount = 4;

    int Open(cSimContext& ctx, SimFile_t& file) override;
    ssize_t Read(cSimContext& ctx, SimFile_t& file, void* buf, size_t count) override;
    ssize_t Write(cSimContext& ctx, SimFile_t& file, const void* buf, size_t count) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

    // The level on line number (0 or 1), -1 when no controller has it. For
    // models wired to a GPIO line (the EEPROM's write control).
    static int LineLevel(cSimContext& ctx, int number);
    // The first slot of this model on the board, -1 when none.
    static int FindSlot(cBoardImage& image);
};
