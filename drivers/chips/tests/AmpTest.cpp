// The class-D amplifier and its client on the simulated board: the register
// set-up and the coefficient RAM after initialisation against the board's
// tables, mute and play as the chip sees them, cached volume and tone, the
// status print, and the headphone detection published to the state sink.

#include "AmpSta350.h"
#include "ChipFixture.h"
#include "JsonParseHwmMessages.h"
#include "RecordingStateSink.h"
#include "SimAmpSta350.h"
#include "SimTca5555.h"
#include "testsupport/CaptureStd.h"

namespace {

// The board's amplifier set-up, {map, value, mask}.
const I2cRegEntry kExpectedRegisters[47] = {
    {0x00, 0x03, 0xFF}, {0x01, 0x81, 0xFF}, {0x02, 0x9F, 0xBF}, {0x03, 0x10, 0xFF}, {0x04, 0xC2, 0xFF},
    {0x05, 0xFC, 0xFF}, {0x06, 0x18, 0xCF}, {0x07, 0xFF, 0xFF}, {0x08, 0x30, 0xFF}, {0x09, 0x30, 0xFF},
    {0x0A, 0xFF, 0xFF}, {0x0B, 0x80, 0x30}, {0x0C, 0x00, 0xFF}, {0x0E, 0x10, 0xFF}, {0x0F, 0x50, 0xFF},
    {0x10, 0x80, 0xFC}, {0x11, 0x77, 0xFF}, {0x12, 0x1F, 0xFF}, {0x13, 0x52, 0xFF}, {0x14, 0x1F, 0xFF},
    {0x15, 0x42, 0xFF}, {0x27, 0x1A, 0xFF}, {0x28, 0xC0, 0xFF}, {0x29, 0xF3, 0xFF}, {0x2A, 0x33, 0xFF},
    {0x2B, 0x00, 0xFF}, {0x2C, 0x0C, 0xFF}, {0x31, 0x00, 0x9B}, {0x32, 0x1E, 0xFF}, {0x33, 0x06, 0xFF},
    {0x34, 0x0C, 0xFF}, {0x35, 0x00, 0xFF}, {0x36, 0x9C, 0xFF}, {0x37, 0x00, 0x3F}, {0x38, 0x00, 0x3F},
    {0x39, 0x01, 0xFF}, {0x3A, 0xEE, 0xFF}, {0x3B, 0xFF, 0xFF}, {0x3C, 0x7E, 0xFF}, {0x3D, 0xC0, 0xFF},
    {0x3E, 0x26, 0xFF}, {0x3F, 0x00, 0xFF}, {0x48, 0x00, 0xFF}, {0x49, 0x00, 0xFF}, {0x4A, 0x00, 0x3F},
    {0x4B, 0x04, 0xE4}, {0x4C, 0x00, 0x1C},
};

// The board's biquad coefficients, RAM addresses 0-59.
const uint32_t kExpectedCoefficients[60] = {
    0x84DE10, 0x79490A, 0x7B21F0, 0x89486A, 0x3EB745, 0xA9A5D6, 0x4E20D1, 0x565A2A, 0xCDD01D, 0x320788,
    0x994F96, 0x708F75, 0x66B06A, 0x8B1D51, 0x42299C, 0x821152, 0x7C2074, 0x7DEEAE, 0x82FF30, 0x40702E,
    0x80A0D9, 0x7F5F27, 0x7F5E5E, 0x814020, 0x3FAF93, 0x80E2B9, 0x7F1D47, 0x7F1C7E, 0x81C3E1, 0x3F8EA3,
    0x000000, 0x000000, 0x000000, 0x000000, 0x400000, 0x000000, 0x000000, 0x000000, 0x000000, 0x400000,
    0x80A0D9, 0x7F5F27, 0x7F5E5E, 0x814020, 0x3FAF93, 0x000000, 0x000000, 0x000000, 0x000000, 0x400000,
    0x7FFFFF, 0x7FFFFF, 0x7FFFFF, 0x647AE1, 0x7FFFFF, 0x5A9DF7, 0x000000, 0x7FFFFF, 0x7FFFFF, 0x000000,
};

// The client compares this register's count with the last one it handled, and reads the headphone
// pin only when the two differ.
constexpr uint32_t kMapGpioIrqCount = 81;

// Tests act through the client or the amplifier object and check the result in the simulated
// chip's registers and RAM, not in the driver's own cached values. The amplifier and the port
// expander with the headphone pin sit on different buses.
class AmpTest : public cChipFixture
{
protected:
    int Chip() { return Slot("/dev/i2c-0", 0x1C); }
    SimAmpSta350State_t& Amp() { return State<SimAmpSta350State_t>(Chip()); }
    int Expander() { return Slot("/dev/i2c-1", 0x21); }
    // Changes only the level at the expander's pin. The client does not look at it until
    // BumpIrqCount has also been called.
    void HeadPhones(bool plugged) { ChipInput(Expander(), {"pin", "0", "6", plugged ? "1" : "0"}); }
    void BumpIrqCount()
    {
        // The count wraps at nine bits, so 511 is followed by 0. One bump is enough, since any
        // change of value counts as news.
        miIrqCount = (miIrqCount + 1) & 0x1FF;
        SetReg(kMapGpioIrqCount, uint32_t(miIrqCount));
    }
    // Fetches the instance on every call instead of keeping it, because the speaker test deletes
    // the singletons between cases and an older pointer would dangle.
    cAmpClientInterface* Client()
    {
        cAmpClientInterface* c = cAmpClientInterface::GetInstance();
        EXPECT_NE(c, nullptr);
        return c;
    }
    // A full mute needs both the master mute and the volume register at 0xFF. An immediate mute
    // leaves the volume alone, so tests of it check MasterMuted on its own.
    bool Muted() { return cSimAmpSta350::MasterMuted(Amp()) && Amp().regs[0x07] == 0xFF; }
    bool Playing() { return !cSimAmpSta350::MasterMuted(Amp()) && (Amp().regs[0x04] & 0x80) != 0; }

