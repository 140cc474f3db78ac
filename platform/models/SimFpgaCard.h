#pragma once
// The analysis card's programmable logic behind /dev/mem, as its register
// map describes it. One slot serves three 4 KiB windows:
//
// - measurement window, 0x80030000: 0x0 index register (read back as
//   written), 0x4 loudness write pointer, 0x8 phase write pointer (both read
//   only), 0xC data register: the measurement-memory word the index selects
//   (13 address bits); 0x10 and 0x14 plain read/write words (the streaming
//   publisher's channel selection). The memory holds 8 loudness pages of
//   256 words (channel c's 64-bit power sum in words 2c, 2c+1, high word
//   first) at 0x000, 8 peak pages (word c = channel c's peak) at 0x800,
//   4 phase pages of 128 words (pair i's three sums in words 3i..3i+2) at
//   0x1000 and the 80 meters (peak << 16 | average) at 0x1800.
// - SDI window, 0x80000000: 0x4 video input select (read/write), 0x14/0x18
//   the status words of inputs 0 and 1, 0x20/0x24 their second words (read
//   only).
// - stream window, 0x80020000: 0x20 a plain read/write word.
// Other offsets read 0 and ignore writes (the logic decodes only its
// registers).
//
// Blocks: each completed block writes the channels' powers and peaks into
// the next loudness page and the pairs' sums into the next phase page, then
// moves both write pointers into the range that designates those pages (a
// loudness block in page p: 0 for page 0, 80 + 128 (p - 1) otherwise; a
// phase block in page q: 128 q). The block clock runs every 100 ms of the
// plat clock, completes a block at each read of the loudness write pointer
// (the reader paces the logic, for tests that must see every block once),
// or only when told. A channel carries its steady input unless a queued
// programme block names it; a queued block is consumed by the next block.
//
// The signal side (meters, powers and peaks, phase sums, programme blocks,
// SDI status words and their lock) is set through inputs (simboard set
// /dev/mem ...; see Describe).

#include "SimDevice.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimFpgaCardState_t {
    static constexpr uint32_t kWindowWords = 1024;
    static constexpr uint32_t kMeasureWords = 0x2000;
    static constexpr uint32_t kChannels = 80;
    static constexpr uint32_t kPairs = 40;
    static constexpr uint32_t kLoudnessPages = 8;
    static constexpr uint32_t kPhasePages = 4;
    static constexpr uint32_t kQueueBlocks = 2048;
    static constexpr uint32_t kLanes = 8; // channels one queued block may name

    struct Lane_t {
        uint32_t channel;
        uint32_t peak;
        uint64_t power;
    };
    struct QueuedBlock_t {
        uint32_t lanes;
        uint32_t reserved;
        Lane_t lane[kLanes];
    };

    uint32_t index;
    uint32_t luWp;
    uint32_t phWp;
    uint32_t nextLuPage;
    uint32_t nextPhPage;
    uint32_t clock; // SimCardClock_e
    uint64_t lastBlockNs;
    uint64_t blocks; // completed so far
    uint32_t measure[kMeasureWords];
    uint32_t streamIndices[2]; // 0x80030010, 0x80030014
    uint32_t streamWord;       // 0x80020020
    uint32_t videoSelect;      // 0x80000004
    uint32_t sdiStatus[2];
    uint32_t sdiWord2[2];
    uint64_t power[kChannels]; // steady inputs
    uint32_t peak[kChannels];
    uint32_t phase[kPairs][3];
    uint32_t queueHead;
    uint32_t queueCount;
    QueuedBlock_t queue[kQueueBlocks];
};

enum SimCardClock_e : uint32_t {
    SimCardClock_Off = 0,     // blocks only when told (input "block")
    SimCardClock_Time = 1,    // one block per 100 ms of the plat clock
    SimCardClock_Reader = 2,  // one block per read of the loudness write pointer
};

class cSimFpgaCard : public cSimDevice
{
public:
    static const SimModelInfo_t& Info();

    static constexpr uint64_t kSdiBase = 0x80000000ull;
    static constexpr uint64_t kStreamBase = 0x80020000ull;
    static constexpr uint64_t kMeasureBase = 0x80030000ull;
    static constexpr uint64_t kBlockNs = 100000000ull;

    bool ServesWindow(cSimContext& ctx, uint64_t physBase, size_t size) override;
    int WindowRead32(cSimContext& ctx, uint64_t physBase, uint32_t offset, uint32_t* value) override;
    int WindowWrite32(cSimContext& ctx, uint64_t physBase, uint32_t offset, uint32_t value) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

    // The logic's own rules, without log or faults; nowNs is the plat clock.
    static uint32_t ReadRegister(SimFpgaCardState_t& s, uint64_t address, uint64_t nowNs);
    static void WriteRegister(SimFpgaCardState_t& s, uint64_t address, uint32_t value);
    // Completes one block (loudness and phase pages, write pointers).
    static void CompleteBlock(SimFpgaCardState_t& s);
    // The loudness write pointer after a block in page p.
    static uint32_t LoudnessPointerOf(uint32_t page);
};
