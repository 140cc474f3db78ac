// Register access semantics of cFpgaDev/cFpgaCore on the simulated logic.
#include "DriverFixture.h"
#include "FpgaCore.h"
#include "FpgaGain.h"
#include "FpgaReg.h"
#include "StopDeadline.h"

#include <cerrno>

namespace {

// Drives the cFpgaCore singleton against simulated registers and checks its return codes, the
// resulting words and the exact bus traffic. A test seeds a register with SetReg(), may arm a
// limited number of failures with Fault(), and calls Mark() just before the calls whose accesses
// it compares. The core's access calls give 0 on success and 1 on failure. Waits run on the fake
// clock, so the reset sequence can be timed to the nanosecond. The last test covers the plain dB
// conversion and needs no fixture.
class FpgaDevTest : public cDriverFixture
{
};

TEST_F(FpgaDevTest, ReadMasksKeepOnlyTheMaskedBitsInPlace)
{
    SetReg(200, 0xDEADBEEF);
    cFpgaCore* core = cFpgaCore::GetInstance();
    struct Case {
        uint32_t mask;
        uint32_t expected;
    } cases[] = {{0, 0xDEADBEEF}, {0xFFFFFFFF, 0xDEADBEEF}, {0x10, 0x0}, {0x20, 0x20}, {0xFFFF0000, 0xDEAD0000}};
    // Mask 0 reads the whole word; other masks are a plain AND with no shift down. The low byte
    // 0xEF has bit 4 clear and bit 5 set, so mask 0x10 gives 0 and mask 0x20 gives 0x20, not 1.
    for (const Case& c : cases) {
        FpgaRegister reg{200, 0, c.mask};
        EXPECT_EQ(core->Read(&reg), 0);
        EXPECT_EQ(reg.value, c.expected) << std::hex << c.mask;
    }
}

TEST_F(FpgaDevTest, PlainWriteStoresValueAndMaskWholeWord)
{
    // Starting from all ones makes a preserved bit visible: the result is 0x12345678 & 0xFFFF =
    // 0x5678, with the upper half gone.
    SetReg(200, 0xFFFFFFFF);
    cFpgaCore* core = cFpgaCore::GetInstance();
    FpgaRegister reg{200, 0x12345678, 0x0000FFFF};
    EXPECT_EQ(core->WriteReg(&reg), 0);
    EXPECT_EQ(Reg(200), 0x00005678u); // the other bits are not preserved
    // For a plain write mask 0 means no bits, so the register becomes 0; on a read the same mask
    // means the whole word.
    FpgaRegister zero{200, 0x12345678, 0};
    EXPECT_EQ(core->WriteReg(&zero), 0);
    EXPECT_EQ(Reg(200), 0u);
}

TEST_F(FpgaDevTest, WriteVerifyChangesOnlyMaskedBits)
{
    SetReg(200, 0xFFFFFFFF);
    cFpgaCore* core = cFpgaCore::GetInstance();
    Mark();
    FpgaRegister reg{200, 0x00400000, 0x00C00000};
    EXPECT_EQ(core->WriteVerify(&reg), 0);
    EXPECT_EQ(Reg(200), 0xFF7FFFFFu);
    // The merge is (0xFFFFFFFF & ~0x00C00000) | 0x00400000 = 0xFF7FFFFF: read, write, then a
    // second read that does the verifying.
    const std::vector<SimAccess_t> expected = {
        {'R', 200, 0xFFFFFFFF}, {'W', 200, 0xFF7FFFFF}, {'R', 200, 0xFF7FFFFF}};
    EXPECT_EQ(Accesses(), expected);
}

TEST_F(FpgaDevTest, WriteVerifyWithMaskZeroWritesNothing)
{
    cFpgaCore* core = cFpgaCore::GetInstance();
    Mark();
    FpgaRegister reg{200, 0x1234, 0};
    EXPECT_EQ(core->WriteVerify(&reg), 0);
    EXPECT_TRUE(Accesses().empty());
    EXPECT_EQ(core->WriteVerify(nullptr), 0);
}

TEST_F(FpgaDevTest, WriteVerifyReportsReadOnlyBitsAsMismatch)
{
    // Bits 12-13 of the control register are the board revision (read only).
    cFpgaCore* core = cFpgaCore::GetInstance();
    const uint32_t before = Reg(48);
    // Asks for both revision bits to be 1, which mismatches only while the simulated revision is
    // not already 3.
    FpgaRegister reg{48, 0x00003000, 0x00003000};
    EXPECT_EQ(core->WriteVerify(&reg), 1);
    EXPECT_EQ(Reg(48) & 0x3000u, before & 0x3000u);
    EXPECT_EQ(core->WriteVerifyWord(1, 0x1), 1); // version word
}

TEST_F(FpgaDevTest, WriteVerifyWritesNothingWhenTheFirstReadFails)
{
    SetReg(200, 0xF0F0F0F0);
    cFpgaCore* core = cFpgaCore::GetInstance();
    Fault(200, SimFault_Read, 1);
    Mark();
    FpgaRegister reg{200, 0x1, 0x1};
    EXPECT_EQ(core->WriteVerify(&reg), 1);
    // The other bits come from that first read, so without it there is no word to merge into.
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Reg(200), 0xF0F0F0F0u);
    EXPECT_EQ(core->GetLastError(), 5);
}

