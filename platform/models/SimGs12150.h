#pragma once
// A GS12150 reclocker behind a Linux spidev node ("/dev/spidev32766.0" on
// the SFP option card), as the chip's SPI port is documented to behave:
// - the node takes the spidev requests: SPI_IOC_WR/RD_MODE, _MODE32,
//   _LSB_FIRST, _BITS_PER_WORD, _MAX_SPEED_HZ and SPI_IOC_MESSAGE(n), whose
//   argument is an array of struct spi_ioc_transfer in the kernel's layout;
// - one frame lasts while chip select is held: the transfers of one message
//   up to a transfer with cs_change set (or the end of the message);
// - a frame starts with a 4-byte command word: bit 7 of the first byte is
//   read (1) or write (0), the next three bytes are the register address;
//   a write frame then carries the 16-bit register value most significant
//   byte first, a read frame shifts the value out on the bytes that follow;
// - the chip talks SPI mode 0 with 8-bit words only: in another mode it
//   drives nothing (reads give 0xFF bytes) and ignores writes.
// Registers are 16 bits wide; addresses 0..255 hold state, others read 0.
//
// Access log: one entry per frame, address = register address, data = the
// bytes of the frame as seen on the wire (for a read: the command word, then
// the bytes the chip returned); the mode requests are logged as Ioctl.

#include "SimDevice.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimGs12150State_t {
    static constexpr uint32_t kRegisters = 256;
    uint16_t regs[kRegisters];
    uint32_t mode;          // SPI mode bits as last set (SPI_MODE_x, flags)
    uint32_t maxSpeedHz;
    uint8_t bitsPerWord;    // 0 means 8
    uint8_t lsbFirst;
    uint16_t reserved;
    uint32_t frames;        // frames received
    uint32_t writes;        // register writes taken
};

class cSimGs12150 : public cSimDevice
{
public:
    static const SimModelInfo_t& Info();

    int Ioctl(cSimContext& ctx, SimFile_t& file, unsigned long request, void* arg) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

private:
    int Message(cSimContext& ctx, void* arg, size_t size);
    int Setting(cSimContext& ctx, unsigned long request, void* arg);
};
