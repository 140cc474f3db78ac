// Meter selection, display-meter map, channel numbering, route matrix and
// streaming routes.
#include "DriverFixture.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaGain.h"
#include "FpgaMatrix.h"

#include <set>

namespace {

// Follows a display meter from its input to the logic: SetMeterInput() turns an input into a
// channel number, the selected channels are numbered in ascending order to become logic meters,
// and DispMtrs2FpgaMtrs() holds the resulting map. WriteRouteMatrix() then puts one program's
// channels into route words. The remaining tests cover the streaming routes, which use the same
// channel numbers, and the DMA source registers. Channel 255 stands for no channel, and -1 in the
// map for no logic meter.
class FpgaMatrixTest : public cDriverFixture
{
protected:
    // Turns the selection registers 144 to 151 back into channel numbers. Bit b of word w is
    // channel 32 * w + b, so channel 216 is bit 24 of register 150.
    std::set<int> Selected()
    {
        std::set<int> out;
        for (int w = 0; w < 8; ++w)
            for (int b = 0; b < 32; ++b)
                if ((Reg(144 + w) >> b) & 1u)
                    out.insert(32 * w + b);
        return out;
    }
    // Fixes the first and fifth members, which these tests do not vary.
    static FpgaMeterInput_t In(int type, int connector, int cage, int channel)
    {
        return FpgaMeterInput_t{0, type, connector, cage, 1, channel};
    }
};

TEST_F(FpgaMatrixTest, NoMeterAssignedSelectsTheSpareChannels)
{
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    ASSERT_NE(m, nullptr);
    std::set<int> expected;
    // The selection is always filled up to 80 channels here: 28 from 208 to 235 plus 52 from 140
    // to 191.
    for (int ch = 208; ch <= 235; ++ch)
        expected.insert(ch);
    for (int ch = 140; ch <= 191; ++ch)
        expected.insert(ch);
    EXPECT_EQ(Selected(), expected);
    for (int n = 0; n < 80; ++n)
        EXPECT_EQ(DispMtrs2FpgaMtrs()[n], -1);
    EXPECT_STREQ(m->GetDispMtrs2FpgaMtrsString(), "[-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]");
}

TEST_F(FpgaMatrixTest, AssignedChannelsAreNumberedInAscendingOrder)
{
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    EXPECT_EQ(m->SetMeterInput(0, In(SIT_MADI, 1, 1, 5)), 1);
    EXPECT_EQ(m->SetMeterInput(1, In(SIT_AES, 6, 1, 0)), 1);
    EXPECT_EQ(m->SetMeterInput(2, In(SIT_MADI, 1, 1, 5)), 1); // same channel as meter 0
    EXPECT_EQ(m->WriteRouteMatrix(0), 0);
    std::set<int> expected = {5, 216};
    // Channel 5 takes one of the 80 places, so the spare block loses its lowest channel, 140.
    // Channel 216 was among the spares already and costs nothing.
    for (int ch = 141; ch <= 191; ++ch)
        expected.insert(ch);
    for (int ch = 208; ch <= 235; ++ch)
        expected.insert(ch);
    EXPECT_EQ(Selected(), expected);
    EXPECT_EQ(DispMtrs2FpgaMtrs()[0], 0);
    // Ascending order gives channel 5 number 0, channels 141 to 191 numbers 1 to 51 and channel
    // 208 number 52, so channel 216 is 52 + 8 = 60.
    EXPECT_EQ(DispMtrs2FpgaMtrs()[1], 60);
    EXPECT_EQ(DispMtrs2FpgaMtrs()[2], 0);
    EXPECT_EQ(DispMtrs2FpgaMtrs()[3], -1);
    EXPECT_STREQ(m->GetDispMtrs2FpgaMtrsString(), "[0,60,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]");
    // Route word 0: channels of meters 0..3, lowest meter in the lowest byte.
    EXPECT_EQ(Reg(97), 0xFF05D805u);
    EXPECT_EQ(Reg(98), 0xFFFFFFFFu);
    // One byte per meter with meter 0 lowest: 0, 60 (0x3C), 0, and 0x47 where no input is
    // assigned.
    EXPECT_EQ(m->StreamIndices3210, 0x4700'3C00u);
    EXPECT_EQ(m->StreamIndices7654, 0x47474747u);
}

TEST_F(FpgaMatrixTest, UnchangedInputIsNotStoredExceptSdi)
{
    HwRevision() = 0;
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    EXPECT_EQ(m->SetMeterInput(4, In(SIT_AES, 6, 1, 2)), 1);
    // The return value tells whether the input was stored, not whether it is valid: 1 for stored,
    // 0 for unchanged or for a meter outside 0 to 79.
    EXPECT_EQ(m->SetMeterInput(4, In(SIT_AES, 6, 1, 2)), 0);
    EXPECT_EQ(m->SetMeterInput(5, In(SIT_SDI, SIOCT_BNC, 2, 3)), 1);
    EXPECT_EQ(m->miChannel[5], 147);
    HwRevision() = 1; // the crosspoint moved away: the same input loses its channel
    // An SDI channel also depends on the board revision, so an equal input must still be worked
    // out again; skipping it would leave the stale channel 147.
    EXPECT_EQ(m->SetMeterInput(5, In(SIT_SDI, SIOCT_BNC, 2, 3)), 1);
    EXPECT_EQ(m->miChannel[5], 255);
    EXPECT_EQ(m->SetMeterInput(80, In(SIT_AES, 6, 1, 2)), 0);
    EXPECT_EQ(m->SetMeterInput(-1, In(SIT_AES, 6, 1, 2)), 0);
}

TEST_F(FpgaMatrixTest, ChannelNumberingTable)
{
    HwRevision() = 0;
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    // Each input kind has its own block of channels: MADI from 0, AOIP from 64, Dolby from 192,
    // DB25 analog from 208, AES from 216. SDI cage 2 channel 3 is 128 + 16 * 1 + 3 = 147. The
    // names of the SDI rows count from 144, so 191 reads as 47.
    const struct {
        FpgaMeterInput_t in;
        int channel;
        const char* name;
    } cases[] = {
        {In(SIT_MADI, SIOCT_BNC, 1, 5), 5, "Madi-C-5"},
        {In(SIT_MADI, SIOCT_BNC, 1, 64), 255, "Inv-0"},       // beyond the MADI block
        {In(SIT_SDI, SIOCT_BNC, 2, 3), 147, "Unk-3"},         // crosspoint block 1
        {In(SIT_SDI, SIOCT_BNC, 3, 15), 191, "Unk-47"},
        {In(SIT_SDI, SIOCT_BNC, 4, 0), 255, "Inv-0"},         // no crosspoint
        {In(SIT_AOIP, SIOCT_RJ45, 1, 2), 66, "AOIP-2"},
        {In(SIT_DOLBY, 0, 1, 15), 207, "DOLBY-15"},
        {In(SIT_AES, SIOCT_HD15, 1, 7), 223, "AES-7"},
        {In(SIT_AES, SIOCT_HD15, 1, 8), 255, "Inv-0"},
        {In(SIT_ANALOG, SIOCT_DB25, 1, 3), 211, "ANLG-D-3"},
        {In(SIT_ANALOG, SIOCT_6_35mm, 1, 1), 211, "ANLG-D-3"},
        {In(SIT_ANALOG, SIOCT_6_35mm, 2, 1), 209, "ANLG-D-1"},
        {In(SIT_ANALOG, SIOCT_XLR, 1, 1), 227, "ANLG-X-1"},
        {In(SIT_TOSLINK, SIOCT_OPTICAL, 1, 1), 225, "TOS-1"},
        {In(SIT_NONE, 0, 0, 1), 255, "Inv-0"},
        {In(SIT_MADI, SIOCT_BNC, 1, -1), 255, "Inv-0"},
        {In(SIT_ASI, SIOCT_BNC, 1, 0), 255, "Inv-0"},
        {In(SIT_TS_OVER_IP, SIOCT_SFP, 1, 0), 255, "Inv-0"},
    };
    for (const auto& c : cases) {
        const int ch = m->GetFpgaChannelOrderForInput(c.in);
        EXPECT_EQ(ch, c.channel) << c.in.inputType << "/" << c.in.channel;
        EXPECT_EQ(m->GetFpgaChannelName(ch), c.name) << ch;
    }
}

TEST_F(FpgaMatrixTest, RouteMatrixRefusesProgramsOutsideItsTable)
{
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    Mark();
    // 80 meters at 16 per program leave programs 0 to 4.
    EXPECT_EQ(m->WriteRouteMatrix(5), 1);
    EXPECT_EQ(m->WriteRouteMatrix(-1), 1);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(FpgaMatrixTest, FailedRouteWordIsReported)
{
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    // Register 98 is the second route word of program 0, holding meters 4 to 7.
    Fault(98, SimFault_Write, 1);
    EXPECT_EQ(m->WriteRouteMatrix(0), 1);
    EXPECT_EQ(Reg(99), 0xFFFFFFFFu); // later words still written
}

TEST_F(FpgaMatrixTest, LeftAndRightStreamRoutes)
{
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    StreamRoute_t routes[8];
    // Position 0 with channel 255 marks an unused entry. The members are position, channel and
    // gain in dB.
    for (StreamRoute_t& r : routes)
        r = StreamRoute_t{0, 255, 0};
    routes[0] = StreamRoute_t{1, 0, -6}; // LEFT on channel 0 is a real route
    routes[1] = StreamRoute_t{2, 9, -6};
    Mark();
    EXPECT_EQ(m->SetStreamingRoutes(routes), 0);
    // Position 1 fills the lowest byte and position 2 the next, so channels 0 and 9 give 0x0900.
    // The surround word in register 27 has no route of its own and repeats the front word.
    EXPECT_EQ(Reg(26), 0x0900u);
    EXPECT_EQ(Reg(27), 0x0900u);
    EXPECT_EQ(Reg(3), 0u);
    EXPECT_EQ(Reg(4), uint32_t(FpgaGainFromDb(-6)));
    EXPECT_EQ(Reg(31) & 0xFFu, 228u);
    // gains cleared first, then the cluster words, then the gains
    const std::vector<SimAccess_t> w = Writes();
    // Stops the test here if the log is too short for the indexing below.
    ASSERT_GE(w.size(), 6u);
    EXPECT_EQ(w[0], (SimAccess_t{'W', 3, 0}));
    EXPECT_EQ(w[1], (SimAccess_t{'W', 4, 0}));
    EXPECT_EQ(w[2], (SimAccess_t{'W', 26, 0x0900}));
    EXPECT_EQ(w[3], (SimAccess_t{'W', 27, 0x0900}));
}

TEST_F(FpgaMatrixTest, FirstRouteOfAPositionWins)
{
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    StreamRoute_t routes[8];
    for (StreamRoute_t& r : routes)
        r = StreamRoute_t{0, 255, 0};
    routes[0] = StreamRoute_t{5, 40, 0};
    routes[1] = StreamRoute_t{5, 41, -20};
    routes[2] = StreamRoute_t{8, 42, 0};
    EXPECT_EQ(m->SetStreamingRoutes(routes), 0);
    // Positions 5 to 8 fill bytes 0 to 3: channel 40 (0x28) lowest, channel 42 (0x2A) highest.
    // Channel 41 came second for position 5 and is dropped.
    EXPECT_EQ(Reg(27), 0x2A000028u);
    EXPECT_EQ(Reg(26), 0x2A000028u); // empty front word copies the surround word
    // The gain does not follow the first-route rule: -20 dB comes from the dropped route.
    EXPECT_EQ(Reg(3), uint32_t(FpgaGainFromDb(-20)) << 16); // last LS/RS gain
    EXPECT_EQ(Reg(4), uint32_t(FpgaGainFromDb(0)) << 16);
}

TEST_F(FpgaMatrixTest, MultiStreamRoutesUseEachStreamsRegisters)
{
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    StreamRoute_t routes[8];
    // Stream s owns entries 2s and 2s + 1. Stream 2, for example, gets channels 21 and 22, which
    // its cluster register shows as 0x1615.
    for (int s = 0; s < 4; ++s) {
        routes[2 * s] = StreamRoute_t{1, 10 * s + 1, 0};
        routes[2 * s + 1] = StreamRoute_t{2, 10 * s + 2, 0};
    }
    EXPECT_EQ(m->SetMultiStreamingRoutes(routes), 0);
    const int cluster[4] = {26, 256, 258, 260};
    const int gain1[4] = {4, 263, 265, 267};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(Reg(cluster[s]), uint32_t((10 * s + 2) << 8 | (10 * s + 1))) << s;
        EXPECT_EQ(Reg(gain1[s]), 8192u) << s;
    }
}

TEST_F(FpgaMatrixTest, DmaSourcesKeepTheOtherBits)
{
    cFpgaMatrix* m = cFpgaMatrix::GetInstance();
    // Bit 8 is the enable and the low byte the source, so all nine bits start set to show what
    // each call leaves alone.
    SetReg(16, 0x1FF);
    EXPECT_EQ(m->SetDmaSource(In(SIT_AES, 6, 1, 3)), 0);
    // AES channel 3 is 216 + 3 = 219 (0xDB), with the enable bit kept. The streaming source below
    // holds 218 for the same input.
    EXPECT_EQ(Reg(16), 0x1DBu);
    EXPECT_EQ(m->SetStreamingDmaSource(In(SIT_AES, 6, 1, 3)), 0);
    EXPECT_EQ(Reg(31) & 0xFFu, 218u);
    // An input without a channel is refused and the source stays 219, as the next register check
    // shows.
    EXPECT_EQ(m->SetDmaSource(In(SIT_NONE, 0, 0, 0)), 1);
    EXPECT_EQ(m->DisableDma(0), 0);
    EXPECT_EQ(Reg(16), 0xDBu);
    EXPECT_EQ(m->EnableDma(), 0);
    EXPECT_EQ(Reg(16), 0x1DBu);
    Fault(31, SimFault_Read, 1);
    EXPECT_EQ(m->EnableStreamingDma(), 1);
    EXPECT_EQ(Reg(31), 0x100u);
}

} // namespace
