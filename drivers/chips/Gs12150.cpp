/*
 * Programs a GS12150 through spidev with fixed-size register frames. Init opens the descriptor
 * that WriteReg and ReadReg then use, and Close, also run by the destructor, gives it up. Which of
 * the card's reclockers answers is decided outside this class, so the caller sets the selector
 * lines first.
 */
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
    int rc = WriteReg(kRegUnlock, 0xAD, 0x00);
    // A program told to stop during its start leaves the reclocker
    // unprogrammed: its next start programs it.
    if (!plat::SleepMsUnlessStopped(1000))
        return 1;
    rc |= WriteReg(kRegMode, 0x20, muMode);
    if (!plat::SleepMsUnlessStopped(1000))
        return 1;
    // Says that the sequence ran to its end; whether its writes succeeded is in rc.
    mbInitialised = true;
    return rc;
}

int cGs12150::WriteReg(uint32_t address, uint8_t data0, uint8_t data1)
{
    std::fprintf(stderr, "Writing REG 0x%08lx\n", static_cast<unsigned long>(address));
    // Selecting slot 1, for example, sends 60 00 00 14 03 82.
    const uint8_t frame[6] = {kWriteCommand, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address),
                              data0, data1};
    return SpiWrite(miFd, frame, sizeof frame) == 0 ? 0 : 1;
}

int cGs12150::ReadReg(uint32_t address, int16_t* value)
{
    const uint8_t header[4] = {kReadCommand, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
    uint8_t bytes[2] = {0, 0};
    const int rc = SpiWriteRead(miFd, header, sizeof header, bytes, sizeof bytes, false) == 0 ? 0 : 1;
    *value = int16_t(uint16_t(bytes[0] << 8 | bytes[1]));
    // Bytes FF FE give the value -2; the cast to uint16_t prints it as 0xfffe, without sign
    // extension.
    std::printf("Register[0x%x] 0x%x\n", unsigned(address), unsigned(uint16_t(*value)));
    return rc;
}

int cGs12150::SelectInput(bool slot1)
{
    int16_t readBack = 0;
    const int rc = WriteReg(kRegInputSelect, 0x03, slot1 ? 0x82 : 0x83);
    // The value read back is printed by ReadReg and not compared; the result covers the two
    // transfers.
    return rc | ReadReg(kRegInputSelect, &readBack);
}

void cGs12150::Close()
{
    if (miFd >= 0)
        plat::Close(miFd);
    miFd = -1;
}
