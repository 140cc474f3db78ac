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
// - MAP 82-85 the four front encoders' position counters (signed 16 bits,
//   wrapping) and MAP 86-89 their switch counters (presses in bits 0-15,
//   releases in bits 16-31, each wrapping at 16 bits), in the order
//   Right-Top, Right-Bottom, Left-Top, Left-Bottom. The logic turns the
//   volume (Left-Top) and balance (Right-Top) knobs into the current field of
//   MAP 90/91 itself: kKnobStep per detent, held within 0..1023.
// - MAP 81 bits 0-8 count the GPIO interrupts (the headphone jack's detect
//   line among them), wrapping at 512.
// - MAP 11 source lock bits (SDI 8-11, MADI 4, AES 0-3 and 17) rise a
//   settable time after a source locks (lock-delay MS, config lockDelayMs;
//   0 at once), as the receivers take time to lock; a lost lock clears its
//   bit at once.
// - MAP 48 bit 31 reads 1 while the SDI clocks (the Si5340's outputs the
//   logic's SDI transceivers take) are ready: at once on a healthy board,
//   never with config sdiClockReady false, or a settable time after the
//   board powered up (config sdiClockReadyAfterMs; input sdi-clock-ready-in
//   MS: from now), as the clock generator takes time to come up after power
//   and after a restart.
// - MAP 48 bits 22-26 select the source whose clock the logic routes to the
//   audio PLL's input (the CS2000's CLK_IN): 0 the logic's own 48 kHz word
//   clock, 2 audio over IP (its media clock, always present), 1 MADI, 3-6
//   the AES inputs 1-4, 11 TOSLINK (a 48 kHz word clock while the source's
//   MAP 11 bit is set), 7-10 SDI inputs 1-4 (the input's line rate while its
//   MAP 11 bit is set and its status word MAP 50-53 reports a locked picture
//   of a known format and rate). Any other code, or a source without its
//   lock, routes no clock.
// The side of the logic facing the signals and the person at the panel
// (levels, locks, ring contents, knobs, switches) is set through inputs
// (simboard set fpga ...; simboard encoder/knob/headphone).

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
    uint32_t lockDelayMs;     // how long a source takes to lock
    uint32_t pendingLocks;    // MAP 11 bits that lock when the delay has passed
    uint64_t pendingLockAtNs; // monotonic time they lock
    uint64_t clockReadyAtNs;  // monotonic time the SDI clocks become ready; 0 none pending
};

class cBoardImage;

class cSimFpgaMain : public cSimDevice
{
public:
    static const SimModelInfo_t& Info();
    // The main logic's state on this board: the slot of /dev/zynq_fpga when
    // it holds this model with a state block of this size; null when the
    // board has no such node or another model sits there (its state is laid
    // out otherwise). Other models reach the logic only through it.
    static SimFpgaMainState_t* Find(cBoardImage& image);
    // Whether the board has a /dev/zynq_fpga node at all, whatever its model.
    static bool HasNode(cBoardImage& image);

    // Request numbers of the kernel driver.
    static constexpr unsigned long kRequestRead = 0;
    static constexpr unsigned long kRequestWrite = 1;

    int Ioctl(cSimContext& ctx, SimFile_t& file, unsigned long request, void* arg) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

    // Volume or balance levels one detent of its knob moves.
    static constexpr int kKnobStep = 8;
    // Encoder numbers of the two knobs the logic acts on itself.
    static constexpr int kBalanceKnob = 0; // Right-Top
    static constexpr int kVolumeKnob = 2;  // Left-Top

    // The logic's answers, without log or faults (the model's own rules).
    static uint32_t ReadRegister(SimFpgaMainState_t& s, uint32_t map);
    static void WriteRegister(SimFpgaMainState_t& s, uint32_t map, uint32_t value);
    // A source's lock bits of MAP 11 found (after the lock delay) or lost.
    static void SetLock(SimFpgaMainState_t& s, uint32_t bits, bool locked);
    // The clock on the audio PLL's input now, in Hz (0: none), as MAP 48's
    // clock select routes it.
    static double PllInputHz(SimFpgaMainState_t& s);
    // The line rate (lines per second) an SDI status word describes: total
    // lines per frame of its format (SMPTE ST 274, 296, 2048-2, 295; NTSC,
    // PAL) times its ST 352 picture rate; 0 when the word reports no lock or
    // an unknown format or rate.
    static double SdiLineRate(uint32_t statusWord);
    // What a person does at the panel, as the logic counts it.
    // Turns encoder n (0-3) by steps detents (negative: anticlockwise).
    static void TurnEncoder(SimFpgaMainState_t& s, int n, int steps);
    static void PressEncoder(SimFpgaMainState_t& s, int n);
    static void ReleaseEncoder(SimFpgaMainState_t& s, int n);
    // Turns a knob (kVolumeKnob or kBalanceKnob) until its level reads level
    // (0-1023): the level moves there and the position counter by one detent
    // per kKnobStep levels (at least one when the level changes).
    static void TurnKnobTo(SimFpgaMainState_t& s, int knob, uint32_t level);
};
