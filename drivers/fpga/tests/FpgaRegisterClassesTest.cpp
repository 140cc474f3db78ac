// Control and status register classes on the simulated logic: bit operations,
// clock codes, the volume/balance strobe, inverted-result readers.
#include "DriverFixture.h"
#include "FpgaAes.h"
#include "FpgaBalance.h"
#include "FpgaDolbyDetect.h"
#include "FpgaHdr.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMadi.h"
#include "FpgaMisc.h"
#include "FpgaScalerRstReg.h"
#include "FpgaSdi.h"
#include "FpgaVolume.h"

namespace {

// Checks the small singleton classes that each wrap a few control or status registers. Outputs are
// tested by calling a setter and comparing the register or the recorded writes, inputs by changing
// the simulated board with Input() and calling the getter. Several classes share control register
// 48, so their setters must leave its other bits alone. Most calls return 0 on success, but the
// readers that return FpgaSuccess_Ok use 1 for success.
class FpgaRegisterClassesTest : public cDriverFixture
{
};

TEST_F(FpgaRegisterClassesTest, ControlBitsSetAndClearSingleBits)
{
    cFpgaLcdControlReg* c = cFpgaLcdControlReg::GetInstance();
    // Pairs each setter with the bit it must move, through a member pointer, so one loop covers
    // them all.
    struct Case {
        int (cFpgaLcdControlReg::*write)(bool);
        int bit;
    } cases[] = {{&cFpgaLcdControlReg::WriteBit4, 4},   {&cFpgaLcdControlReg::WriteBit9, 9},
                 {&cFpgaLcdControlReg::WriteBit10, 10}, {&cFpgaLcdControlReg::WriteBit11, 11},
                 {&cFpgaLcdControlReg::WriteBit14, 14}, {&cFpgaLcdControlReg::WriteBit16, 16},
                 {&cFpgaLcdControlReg::WriteBit17, 17}, {&cFpgaLcdControlReg::WriteBit20, 20},
                 {&cFpgaLcdControlReg::WriteBit21, 21}, {&cFpgaLcdControlReg::WriteBit27, 27},
                 {&cFpgaLcdControlReg::WriteBit28, 28}, {&cFpgaLcdControlReg::WriteBit29, 29}};
    for (const Case& k : cases) {
        // Taken afresh on each pass, because the register also holds bits the setters do not own.
        // Comparing the whole word catches a setter that disturbs a neighbour.
        const uint32_t others = Reg(48) & ~(1u << k.bit);
        EXPECT_EQ((c->*k.write)(true), 0) << k.bit;
        EXPECT_EQ(Reg(48), others | (1u << k.bit)) << k.bit;
        EXPECT_EQ((c->*k.write)(false), 0) << k.bit;
        EXPECT_EQ(Reg(48), others) << k.bit;
    }
}

TEST_F(FpgaRegisterClassesTest, ClockSelectCodesInBits22To26)
{
    cFpgaLcdControlReg* c = cFpgaLcdControlReg::GetInstance();
    struct Case {
        // Selections outside the table fall back: AES sub 5 to code 3, SDI sub 4 and the unknown
        // type 42 to code 0, the internal clock. AES sub 4 shares code 11 with TOSLINK.
        int type, sub, code;
    } cases[] = {{SCT_INTERNAL, 0, 0}, {SCT_MADI, 0, 1}, {SCT_AOIP, 0, 2},
                 {SCT_AES, 0, 3},      {SCT_AES, 1, 4},  {SCT_AES, 2, 5},
                 {SCT_AES, 3, 6},      {SCT_AES, 4, 11}, {SCT_AES, 5, 3},
                 {SCT_SDI, 0, 7},      {SCT_SDI, 3, 10}, {SCT_SDI, 4, 0},
                 {SCT_TOSLINK, 0, 11}, {SCT_NONE, 0, 0}, {42, 0, 0}};
    for (const Case& k : cases) {
        // All five code bits start set, so a setter that only ORs its code in would fail; bit 4
        // must survive. SDI sub 3 has code 10, and 10 << 22 | 0x10 = 0x02800010.
        SetReg(48, 0x07C00000u | 0x10u);
        EXPECT_EQ(c->WriteClockSelect(k.type, k.sub), 0);
        EXPECT_EQ(Reg(48), uint32_t(k.code) << 22 | 0x10u) << k.type << "/" << k.sub;
    }
}

TEST_F(FpgaRegisterClassesTest, PllProgramBitsKeepBit16Set)
{
    cFpgaLcdControlReg* c = cFpgaLcdControlReg::GetInstance();
    EXPECT_EQ(c->WritePllProgramBits(true), 0);
    EXPECT_EQ(Reg(48) & 0x30000u, 0x30000u);
    EXPECT_EQ(c->WritePllProgramBits(false), 0);
    // Switching off clears bit 17 only.
    EXPECT_EQ(Reg(48) & 0x30000u, 0x10000u);
}

TEST_F(FpgaRegisterClassesTest, RevisionAndClockReadyAreReadOnlyInputs)
{
    cFpgaLcdControlReg* c = cFpgaLcdControlReg::GetInstance();
    for (int rev = 0; rev < 4; ++rev) {
        Input({"revision", std::to_string(rev)});
        int out = -1;
        EXPECT_EQ(c->GetHwRevision(&out), 0);
        EXPECT_EQ(out, rev);
    }
    EXPECT_EQ(c->GetSdiClockReadyStatus(), 1);
    Input({"sdi-clock-ready", "0"});
    EXPECT_EQ(c->GetSdiClockReadyStatus(), 0);
    Fault(48, SimFault_Read, 1);
    // A failed read looks the same as a clock that is not ready; the return value cannot tell them
    // apart.
    EXPECT_EQ(c->GetSdiClockReadyStatus(), 0);
}

TEST_F(FpgaRegisterClassesTest, VideoInputSelectSharesBits18And19)
{
    cFpgaLcdControlReg* c = cFpgaLcdControlReg::GetInstance();
    EXPECT_EQ(c->VidInputSelect(2), 0);
    EXPECT_EQ(Reg(48) & 0xC0000u, 0x80000u);
    // Writes the same two-bit field as VidInputSelect(), so the later call replaces the selection
    // 2 made above.
    EXPECT_EQ(c->SetSDIOutSourceSelect(0), 0);
    EXPECT_EQ(Reg(48) & 0xC0000u, 0u);
    EXPECT_EQ(c->SetMXOptSourceSelect(7), 0);
    EXPECT_EQ(Reg(39), 3u);
}

TEST_F(FpgaRegisterClassesTest, VolumeRequestStrobeSequence)
{
    cFpgaVolume* v = cFpgaVolume::GetInstance();
    SetReg(90, 0x40000000); // flag bit 30 set by the logic
    Mark();
    const uint64_t start = mClock.Now();
    EXPECT_EQ(v->SetVolume(1023), 0);
    EXPECT_EQ(mClock.Now() - start, 50000ull); // 50 us between the two writes
    // 1023 is 0x3FF in the upper half, bit 30 is carried over, and bit 31 is the strobe: high in
    // the first write, low in the second.
    const std::vector<SimAccess_t> writes = {{'W', 90, 0xC3FF0000}, {'W', 90, 0x43FF0000}};
    EXPECT_EQ(Writes(), writes);
    int current = 0;
    EXPECT_EQ(v->GetVolume(&current), 0);
    EXPECT_EQ(current, 1023); // the logic took the request
}

TEST_F(FpgaRegisterClassesTest, BalanceRequestStrobeSequence)
{
    cFpgaBalance* b = cFpgaBalance::GetInstance();
    Mark();
    EXPECT_EQ(b->SetBalance(511), 0);
    const std::vector<SimAccess_t> writes = {{'W', 91, 0x81FF0000}, {'W', 91, 0x01FF0000}};
    EXPECT_EQ(Writes(), writes);
    int raw = 0;
    EXPECT_EQ(b->GetBalanceRaw(&raw), 0);
    // The request stays in the upper half and the logic's current value is in the lower; 511 is
    // 0x1FF in both.
    EXPECT_EQ(raw, 0x01FF01FF);
}

TEST_F(FpgaRegisterClassesTest, VolumeRequestFailsWhenTheFlagCannotBeRead)
{
    cFpgaVolume* v = cFpgaVolume::GetInstance();
    Fault(90, SimFault_Read, 1);
    Mark();
    EXPECT_EQ(v->SetVolume(5), 1);
    // The request must carry bit 30 along, so nothing is written when its state is unknown.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(FpgaRegisterClassesTest, VbassControlWordTable)
{
    cFpgaVolume* v = cFpgaVolume::GetInstance();
    struct Case {
        int value;
        uint32_t word;
    } cases[] = {{0, 0x40000000}, {5, 5}, {int(0x40000001), 1}};
    for (const Case& k : cases) {
        EXPECT_EQ(v->WriteVbassCntl(&k.value), 0);
        EXPECT_EQ(Reg(45), k.word);
    }
}

TEST_F(FpgaRegisterClassesTest, InvertedResultsAreOneOnSuccess)
{
    Input({"aes", "0x20003"});
    int out = -1;
    EXPECT_EQ(cFpgaAes::GetInstance()->GetStatus(&out), FpgaSuccess_Ok);
    EXPECT_EQ(out, 0x20003);
    Fault(11, SimFault_Read, 1);
    EXPECT_EQ(cFpgaAes::GetInstance()->GetStatus(&out), FpgaSuccess_Failed);
    // A failed read overwrites the result with 0 instead of keeping the earlier 0x20003.
    EXPECT_EQ(out, 0);

    cFpgaSdi* sdi = cFpgaSdi::GetInstance();
    Input({"sdi-status", "2", "0x1234"});
    EXPECT_EQ(sdi->ReadSdiStatus(2, &out), FpgaSuccess_Ok);
    EXPECT_EQ(out, 0x1234);
    Mark();
    // A non-zero start shows that the refused call clears the result too.
    out = 7;
    // Status inputs run from 0 to 3 and are checked before the bus is touched. ReadSdiInputWord()
    // below takes 4 as well, and refuses 5 and -1.
    EXPECT_EQ(sdi->ReadSdiStatus(4, &out), FpgaSuccess_Failed);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(Accesses().empty());
    uint32_t word = 0;
    Input({"sdi-word", "4", "3", "0xABC"});
    EXPECT_EQ(sdi->ReadSdiInputWord(4, 3, &word), FpgaSuccess_Ok);
    EXPECT_EQ(word, 0xABCu);
    EXPECT_EQ(sdi->ReadSdiInputWord(5, 0, &word), FpgaSuccess_Failed);
    EXPECT_EQ(sdi->ReadSdiInputWord(-1, 0, &word), FpgaSuccess_Failed);
}

TEST_F(FpgaRegisterClassesTest, SdiAndMadiLocks)
{
    Input({"lock-sdi", "2", "1"});
    Input({"lock-madi", "1"});
    cFpgaSdi* sdi = cFpgaSdi::GetInstance();
    EXPECT_EQ(sdi->IsSdiLocked(2), 1);
    EXPECT_EQ(sdi->IsSdiLocked(1), 0);
    // Input 4 has no lock status and reads as unlocked.
    EXPECT_EQ(sdi->IsSdiLocked(4), 0);
    EXPECT_TRUE(cFpgaMadi::GetInstance()->UpdateLockStatus());
    EXPECT_EQ(cFpgaMadi::GetInstance()->SelectOptical(true), 0);
    EXPECT_EQ(Reg(48) & (1u << 11), 1u << 11);
    EXPECT_FALSE(cFpgaMadi::GetInstance()->IsCoax());
}

TEST_F(FpgaRegisterClassesTest, SdiAudioMuxValues)
{
    cFpgaSdi* sdi = cFpgaSdi::GetInstance();
    // Pairs of type and expected register value; type 7 ends up as 0.
    const int types[3][2] = {{1, 11}, {2, 3}, {7, 0}};
    for (const auto& t : types) {
        EXPECT_EQ(sdi->WriteSdiAudioMux(t[0]), 0);
        EXPECT_EQ(Reg(38), uint32_t(t[1]));
    }
}

TEST_F(FpgaRegisterClassesTest, EncodersAreSignExtended)
{
    cFpgaMisc* m = cFpgaMisc::GetInstance();
    Input({"encoder", "1", "65535", "0x00050003"});
    // The raw 65535 is 0xFFFF, which as a signed 16-bit number is -1.
    EXPECT_EQ(m->ReadEncoder(1), -1);
    EXPECT_EQ(m->ReadEncoder(5), -1); // n mod 4
    uint16_t low = 0;
    int high = 0;
    // The return value is the raw word; the upper half goes to the int and the lower half to the
    // 16-bit result.
    EXPECT_EQ(m->ReadEncoderCounts(1, &low, &high), 0x00050003u);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 5);
}

TEST_F(FpgaRegisterClassesTest, SfpModuleDetectIsLowActive)
{
    cFpgaMisc* m = cFpgaMisc::GetInstance();
    // Starts at 1 so that the 0 expected next must have been written by the call.
    char present = 1;
    EXPECT_EQ(m->ReadSfpModDetect(&present), 0);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(Reg(96) & 1u, 1u); // detect bit copied into the select bit
    Input({"sfp-present", "1"});
    EXPECT_EQ(m->ReadSfpModDetect(&present), 0);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(Reg(96) & 1u, 0u);
}

TEST_F(FpgaRegisterClassesTest, DolbyAutoMutesNeverWriteBits21To23)
{
    cFpgaDolbyDetect* d = cFpgaDolbyDetect::GetInstance();
    EXPECT_EQ(d->WriteDlbAutoMutes(0xFFFFFFFF, false), 0);
    // 0xFFFFFFFF without bits 21 to 23 is 0xFF1FFFFF.
    EXPECT_EQ(Reg(93), 0xFF1FFFFFu);
    EXPECT_EQ(d->WriteNaAutoMutes(0xFFFFFFFF, true), 0);
    EXPECT_EQ(Reg(111), 0xFF1FFFFFu);
    // The flag picks another register of the same class: with true WriteDlbAutoMutes() uses 109,
    // with false 93.
    Fault(109, SimFault_Write, 1);
    EXPECT_EQ(d->WriteDlbAutoMutes(1, true), 1);
}

TEST_F(FpgaRegisterClassesTest, HdrTypeTable)
{
    cFpgaHdr* h = cFpgaHdr::GetInstance();
    struct Case {
        uint32_t reg;
        int xp, type;
    } cases[] = {{0, 0, 0},          {1u << 0, 0, 1}, {1u << 8, 0, 2}, {1u << 9, 0, 3},
                 {1u << 10, 0, 4},   {0x300, 0, 3},   {1u << 1, 1, 1}, {1u << 12, 1, 2},
                 {1u << 13, 1, 3},   {1u << 14, 1, 4}, {1u << 9, 1, 0}, {1u << 13, 0, 0}};
    // Carried from row to row; each call must replace it with the raw register, starting with 5
    // becoming 0.
    int last = 5;
    for (const Case& k : cases) {
        Input({"hdr", std::to_string(k.reg)});
        EXPECT_EQ(h->GetHdrType(&last, k.xp), k.type) << std::hex << k.reg << " xp " << k.xp;
        EXPECT_EQ(uint32_t(last), k.reg);
    }
}

TEST_F(FpgaRegisterClassesTest, ScalerReleaseWritesElevenWordsInOrder)
{
    cFpgaScalerRstReg* s = cFpgaScalerRstReg::GetInstance();
    Fault(7, SimFault_Write, 1); // the first word fails, the rest are still written
    Mark();
    EXPECT_EQ(s->Reset(), 1);
    std::vector<SimAccess_t> expected;
    // Ten words, since the failed first one is not in the log. Bits 8 down to 3 come on one at a
    // time, then bit 1; 0x3FA drops bits 10 and 0, and 0x3FE adds bit 2, the state FpgaInit()
    // leaves in register 7.
    for (uint32_t w : {0x601u, 0x701u, 0x781u, 0x7C1u, 0x7E1u, 0x7F1u, 0x7F9u, 0x7FBu, 0x3FAu, 0x3FEu})
        expected.push_back({'W', 7, w});
    EXPECT_EQ(Writes(), expected);
}

} // namespace