    int miIrqCount = 0;
};

TEST_F(AmpTest, InitWritesTheRegisterTableAndTheCoefficientRam)
{
    Mark();
    Client()->InitAmps();
    // Only the bits under the mask are compared; the others are not part of the set-up.
    for (const I2cRegEntry& e : kExpectedRegisters)
        EXPECT_EQ(Amp().regs[e.map] & e.mask, e.value & e.mask) << "register 0x" << std::hex << int(e.map);
    for (int a = 0; a < 60; ++a)
        EXPECT_EQ(Amp().ram[a], kExpectedCoefficients[a]) << "coefficient " << a;
    EXPECT_EQ(Amp().ram[60], 0x7FFFFFu); // beyond the table: untouched
    std::vector<int> starts;
    // A set goes out as one 17-byte write: the register 0x16, the RAM address, then five
    // coefficients of three bytes each. Sixty coefficients make twelve sets, and since the list of
    // starts is compared exactly, a set that was written twice would fail too.
    for (const auto& w : ChipWrites(Chip()))
        if (w.size() == 17 && w[0] == 0x16)
            starts.push_back(w[1]);
    EXPECT_EQ(starts, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}));
}

TEST_F(AmpTest, InitFailsWithoutI2sClockAndLeavesTheRamAlone)
{
    // Without the I2S clock the PLL cannot lock. Init must then report the failure before it
    // touches the coefficient RAM, which the write counter shows.
    ChipInput(Chip(), {"i2s", "0"});
    cAmpSta350* amp = Client()->GetAmp();
    EXPECT_EQ(amp->Init(true), 1);
    EXPECT_EQ(Amp().ramWrites, 0u);
    EXPECT_FALSE(amp->IsPllLocked());
}

TEST_F(AmpTest, CoefficientSetIsWrittenAgainWhenTheReadBackDiffers)
{
    cAmpSta350* amp = Client()->GetAmp();
    // The first write strobe of set 5 (WA) is lost: the read-back shows the
    // old RAM and the set is written once more.
    ChipFault(Chip(), 0x26, SimFault_Write, 1);
    // The argument is a RAM address, the first of a set of five, so 25 covers 25 to 29. A return
    // of 0 means the read-back matched in the end.
    EXPECT_EQ(amp->WriteVerifyCoefficientSet(25), 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Amp().ram[25 + k], kExpectedCoefficients[25 + k]);
}

TEST_F(AmpTest, MuteAndPlayAsTheChipSeesThem)
{
    cAmpClientInterface* c = Client();
    c->InitAmps();
    // Set before the first unmute, so that Unmute has a volume to apply. Mute then drives the
    // register to 0xFF, and the next Unmute leads back to playing.
    c->SetAttenuation(0x20);
    c->Unmute();
    EXPECT_TRUE(Playing());
    EXPECT_EQ(Amp().regs[0x07], 0x20);
    c->Mute();
    EXPECT_TRUE(Muted());
    c->Unmute();
    EXPECT_TRUE(Playing());
    c->GetAmp()->MuteImmediate();
    EXPECT_TRUE(cSimAmpSta350::MasterMuted(Amp()));
    EXPECT_EQ(Amp().regs[0x04] & 0x80, 0);
    EXPECT_EQ(Amp().regs[0x07], 0x20); // an immediate mute leaves the volume
}

