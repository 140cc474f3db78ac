#pragma once
// The main board's programmable logic behind /dev/zynq_fpga, as the logic is
// described to behave (register map of the main board):
// - ioctl request 0 reads and 1 writes one register through {int32 map,
//   uint32 value}; the driver's third word (mask) is never touched here;
// - read-only bits (status, version, revision, levels, write pointers,
//   counters, SDI words) keep their value on a write;
// - MAP 90/91 volume and balance: a write with the strobe bit 31 rising moves
//   the requested value (bits 16-25) into the current value (bits 0-9);
// - MAP 54 selects the meter whose peak and average MAP 55/56 return;
// - MAP 32 selects the measurement-memory word that MAP 34 returns; MAP 35/36
//   are the logic's write pointers of the sample and phase rings;
// - MAP 101/102 output mixers: MAP 102 writes a data latch and reads the mixer
//   word at the address in MAP 101; a write to MAP 101 with the strobe bit 31
//   rising stores the latch at that address.
// The side of the logic facing the signals (levels, locks, ring contents) is
// set through inputs (simboard set fpga ...).

#include "SimDevice.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimFpgaMainState_t {
    static constexpr uint32_t kRegisters = 1024;
    static constexpr uint32_t kMeasureWords = 8192;
    static constexpr uint32_t kMeters = 80;
    static constexpr uint32_t kMixerWords = 384;

    uint32_t regs[kRegisters];
    uint32_t readOnly[kRegisters]; // bits a write through the driver cannot change
    uint32_t measure[kMeasureWords];
    uint16_t peak[kMeters];
    uint16_t average[kMeters];
    uint32_t mixer[kMixerWords];
    uint32_t mixerLatch;
    uint32_t volumeStrobes;  // completed volume requests
    uint32_t balanceStrobes;
    uint32_t mixerStrobes;
};

class cSimFpgaMain : public cSimDevice
{
public:
    static const SimModelInfo_t& Info();

    // Request numbers of the kernel driver.
    static constexpr unsigned long kRequestRead = 0;
    static constexpr unsigned long kRequestWrite = 1;

    int Ioctl(cSimContext& ctx, SimFile_t& file, unsigned long request, void* arg) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

    // The logic's answers, without log or faults (the model's own rules).
    static uint32_t ReadRegister(SimFpgaMainState_t& s, uint32_t map);
    static void WriteRegister(SimFpgaMainState_t& s, uint32_t map, uint32_t value);
};
