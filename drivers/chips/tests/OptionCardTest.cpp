// The option card on the simulated board: the type from the three identity
// lines and its connector/input pairs, the per-type set-up as the chips see
// it (I2C writes of the analogue card, SPI frames of the SFP card's
// reclockers in the access log), and the SFP cages' I2C crosspoints.

#include "ChipFixture.h"
#include "Gs12150.h"
#include "I2cBusSwitchPCA9564A.h"
#include "SimDacPcm1690.h"
#include "SimGs12150.h"
#include "SimI2cRegFile.h"
#include "SimPca9546a.h"
#include "SimTca5555.h"

namespace {

// Checks how the option card is identified and what its set-up sends to the chips. Each test picks
// a board with a chip list and a card type, or keeps the default board with the analysis card, and
// then calls the card or SFP object. The results are read from the access log since Mark() and
// from the simulated chips' registers. Set-up calls for a different card type return 0 without
// doing anything, so the log has to prove that they stayed quiet.
const char* const kAnalogCard = R"([{"node": "/dev/i2c-0", "address": "0x4d", "model": "pcm1690"},
                                     {"node": "/dev/i2c-0", "address": "0x13", "model": "i2c-regfile"}])";
const char* const kSfpCard = R"([{"node": "/dev/spidev32766.0", "model": "gs12150",
                                   "config": {"registers": {"0x01": "0x1250"}}},
                                  {"node": "/dev/i2c-0", "address": "0x27", "model": "tca5555"},
                                  {"node": "/dev/i2c-0", "address": "0x77", "model": "pca9546a"}])";

using Pairs = std::vector<OptionCardPair_s>;

struct Identity_t {
    int type;
    Pairs pairs; // {connector, input}: RJ45 7, optical 3, SFP 2, DB25 5, 6.35 mm 8; AoIP 3, TOSLINK 9, SDI 2, analogue 6
};

class OptionCardTest : public cChipFixture
{
protected:
    // Fetched anew on each call, so that a test which changes boards sees the card of the board
    // just installed. EXPECT_NE only records a null pointer, because ASSERT_NE cannot be used in a
    // function that returns a value.
    cOptionCard* Card()
    {
        cOptionCard* card = cOptionCard::GetInstance();
        EXPECT_NE(card, nullptr);
        return card;
    }
    int Gpio() { return Slot("/sys/class/gpio"); }
    // SPI frames of the reclockers since Mark: op and wire bytes.
    std::vector<SimAccess_t> Frames() { return ChipLog(Slot("/dev/spidev32766.0")); }
};

TEST_F(OptionCardTest, TypeComesFromTheThreeIdentityLines)
{
    const Identity_t cases[] = {
        {0, {{7, 3}, {3, 9}}}, {1, {{2, 2}, {2, 2}}}, {2, {{5, 6}, {3, 9}}}, {3, {}},
        {4, {{7, 3}, {8, 6}}}, {5, {}},               {6, {}},               {7, {}},
    };
    for (const Identity_t& c : cases) {
        UseBoard(Board("", c.type));
        EXPECT_EQ(Card()->GetCardType(), c.type);
        EXPECT_EQ(Card()->GetCardInfoPairs(), c.pairs) << "type " << c.type;
    }
}

TEST_F(OptionCardTest, HealthyBoardCarriesTheAnalysisCard)
{
    EXPECT_EQ(Card()->GetCardType(), cOptionCard::kAnalysisCard); // lines 1, 0, 1
    EXPECT_TRUE(Card()->GetCardInfoPairs().empty());
}

TEST_F(OptionCardTest, UnreadableIdentityLineGivesType7AndNoSetUp)
{
    UseBoard(Board(kAnalogCard, cOptionCard::kAnalogCard));
    // Id1 alone high makes type 2. If the failed read passed for a low line, the card would look
    // like type 0, a valid card with other connectors, so the result must be type 7 instead.
    ChipFault(Gpio(), 876, SimFault_Read, -1); // Id1, the analogue card's only high line
    EXPECT_EQ(Card()->GetCardType(), cOptionCard::kUnreadable);
    Mark();
    EXPECT_EQ(Card()->InitAnalogCard(), 0);
    EXPECT_TRUE(ChipLog(Slot("/dev/i2c-0", 0x4D)).empty());
}