TEST_F(AmpTest, PlayBeforeAnyAttenuationKeepsTheSetUpVolume)
{
    cAmpClientInterface* c = Client();
    c->InitAmps();
    // No attenuation has been requested yet, so there is no volume to apply and register 0x07 must
    // keep the 0xFF of the set-up table. The master mute is released all the same.
    c->Unmute();
    EXPECT_FALSE(cSimAmpSta350::MasterMuted(Amp()));
    EXPECT_EQ(Amp().regs[0x07], 0xFF); // not 0 dB before the speaker options arrive
}

TEST_F(AmpTest, FailedMuteLeavesTheStateUnknownSoTheNextMuteActs)
{
    cAmpSta350* amp = Client()->GetAmp();
    ASSERT_EQ(amp->Init(true), 0);
    amp->Play();
    ASSERT_TRUE(Playing());
    // The fault lasts for as many writes as the I2C device makes attempts. The first mute
    // therefore fails for good and the second finds the bus working.
    ChipFault(Chip(), 0x06, SimFault_Write, cI2cDevice::kRetryAttempts);
    amp->Mute();
    // Had the failed call recorded the chip as muted, the second Mute would have nothing to do and
    // the amplifier would play on.
    EXPECT_EQ(amp->GetMuteState(), cAmpSta350::kMuteUnknown);
    EXPECT_FALSE(cSimAmpSta350::MasterMuted(Amp()));
    amp->Mute();
    EXPECT_EQ(amp->GetMuteState(), cAmpSta350::kMuted);
    EXPECT_TRUE(Muted());
}

TEST_F(AmpTest, AttenuationIsWrittenOnChangeEvenWhileMuted)
{
    cAmpSta350* amp = Client()->GetAmp();
    ASSERT_EQ(amp->Init(true), 0);
    amp->Mute();
    Mark();
    amp->SetAttenuation(0x40);
    amp->SetAttenuation(0x40);
    // Two equal requests make one write. The write reaches the chip although it is muted, so the
    // new volume does not wait for Unmute.
    EXPECT_EQ(WritesTo(Chip(), 0x07), 1);
    EXPECT_EQ(Amp().regs[0x07], 0x40);
    // A failed write is sent again on the same request.
    ChipFault(Chip(), 0x07, SimFault_Write, cI2cDevice::kRetryAttempts);
    // The fault outlasts the retries, so the chip stays at 0x40. The cached attenuation must not
    // become 0x50 here, or the repeated request would be dropped as unchanged.
    amp->SetAttenuation(0x50);
    EXPECT_EQ(Amp().regs[0x07], 0x40);
    amp->SetAttenuation(0x50);
    EXPECT_EQ(Amp().regs[0x07], 0x50);
}

struct Tone_t {
    int treble;
    int bass;
    // Treble is in the upper nibble and bass in the lower; 7 stands for 0 dB and each step is 2
    // dB. Halving cuts toward zero, so 3 gives 8, -3 gives 6, and 1 and -1 both stay at 7.
    // Requests beyond 12 dB either way are limited: 20 gives D like 12, and -20 gives 1 like -12.
    uint8_t reg;
};

TEST_F(AmpTest, ToneControlNibblesInTwoDecibelSteps)
{
    cAmpSta350* amp = Client()->GetAmp();
    const Tone_t cases[] = {
        {0, 0, 0x77}, {3, -3, 0x86}, {-1, 1, 0x77}, {12, -12, 0xD1}, {20, -20, 0xD1}, {-12, 12, 0x1D},
    };
    // Both tones share register 0x11, so each setter has to keep the other's nibble. The check
    // after SetBass shows that the treble written just before has survived.
    for (const Tone_t& t : cases) {
        amp->SetTreble(t.treble);
        amp->SetBass(t.bass);
        EXPECT_EQ(Amp().regs[0x11], t.reg) << t.treble << " / " << t.bass;
    }
    // The getter returns the decibels that were asked for, not the nibble.
    EXPECT_EQ(amp->GetTreble(), -12);
}

struct StatusPrint_t {
    uint8_t status;
    const char* text;
};

