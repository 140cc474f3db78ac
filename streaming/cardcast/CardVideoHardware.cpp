/*
 * Runs commands, reads and writes single 32-bit registers, and drives three GPIO outputs for the
 * video path. SetLine fails until CreateLines has filled the slots; register accesses need no
 * set-up, since each opens a window of its own.
 */
#include "CardVideoHardware.h"

#include "Plat.h"
#include "cardservice/FpgaDev.h"
#include "GpioProc.h"

namespace cardcast {

namespace {

// The card's video GPIO controller (not one of the main board's modules).
constexpr int kVideoGpioBase = 496;
constexpr uint64_t kWindowMask = ~uint64_t(0xFFF);

const char* LineName(int index)
{
    static const char* const kNames[] = {"VidIoInRst", "AResetN", "AxisEnable"};
    return kNames[index];
}

} // namespace

cCardVideoHardware::cCardVideoHardware() = default;
cCardVideoHardware::~cCardVideoHardware() = default;

bool cCardVideoHardware::CreateLines()
{
    bool ok = true;
    // A line that fails to open does not end the loop: the later ones are still created, and only
    // the result turns false.
    for (int i = 0; i < 3; ++i) {
        mLines[i] = std::make_unique<cGpioProc>(static_cast<eGpioProcModule>(kVideoGpioBase),
                                                static_cast<eGpioProcPinNum>(i + 1), LineName(i), GPIO_TYPE_OUTPUT);
        ok = ok && mLines[i]->IsOpen();
    }
    return ok;
}

int cCardVideoHardware::Run(const std::vector<std::string>& argv, std::string* output)
{
    return plat::RunCommand(argv, output);
}

bool cCardVideoHardware::ReadRegister(uint64_t address, uint32_t* value)
{
    // The address splits into a 4 KiB page and an offset in it: 0xA0012034 opens 0xA0012000 and
    // reads at 0x034. On failure *value stays untouched.
    cardd::FpgaDev window(address & kWindowMask);
    cardd::RwFpgaRegister_t reg{static_cast<uint32_t>(address & 0xFFF), 0, 0};
    // FpgaDev reports failure as true.
    if (window.Open() || window.ReadReg(&reg))
        return false;
    *value = static_cast<uint32_t>(reg.value);
    return true;
}

bool cCardVideoHardware::WriteRegister(uint64_t address, uint32_t value)
{
    cardd::FpgaDev window(address & kWindowMask);
    cardd::RwFpgaRegister_t reg{static_cast<uint32_t>(address & 0xFFF), value, 0xFFFFFFFFull};
    return !window.Open() && !window.Write(&reg);
}

bool cCardVideoHardware::SetLine(VideoLine line, int level)
{
    // VideoLine counts from 1 and mLines from 0; a null slot means CreateLines has not run.
    const int index = static_cast<int>(line) - 1;
    if (index < 0 || index > 2 || mLines[index] == nullptr)
        return false;
    return mLines[index]->SetPin(level != 0 ? GPIO_STATE_HIGH : GPIO_STATE_LOW) == 0;
}

} // namespace cardcast