TEST_F(OptionCardTest, AnalogCardSetUpWritesTheDacAndAdcRegisters)
{
    UseBoard(Board(kAnalogCard, cOptionCard::kAnalogCard));
    Mark();
    EXPECT_EQ(Card()->InitAnalogCard(), 0);
    EXPECT_EQ(ChipWrites(Slot("/dev/i2c-0", 0x4D)), (std::vector<std::vector<uint8_t>>{{0x41, 0x09}}));
    // The ADC answers at 0x13 and gets its two registers in this order, one write each.
    EXPECT_EQ(ChipWrites(Slot("/dev/i2c-0", 0x13)), (std::vector<std::vector<uint8_t>>{{0x02, 0x11}, {0x03, 0x40}}));
    EXPECT_EQ(State<SimDacPcm1690State_t>(Slot("/dev/i2c-0", 0x4D)).regs[0x41 - 0x40], 0x09);
}

TEST_F(OptionCardTest, AnalogCardSetUpReportsAMissingAdc)
{
    // This board has the DAC but nothing at the ADC's address 0x13, so the set-up has to pass on
    // the failure.
    UseBoard(Board(R"([{"node": "/dev/i2c-0", "address": "0x4d", "model": "pcm1690"}])", cOptionCard::kAnalogCard));
    EXPECT_NE(Card()->InitAnalogCard(), 0);
}

TEST_F(OptionCardTest, AnalogSetUpOnAnotherCardTouchesNoChip)
{
    UseBoard(Board(kSfpCard, cOptionCard::kSfpCard));
    cOptionCard* card = Card();
    // The card object is created before the mark, which keeps accesses made while identifying the
    // card out of the check.
    Mark();
    EXPECT_EQ(card->InitAnalogCard(), 0);
    // rfind with position 0 returns 0 only if the node name starts with the prefix, so this
    // rejects each access to an I2C node.
    for (const SimLogEntry_t& e : mpSim->Image().LogSince(muMark))
        EXPECT_NE(std::string(mpSim->Image().Slot(e.slot).node).rfind("/dev/i2c-", 0), 0u);
}

// Layout of a register write on the wire: command byte, two zero bytes, register number, then the
// value with its high byte first.
std::vector<uint8_t> WriteFrame(uint8_t reg, uint8_t d0, uint8_t d1) { return {0x60, 0, 0, reg, d0, d1}; }
// The last two bytes are the value the chip returned, high byte first: 0x1250 appears as 0x12,
// 0x50.
std::vector<uint8_t> ReadFrame(uint8_t reg, uint16_t v) { return {0xA1, 0, 0, reg, uint8_t(v >> 8), uint8_t(v)}; }

TEST_F(OptionCardTest, SfpCardSetUpProgramsBothReclockersOverSpi)
{
    UseBoard(Board(kSfpCard, cOptionCard::kSfpCard));
    Card();
    Mark();
    const uint64_t start = mClock.Now();
    EXPECT_EQ(Card()->InitSfpCard(), 0);
    EXPECT_GE(mClock.Now() - start, 4000000000u); // two 1 s pauses in each reclocker's set-up

    std::vector<std::pair<char, std::vector<uint8_t>>> frames;
    for (const SimAccess_t& f : Frames())
        frames.push_back({f.op, f.bytes});
    // Both reclockers share one SPI node, so their frames form a single list and the order
    // matters. Register 0x14 ends at 0x0383 for SFP slot 0; slot 1 uses 0x0382.
    const std::vector<std::pair<char, std::vector<uint8_t>>> expected = {
        // probe of the input reclocker
        {'W', WriteFrame(0x7F, 0xAD, 0x00)}, {'W', WriteFrame(0x00, 0x20, 0x02)}, {'R', ReadFrame(0x01, 0x1250)},
        {'W', WriteFrame(0x14, 0x03, 0x82)}, {'R', ReadFrame(0x14, 0x0382)},
        // the output reclocker, then SFP slot 0
        {'W', WriteFrame(0x7F, 0xAD, 0x00)}, {'W', WriteFrame(0x00, 0x20, 0x02)}, {'R', ReadFrame(0x01, 0x1250)},
        {'W', WriteFrame(0x14, 0x03, 0x83)}, {'R', ReadFrame(0x14, 0x0383)},
    };
    EXPECT_EQ(frames, expected);

    const SimGs12150State_t& gs = State<SimGs12150State_t>(Slot("/dev/spidev32766.0"));
    EXPECT_EQ(gs.mode & 3u, 0u);
    EXPECT_EQ(gs.maxSpeedHz, 20000000u);
    // In the TCA5555, registers 2 and 3 hold the output levels of ports 0 and 1, and registers 6
    // and 7 their directions, where a 0 bit means output.
    const SimTca5555State_t& x = State<SimTca5555State_t>(Slot("/dev/i2c-0", 0x27));
    // Port 0: pins 4, 5, 6 outputs (TX disable low, input selector low, output
    // selector high); port 1: pin 4 (TX disable) low, pin 7 (mux reset) high.
    EXPECT_EQ(x.regs[6] & 0x70, 0);
    EXPECT_EQ(x.regs[7] & 0x90, 0);
    EXPECT_EQ(x.regs[2] & 0x70, 0x40);
    EXPECT_EQ(x.regs[3] & 0x90, 0x80);
    EXPECT_EQ(Reg(47) & 0x7u, 0x3u); // the logic's SPI port prepared
}