TEST(AmpStatus, PrintNamesEachActiveCondition)
{
    // The polarity differs between the bits. Bit 7 set means the PLL is unlocked, while the seven
    // lower bits report a condition when clear. So 0x7F is the quiet state, 0x00 lists seven
    // conditions without the PLL line, and 0x7D clears only bit 1.
    const StatusPrint_t cases[] = {
        {0x7F, "\n Class D Status: \n - No warnings or faults at this time.\n"},
        {0xFF, "\n Class D Status: \n - PLL unlock.\n"},
        {0x00, "\n Class D Status: \n - Temp warning.\n - Temp fault.\n - Over current warning.\n"
               " - Over current fault.\n - Over voltage fault.\n - Temp under voltage fault.\n"
               " - Power block fault.\n"},
        {0x7D, "\n Class D Status: \n - Temp fault.\n"},
    };
    for (const StatusPrint_t& c : cases)
        EXPECT_EQ(testsupport::StdoutOf([&] { cAmpSta350::PrintStatus(c.status); }), c.text);
}

struct SpeakerCase_t {
    int mode;       // -1: leave the initial flags
    bool plugged;
    bool unmute;
    // The expected master mute once Update has run.
    bool speakersMuted;
};

TEST_F(AmpTest, SpeakersFollowMuteHeadphonesAndSpeakerMode)
{
    const SpeakerCase_t cases[] = {
        {-1, true, false, true},  // muted until the first unmute
        {-1, true, true, false},  // mode 1 (initial): headphones do not mute
        {0, true, true, true},    // mode 0: plugged headphones mute
        {0, false, true, false},
        {1, true, true, false},
        {2, false, true, true},   // mode 2: always muted
    };
    for (const SpeakerCase_t& c : cases) {
        // A new client starts each case with its initial mode and mute flags, so no case depends
        // on the one before it.
        DeleteChipSingletons();
        HeadPhones(c.plugged);
        // Without a new count, Update would not read the pin that was just set.
        BumpIrqCount();
        cAmpClientInterface* client = Client();
        client->InitAmps();
        if (c.mode >= 0)
            client->SetSpeakerMode(c.mode);
        if (c.unmute)
            client->Unmute();
        client->Update();
        EXPECT_EQ(client->IsHeadPhonePlugged(), c.plugged);
        EXPECT_EQ(cSimAmpSta350::MasterMuted(Amp()), c.speakersMuted)
            << "mode " << c.mode << " plugged " << c.plugged << " unmute " << c.unmute;
    }
}

TEST_F(AmpTest, UnchangedInterruptCountNeitherReadsThePinNorPublishes)
{
    cRecordingStateSink sink;
    cAmpClientInterface* c = Client();
    BumpIrqCount();
    c->Update();
    // The first update publishes once, which shows that the sink is connected; the empty result at
    // the end would otherwise prove little.
    ASSERT_EQ(sink.Take().size(), 1u);
    Mark();
    // The pin changes while the count does not. The client must go on reporting plugged, without
    // any traffic to the expander.
    HeadPhones(false);
    c->Update();
    EXPECT_TRUE(ChipLog(Expander()).empty());
    EXPECT_TRUE(c->IsHeadPhonePlugged());
    EXPECT_TRUE(sink.Take().empty());
}

TEST_F(AmpTest, UnreadableHeadphonePinIsReadAgainOnTheNextStep)
{
    cAmpClientInterface* c = Client();
    HeadPhones(false);
    BumpIrqCount();
    // The reads fail until ClearFaults is called below, so retries within the first update cannot
    // succeed.
    ChipFault(Expander(), -1, SimFault_Read, -1);
    c->Update();
    EXPECT_TRUE(c->IsHeadPhonePlugged()); // unknown is not "unplugged"
    mpSim->Image().ClearFaults();
    c->Update(); // same interrupt count: the failed read did not take it
    EXPECT_FALSE(c->IsHeadPhonePlugged());
}

TEST_F(AmpTest, HeadphoneStatusGoesToTheStateSink)
{
    cRecordingStateSink sink;
    cAmpClientInterface* c = Client();
    c->SetSpeakerMode(0);
    HeadPhones(false);
    BumpIrqCount();
    c->Update();
    const std::vector<cRecordingStateSink::Message_t> messages = sink.Take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "HwmHeadPhoneStatus");
    EXPECT_EQ(messages[0].second, "{\"IsHeadPhonePlugged\":false,\"SpeakerMute\":0}");
    cHeadPhoneDetectionStatus status;
    // ParseStatus returns non-zero on success. Feeding it the published text shows that the writer
    // and the reader of the message agree on its format.
    EXPECT_NE(status.ParseStatus(messages[0].second.c_str()), 0);
    EXPECT_FALSE(status.mbIsHeadPhonePlugged);
}

} // namespace
