// Rackd's SDI signal handling as a process on the simulated board, the
// signal changed with simboard while Rackd runs: a stable SD input drives
// the SDI_out_HD line high and an HD input low again; an input the logic
// holds locked whose word does not decode as locked makes Rackd toggle the
// logic's QPLL rate bit about once a second.

#include "RackdProcessFixture.h"

#include "SimTca5555.h"

#include <chrono>

namespace {

using namespace testsupport;

// SDI status words: SD 625i25 (PAL) and HD 1080i25 (bit 9 locked, bit 10 the
// SD receive mode, bits 4-7 format, 0-3 rate code).
constexpr uint32_t kSdPal = 0x695;
constexpr uint32_t kHd1080i25 = 0x205;
constexpr uint32_t kLcdControl = 48;

class RackdSdiSignalTest : public cRackdProcessTest
{
protected:
    void Signal(uint32_t word, bool locked)
    {
        Simboard("set fpga sdi-status 0 " + std::to_string(word));
        Simboard(std::string("set fpga lock-sdi 0 ") + (locked ? "1" : "0"));
    }
    // SDI_out_HD: pin 5 of port 1 of the expander at 0x21 on bus 1.
    int HdOut()
    {
        cBoardImage::cLock lock(*mpBoard);
        const int slot = mpBoard->FindSlot("/dev/i2c-1", 0x21);
        return (static_cast<const SimTca5555State_t*>(mpBoard->State(slot))->regs[3] >> 5) & 1;
    }
    bool Qpll() { return (Reg(kLcdControl) >> 29) & 1u; }
};

TEST_F(RackdSdiSignalTest, HdOutLineFollowsAStableInputAndAnUndecodedLockTogglesTheQpll)
{
    StartRackd({});
    ASSERT_TRUE(WaitUntil([&] { return HdOut() == 0; }, kTimeout)) << "driven low at start";
    Signal(kSdPal, true);
    EXPECT_TRUE(WaitUntil([&] { return HdOut() == 1; }, kTimeout)) << "SD in: high";
    Signal(kHd1080i25, true);
    EXPECT_TRUE(WaitUntil([&] { return HdOut() == 0; }, kTimeout)) << "HD in: low";

    // Locked in the logic, unlocked in the word: a toggle about every second.
    Signal(kHd1080i25 & ~0x200u, true);
    int toggles = 0;
    bool bit = Qpll();
    const auto first = std::chrono::steady_clock::now();
    auto last = first;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (Qpll() != bit) {
                bit = !bit;
                last = std::chrono::steady_clock::now();
                ++toggles;
            }
            return toggles >= 3;
        },
        kTimeout))
        << toggles << " toggles";
    // Three toggles take at least two waits of a second (10 ms steps).
    EXPECT_GE(std::chrono::duration_cast<Millis>(last - first).count(), 1900);

    // No lock in the logic: the toggling stops (one toggle may still be on
    // its way while simboard changes the word before the lock).
    Signal(0, false);
    int after = 0;
    bool now = Qpll();
    EXPECT_FALSE(WaitUntil(
        [&] {
            if (Qpll() != now) {
                now = !now;
                ++after;
            }
            return after >= 2;
        },
        Millis(3000)))
        << after << " toggles without a lock";
    EXPECT_TRUE(rackd.Running());
}

} // namespace