TEST_F(OptionCardTest, SfpSlotSelectionAcceptsSlotsZeroAndOne)
{
    UseBoard(Board(kSfpCard, cOptionCard::kSfpCard));
    cOptSfp* sfp = cOptSfp::GetInstance();
    ASSERT_NE(sfp, nullptr);
    // The reclocker is set up before the mark, so that the frames counted below come from the slot
    // selection alone.
    ASSERT_EQ(sfp->GetGs12150()->Init(), 0);
    Mark();
    EXPECT_EQ(sfp->SelectSfpSlot(2), 1);
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(sfp->SelectSfpSlot(1), 0);
    ASSERT_FALSE(Frames().empty());
    EXPECT_EQ(Frames()[0].bytes, WriteFrame(0x14, 0x03, 0x82));
}

TEST_F(OptionCardTest, ReclockerSetUpAgainKeepsOneDescriptorOpen)
{
    UseBoard(Board(kSfpCard, cOptionCard::kSfpCard));
    const int spi = Slot("/dev/spidev32766.0");
    Mark();
    {
        // The block ends the object's life before the log is read, so its last close is counted.
        // If the second Init dropped the first descriptor without closing it, there would be two
        // opens but one close.
        cGs12150 gs(2);
        ASSERT_EQ(gs.Init(), 0);
        ASSERT_EQ(gs.Init(), 0);
    }
    int opens = 0, closes = 0;
    for (const SimLogEntry_t& e : mpSim->Image().LogSince(muMark)) {
        opens += e.slot == spi && e.op == SimOp_Open ? 1 : 0;
        closes += e.slot == spi && e.op == SimOp_Close ? 1 : 0;
    }
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(closes, 2);
}

TEST_F(OptionCardTest, SfpOperationsDoNothingOnAnotherCard)
{
    cOptSfp* sfp = cOptSfp::GetInstance();
    ASSERT_NE(sfp, nullptr);
    // The default board carries the analysis card, so both calls return 0 as skipped, not as done.
    EXPECT_FALSE(sfp->IsSfpCard());
    EXPECT_EQ(sfp->SelectSfpSlot(1), 0);
    EXPECT_EQ(sfp->Init(), 0);
}

TEST_F(OptionCardTest, CrosspointSelectionLeavesOneChannelOfOneSwitch)
{
    UseBoard(Board(kSfpCard, cOptionCard::kSfpCard));
    const int main = Slot("/dev/i2c-1", 0x77);
    const int card = Slot("/dev/i2c-0", 0x77);
    EXPECT_EQ(CreateI2cBusXps(true), 0);
    // Both switches answer at 0x77 on different buses, so an open channel on each would be no
    // clean selection. Channel 2 sets control bit 2, 0x04, on the card's switch and clears the
    // main board's; the next call does the reverse.
    EXPECT_EQ(SelectI2cBusXpChannel(1, 2), 0);
    EXPECT_EQ(State<SimPca9546aState_t>(main).control, 0x00);
    EXPECT_EQ(State<SimPca9546aState_t>(card).control, 0x04);
    EXPECT_EQ(SelectI2cBusXpChannel(0, 1), 0);
    EXPECT_EQ(State<SimPca9546aState_t>(main).control, 0x02);
    EXPECT_EQ(State<SimPca9546aState_t>(card).control, 0x00);
    EXPECT_EQ(GetI2cBusXp(2), nullptr);
}

TEST_F(OptionCardTest, ResetAndPowerDownLines)
{
    const int expander = Slot("/dev/i2c-1", 0x21);
    cOptionCard* card = Card();
    EXPECT_EQ(card->HoldLines(), 0);
    // Mask 0x18 covers pins 3 and 4 of port 1. HoldLines leaves both low, and PulseLines must end
    // with both high again.
    EXPECT_EQ(State<SimTca5555State_t>(expander).regs[3] & 0x18, 0x00);
    EXPECT_EQ(card->PulseLines(), 0);
    EXPECT_EQ(State<SimTca5555State_t>(expander).regs[3] & 0x18, 0x18);
    EXPECT_EQ(State<SimTca5555State_t>(expander).regs[7] & 0x18, 0x00); // both outputs
}

} // namespace