TEST_F(FpgaDevTest, InjectedFailuresFailTheAccessAndThenClear)
{
    cFpgaCore* core = cFpgaCore::GetInstance();
    // Two failures are armed: the first two writes leave the register at 0 and the third gets
    // through.
    Fault(200, SimFault_Write, 2, EIO);
    FpgaRegister reg{200, 7, 0xFFFFFFFF};
    EXPECT_EQ(core->WriteReg(&reg), 1);
    EXPECT_EQ(core->WriteReg(&reg), 1);
    EXPECT_EQ(Reg(200), 0u);
    EXPECT_EQ(core->WriteReg(&reg), 0);
    EXPECT_EQ(Reg(200), 7u);
}

TEST_F(FpgaDevTest, InterruptedRequestDoesNotOverwriteTheLastError)
{
    cFpgaCore* core = cFpgaCore::GetInstance();
    Fault(200, SimFault_Read, 1, EIO);
    Fault(201, SimFault_Read, 1, EINTR);
    FpgaRegister a{200, 0, 0};
    FpgaRegister b{201, 0, 0};
    EXPECT_EQ(core->Read(&a), 1);
    EXPECT_EQ(core->Read(&b), 1);
    // The EINTR failure on register 201 still returned 1, but the error kept is the earlier EIO.
    EXPECT_EQ(core->GetLastError(), EIO);
}

TEST_F(FpgaDevTest, MissingDeviceFailsEveryAccess)
{
    UseProfile(R"({"board":"main","devices":[{"node":"/dev/zynq_fpga","model":"zynq-main","absent":true}]})");
    cFpgaCore* core = cFpgaCore::GetInstance();
    EXPECT_EQ(core->GetFd(), -1);
    EXPECT_EQ(core->GetLastError(), ENOENT);
    FpgaRegister reg{1, 0, 0};
    EXPECT_EQ(core->Read(&reg), 1);
    EXPECT_EQ(core->WriteReg(&reg), 1);
    // With mask 0 WriteVerify() succeeds without touching the device, so a non-zero mask is needed
    // to see the failure.
    reg.mask = 1;
    EXPECT_EQ(core->WriteVerify(&reg), 1);
}

TEST_F(FpgaDevTest, ResetBitsClearOneBitOfMap5KeepingTheOthers)
{
    SetReg(5, 0xFFFFFFFF);
    cFpgaCore* core = cFpgaCore::GetInstance();
    EXPECT_EQ(core->WriteRxBit31(false), 0);
    EXPECT_EQ(Reg(5), 0x7FFFFFFFu);
    EXPECT_EQ(core->WriteTxBit16(false), 0);
    EXPECT_EQ(Reg(5), 0x7FFEFFFFu);
    EXPECT_EQ(core->WriteRxBit24(true), 0);
    EXPECT_EQ(Reg(5), 0x7FFEFFFFu);
    // Clearing one bit needs the old word first; when that read fails nothing is written and bit
    // 30 stays set.
    Fault(5, SimFault_Read, 1);
    EXPECT_EQ(core->WriteTxBit30(false), 1);
    EXPECT_EQ(Reg(5), 0x7FFEFFFFu);
}

TEST_F(FpgaDevTest, ResetSequenceOrderAndWaitsOnTheFakeClock)
{
    SetReg(5, 0xFFFFFFFF);
    cFpgaCore* core = cFpgaCore::GetInstance();
    Mark();
    const uint64_t start = mClock.Now();
    core->Reset();
    EXPECT_EQ(mClock.Now() - start, 3303000000ull); // 3 ms + 3 s + 300 ms
    // Bits 31 and 24 (receive) drop first, then 16 and 30 (transmit), each write keeping the bits
    // already cleared.
    const std::vector<SimAccess_t> writes = {
        {'W', 5, 0x7FFFFFFF}, {'W', 5, 0x7EFFFFFF}, {'W', 5, 0x7EFEFFFF}, {'W', 5, 0x3EFEFFFF}};
    EXPECT_EQ(Writes(), writes);
}

// A program told to stop during its start leaves the sequence at the wait
// the stop came in: the receive bits are off, the transmit bits untouched.
TEST_F(FpgaDevTest, AStopEndsTheResetSequenceAtItsWait)
{
    SetReg(5, 0xFFFFFFFF);
    cFpgaCore* core = cFpgaCore::GetInstance();
    Mark();
    const uint64_t start = mClock.Now();
    mClock.At(start + 1000000000ull, [] { NoteStopRequest(); }); // one second into the 3 s wait
    core->Reset();
    // The request is not held by the core object, so it is cleared before the checks and cannot
    // cut short a later wait.
    ClearStopRequest();
    // The wait notices a stop only at intervals, so it may end up to one kStopLookMs after the
    // request.
    EXPECT_LE(mClock.Now() - start, 1000000000ull + kStopLookMs * 1000000ull) << "the wait went on after the stop";
    const std::vector<SimAccess_t> writes = {{'W', 5, 0x7FFFFFFF}, {'W', 5, 0x7EFFFFFF}};
    EXPECT_EQ(Writes(), writes);
}

TEST(FpgaGain, ConversionTable)
{
    // Unity at 8192 (2^13); 20 log10 of the word ratio gives the dB.
    struct Case {
        double dB;
        uint16_t word;
    } cases[] = {{-100.0, 0}, {-70.0, 0},      {-69.9, 3},      {-20.0, 819},     {-6.0206, 4096},
                 {0.0, 8192}, {6.0206, 16384}, {11.99, 32575},  {12.0, 32613},    {40.0, 32613}};
    // The word is 8192 * 10^(dB/20), rounded: -20 dB gives 819.2, so 819. At -70 dB and below it
    // is 0, although the formula would still round to 3, and above 12 dB it stays at 32613.
    for (const Case& c : cases)
        EXPECT_EQ(FpgaGainFromDb(c.dB), c.word) << c.dB;
}

} // namespace
