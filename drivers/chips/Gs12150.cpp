#include "Gs12150.h"

#include "Plat.h"
#include "SpiDev.h"

#include <cstdio>

namespace {
constexpr uint8_t kWriteCommand = 0x60;
constexpr uint8_t kReadCommand = 0xA1;
} // namespace

cGs12150::cGs12150(uint8_t mode) : muMode(mode) {}

cGs12150::~cGs12150() { Close(); }

int cGs12150::Init()
{
    Close(); // a set-up again must not leave the earlier descriptor open
    miFd = SpiOpen(kDevice);
    if (miFd < 0)
        return 1;
    WriteReg(kRegUnlock, 0xAD, 0x00);
    plat::SleepMs(1000);
    WriteReg(kRegMode, 0x20, muMode);
    plat::SleepMs(1000);
    mbInitialised = true;
    return 0;
}

void cGs12150::WriteReg(uint32_t address, uint8_t data0, uint8_t data1)
{
    std::fprintf(stderr, "Writing REG 0x%08lx\n", static_cast<unsigned long>(address));
    const uint8_t frame[6] = {kWriteCommand, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address),
                              data0, data1};
    SpiWrite(miFd, frame, sizeof frame);
}

int16_t cGs12150::ReadReg(uint32_t address)
{
    const uint8_t header[4] = {kReadCommand, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
    uint8_t value[2] = {0, 0};
    SpiWriteRead(miFd, header, sizeof header, value, sizeof value, false);
    const int16_t v = int16_t(uint16_t(value[0] << 8 | value[1]));
    std::printf("Register[0x%x] 0x%x\n", unsigned(address), unsigned(uint16_t(v)));
    return v;
}

int cGs12150::SelectInput(bool slot1)
{
    WriteReg(kRegInputSelect, 0x03, slot1 ? 0x82 : 0x83);
    ReadReg(kRegInputSelect);
    return 0;
}

void cGs12150::Close()
{
    if (miFd >= 0)
        plat::Close(miFd);
    miFd = -1;
}
