#pragma once
// The Linux I2C character device /dev/i2c-<n> of one bus, as i2c-dev serves
// it: I2C_SLAVE/I2C_SLAVE_FORCE (0x703/0x706) store the address that plain
// read()/write() use (above 0x7F: EINVAL; I2C_SLAVE on an address a kernel
// driver owns: EBUSY); I2C_RDWR (0x707) runs one combined transfer of up to
// 42 messages of at most 8192 bytes each (struct i2c_rdwr_ioctl_data of
// struct i2c_msg), joined by repeated starts and ended by one STOP, and
// returns the number of messages; I2C_FUNCS reports plain I2C.
//
// A message to an address nobody acknowledges fails the transfer with ENXIO
// (a NACK, as the board's I2C controller reports it); the messages before it
// took effect, read data reaches the caller only when the whole transfer
// succeeded. Chips answer on the bus itself or behind a channel that a bus
// switch on it has connected (see cSimI2cChip); several chips answering one
// address see the same writes and their read data is wired-AND.
//
// Faults: on the bus slot at an I2C address (or any) fail the message to that
// address before any chip sees it; on a chip slot at a register (see
// FaultAddress) fail that chip's message. Every message is logged on the slot
// of the chip that took it (address = I2C address, data = the bytes), a
// message nobody took on the bus slot.
//
// Config: {"kernelBound": [addresses]}.

#include "SimDevice.h"
#include "SimModelCatalogue.h"

#include <cstdint>
#include <string>
#include <vector>

struct SimI2cBusState_t {
    static constexpr uint32_t kMaxBound = 8;
    uint32_t transfers;
    uint32_t nacks;
    uint32_t boundCount;
    uint8_t bound[kMaxBound]; // addresses a kernel driver owns
};

class cSimI2cBus : public cSimDevice
{
public:
    static const SimModelInfo_t& Info();

    static constexpr uint32_t kMaxMessages = 42;   // I2C_RDWR_IOCTL_MAX_MSGS
    static constexpr uint32_t kMaxMessageLen = 8192;

    int Open(cSimContext& ctx, SimFile_t& file) override;
    ssize_t Read(cSimContext& ctx, SimFile_t& file, void* buf, size_t count) override;
    ssize_t Write(cSimContext& ctx, SimFile_t& file, const void* buf, size_t count) override;
    int Ioctl(cSimContext& ctx, SimFile_t& file, unsigned long request, void* arg) override;
    std::string Describe(cSimContext& ctx) override;

    struct Message_t {
        uint16_t address;
        bool read;
        uint8_t* data;
        uint32_t len;
    };
    // Runs one transfer; 0 or the errno it failed with. Read data lands in
    // the messages' buffers only on success.
    static int Transfer(cSimContext& ctx, const std::vector<Message_t>& messages);
    // Slots of the chips that answer address on segment now (present, on the
    // segment or behind a connected switch channel).
    static std::vector<int> Responders(cSimContext& ctx, const std::string& segment, uint16_t address);

private:
    static int RdWr(cSimContext& ctx, void* arg);
};
