// Meter, output and delay routing on recall, on the simulated logic: the
// preset's meters on logic meters 0..15 and the input matrix's on 16..31
// (logic channels as the register map numbers them: MADI c, SDI block b
// 128 + 16b + c, AES 216 + c, TOSLINK 224 + c, none 255), the meter
// reader's channel tables, the input matrix reassigned after a preset, the
// per-channel delay registers 40..43, the output mixers of a speaker entry
// with two sources, and the meter mutes with the preset's Dolby channels.

#include "WxPlayerFixture.h"
#include "FpgaGain.h"

#include <cmath>
#include <map>

namespace {

using rackd::cSpeakersMute;

constexpr uint32_t kNoChannel = 255;
constexpr uint32_t kRoutingMapDma = 16;
constexpr uint32_t kMapSpeakerDelay = 19;
constexpr uint32_t kMapChannelDelay = 40;
constexpr uint32_t kMapMixerAddress = 101;
constexpr uint32_t kMapMixerData = 102;
// Masked off again to recover the plain mixer address: a write of 0x80000005 to map 101 latches
// the data at address 5.
constexpr uint32_t kStrobe = 0x80000000u;

class WxPlayerRoutingTest : public cWxPlayerFixture
{
protected:
    // The mixer memory as the logic takes it: a word latched at an address
    // by the strobe (101 with bit 31) from the data register (102).
    std::map<uint32_t, uint32_t> MixerWords()
    {
        // Replays the register writes in order. A second strobe at the same address replaces the
        // earlier word, so the map ends up as the final mixer memory, and addresses that were not
        // strobed are absent.
        std::map<uint32_t, uint32_t> words;
        // Kept across iterations because the data write comes before the strobe that latches it;
        // resetting it for each write would lose the value.
        uint32_t data = 0;
        for (const RegAccess_t& w : Writes()) {
            if (w.map == kMapMixerData)
                data = w.value;
            else if (w.map == kMapMixerAddress && (w.value & kStrobe) != 0)
                words[w.value & ~kStrobe] = data;
        }
        return words;
    }
};

// 10^(dB/20) x 8192, rounded: the mixer's 16-bit gain of a level in dB.
uint32_t Gain(double dB) { return uint32_t(std::lround(std::pow(10.0, dB / 20.0) * 8192.0)); }

// Checks both numberings of one routing pass. Logic channels are the block's base plus the 1-based
// channel less 1: AES 5 gives 216 + 4 = 220, and SDI channel 1 in block 1 gives 128 + 16 + 0 =
// 144.
TEST_F(WxPlayerRoutingTest, PresetAndInputMatrixMetersTakeTheirLogicMetersAndTables)
{
    RecallIoMatrix({{"AES", "HD15", 1, 1, 1}, {"MADI", "BNC", 1, 1, 2}});
    Recall({{"SDI", "BNC", 1, 1, 3},
            {"SDI", "BNC", 2, 1, 1},
            {"AES", "HD15", 1, 1, 5},
            {"MADI", "BNC", 1, 1, 64},
            {"Internal", "BNC", 1, 1, 1},
            {"SDI", "BNC", 1, 1, 0},
            {"TOSLINK", "Optical", 1, 1, 2}});
    (void)Published("DispMtrs2FpgaMtrs-1");
    Mark();
    Player().RoutePresetMeters(true, 1, true);

    // Row i belongs to preset meter i + 1, so the rows must stay in the order of the Recall list
    // above. The eighth row has no preset entry and covers a meter the preset leaves out.
    struct Row {
        const char* what;
        uint32_t channel; // logic channel
        // Counted within the source's own type, without the block base, and 0 means off, whereas
        // the route matrix marks off with 255.
        uint32_t table;   // the reader's 1-based channel
    } const rows[] = {
        {"SDI BNC cage 1 channel 3: block 0", 130, 3},
        {"SDI BNC cage 2 channel 1: block 1", 144, 1},
        {"AES channel 5", 220, 5},
        {"MADI channel 64", 63, 64},
        {"internal: off", kNoChannel, 0},
        {"channel 0: off", kNoChannel, 0},
        {"TOSLINK channel 2", 225, 2},
        {"absent meter: off", kNoChannel, 0},
    };
    // Each register holds four meters: logic meter 5, for example, is byte 1 of map 98.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(RouteChannel(i), rows[i].channel) << "route matrix register of logic meter " << i;
        EXPECT_EQ(TableEntry(0, i), rows[i].table);
    }
    // The preset reaches only meter 7, so the registers for logic meters 8 to 15 (maps 99 and 100)
    // must read off in all their bytes.
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(RouteChannel(i), kNoChannel) << i;
    // Logic meters from 16 on lie beyond registers 97 to 100, so they are read from the matrix
    // object instead.
    EXPECT_EQ(MatrixChannel(16), 216) << "input matrix meter 1 (AES 1) on logic meter 16";
    EXPECT_EQ(MatrixChannel(17), 1) << "input matrix meter 2 (MADI 2) on logic meter 17";
    EXPECT_EQ(MatrixChannel(18), int(kNoChannel));
    // Table 1 is the input matrix's and starts at index 0 again: logic meter 16 is entry 0 there.
    EXPECT_EQ(TableEntry(1, 0), 1u);
    EXPECT_EQ(TableEntry(1, 1), 2u);
    EXPECT_EQ(Reg(kRoutingMapDma), 1u) << "the DMA disabled with the value 1";
    EXPECT_EQ(Published("DispMtrs2FpgaMtrs-1").size(), 1u);
}

// The rows build on each other: each one is compared with the routing the row before it left, so
// reordering them changes which ones count as a change.
TEST_F(WxPlayerRoutingTest, InputMatrixIsReassignedAfterAPreset)
{
    Recall({{"AES", "HD15", 1, 1, 1}, {"MADI", "BNC", 1, 1, 2}});
    struct Row {
        const char* what;
        std::vector<TestMeter_t> matrix;
        // Whether the pass must publish a meter assignment. An identical matrix publishes nothing,
        // even though it arrives with a new count.
        bool changed;
        int logic16;
        uint32_t table0;
    } const rows[] = {
        {"a first matrix", {{"AES", "HD15", 1, 1, 3}, {"MADI", "BNC", 1, 1, 4}}, true, 218, 3},
        {"the same matrix again", {{"AES", "HD15", 1, 1, 3}, {"MADI", "BNC", 1, 1, 4}}, false, 218, 3},
        {"meter 1 moved to MADI 9", {{"MADI", "BNC", 1, 1, 9}, {"MADI", "BNC", 1, 1, 4}}, true, 8, 9},
        {"meter 1 without a channel", {{"MADI", "BNC", 1, 1, 0}, {"MADI", "BNC", 1, 1, 4}}, true, int(kNoChannel), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RecallIoMatrix(r.matrix);
        (void)Published("DispMtrs2FpgaMtrs-1");
        Player().RoutePresetMeters(true, 0, false);
        EXPECT_EQ(Published("DispMtrs2FpgaMtrs-1").size(), r.changed ? 1u : 0u);
        EXPECT_EQ(MatrixChannel(16), r.logic16);
        EXPECT_EQ(TableEntry(1, 0), r.table0);
        EXPECT_EQ(MatrixChannel(0), 216) << "the preset's meter 1 stays";
        // The pass above has already assigned the matrix's meters, so a direct second call must
        // find them in place and return false.
        EXPECT_FALSE(Player().RouteIoMatrixMeters()) << "nothing left to change";
    }
}

TEST_F(WxPlayerRoutingTest, ZoomPairLeavesTheLogicMetersAndEmptiesTheTables)
{
    RecallIoMatrix({{"AES", "HD15", 1, 1, 1}});
    Recall({{"MADI", "BNC", 1, 1, 5}, {"MADI", "BNC", 1, 1, 6}});
    Player().RoutePresetMeters(true, 0, true);
    // Shows that the table was filled before zooming, so the zeros expected further down come from
    // the zoom pass.
    ASSERT_EQ(TableEntry(0, 0), 5u);
    Recall({{"MADI", "BNC", 1, 1, 20}, {"MADI", "BNC", 1, 1, 21}});
    Player().ZoomActive() = true;
    // Limits the write check at the end to the pass made while zooming.
    Mark();
    Player().RoutePresetMeters(true, 0, true);
    // Still MADI 5 from the first preset (5 - 1 = 4); routing the second preset's MADI 20 would
    // have given 19.
    EXPECT_EQ(MatrixChannel(0), 4);
    EXPECT_EQ(MatrixChannel(1), 5);
    EXPECT_EQ(MatrixChannel(16), 216);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(TableEntry(0, i), 0u) << i;
        EXPECT_EQ(TableEntry(1, i), 0u) << i;
    }
    // Map 97 carries logic meters 0 to 3, among them the two whose sources differ in the new
    // preset.
    for (const RegAccess_t& w : Writes())
        EXPECT_NE(w.map, 97u) << "no route matrix written";
}

// Channel c has byte (c - 1) % 4 of word (c - 1) / 4, whatever its source type: channel 12 is word
// 2, byte 3. This is why AES 3 and MADI 3 share one byte.
TEST_F(WxPlayerRoutingTest, ChannelDelaysAreClampedAndOnlyChannelsOneToSixteenHaveOne)
{
    Recall(
        {
            {"MADI", "BNC", 1, 1, 1, 10},      // word 0 byte 0
            {"MADI", "BNC", 1, 1, 2, 50},      // above 42 ms: 42
            {"MADI", "BNC", 1, 1, 8, 42},      // word 1 byte 3
            {"MADI", "BNC", 1, 1, 16, 7},      // word 3 byte 3
            {"MADI", "BNC", 1, 1, 17, 20},     // beyond the registers: none
            {"MADI", "BNC", 1, 1, 0, 5},       // no channel: none
            {"Internal", "BNC", 1, 1, 9, 5},   // no source: none
            {"MADI", "BNC", 1, 1, 10, -3},     // below 0: 0
            {"MADI", "BNC", 1, 1, 12, 1},      // word 2 byte 3
            {"AES", "HD15", 1, 1, 3, 5},       // two meters of channel 3: OR-ed
            {"MADI", "BNC", 1, 1, 3, 3},
        },
        "\"SpeakerDelayMs\":25");
    Mark();
    Player().ApplyChannelDelays();
    Player().ApplySpeakerDelay();
    // From the low byte up: channel 1 has 10 (0x0A), channel 2 is clamped to 42 (0x2A), and
    // channel 3 has 5 | 3 = 7, neither the sum nor the larger delay. Channel 4 has no meter and
    // stays 0.
    EXPECT_EQ(Reg(kMapChannelDelay + 0), 0x00072A0Au);
    EXPECT_EQ(Reg(kMapChannelDelay + 1), 0x2A000000u);
    // Only channel 12's 1 ms shows; channel 10's -3 must leave byte 1 at 0.
    EXPECT_EQ(Reg(kMapChannelDelay + 2), 0x01000000u);
    EXPECT_EQ(Reg(kMapChannelDelay + 3), 0x07000000u);
    EXPECT_EQ(Reg(kMapSpeakerDelay) & 0xFFu, 25u);
}

TEST_F(WxPlayerRoutingTest, SpeakerEntryWithTwoSourcesSetsBothInputsAndSilencesTheRest)
{
    // MeterSources are 1-based preset meters: the left output mixes meters 1 and 3, the right
    // takes meter 2 alone.
    const std::string routing =
        R"("AudioOutputRouting":{"0":{"6.35mm":{"SpeakerHeadphone":{"Pairs":[{"Pair":1,"SpeakerMix":true,)"
        R"("SoloMute":true,"HeadphoneMute":true,"VolumeControl":true,"BalanceControl":false,)"
        R"("OutputChannels":[{"OutputTrimDb":0,"Speaker":"Left","MeterSources":[1,3]},)"
        R"({"OutputTrimDb":0,"Speaker":"Right","MeterSources":[2]}]}]}}}})";
    Recall({{"MADI", "BNC", 1, 1, 1, 0, -1}, {"MADI", "BNC", 1, 1, 2, 0, -6}, {"MADI", "BNC", 1, 1, 3, 0, -3}},
           routing);
    Mark();
    Player().ApplyOutputRouting();
    const std::map<uint32_t, uint32_t> words = MixerWords();
    // Each mixer owns 16 consecutive addresses, one per input, and preset meter m feeds input m -
    // 1.
    const int base = 16 * cOutputMixerSet::GetMixerIndex(SIOCT_6_35mm, SOT_SPEAKERS, 1);
    // Takes the low 16 bits as the gain. An address that was not written also reads as 0, so a
    // zero here does not prove that a write took place.
    auto gainOf = [&](int mixerBase, int input) {
        auto it = words.find(uint32_t(mixerBase + input));
        return it == words.end() ? 0u : it->second & 0xFFFFu;
    };
    EXPECT_EQ(gainOf(base, 0), Gain(-1)) << "meter 1 at its volume";
    EXPECT_EQ(gainOf(base, 2), Gain(-3)) << "meter 3 at its volume";
    // Exactly 0 is expected, not the 3 that Gain(-70) would round to.
    for (int input : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(gainOf(base, input), 0u) << "input " << input << " at -70 dB";
    const int right = 16 * cOutputMixerSet::GetMixerIndex(SIOCT_6_35mm, SOT_SPEAKERS, 2);
    EXPECT_EQ(gainOf(right, 1), Gain(-6));
    EXPECT_EQ(gainOf(right, 0), 0u);

    cOutputMixerSet* mixers = cOutputMixerSet::GetInstance();
    const auto speaker = mixers->GetFlags(SOT_SPEAKERS, 1);
    EXPECT_TRUE(speaker.speakerMix && speaker.soloMute && speaker.headphoneMute && speaker.volumeControl);
    EXPECT_FALSE(speaker.balanceControl);
    // The routing has one entry for speaker and headphones, so these flags derive from the
    // speaker's and are not a plain copy: balance control is on here although the entry says
    // false.
    const auto phones = mixers->GetFlags(SOT_HP, 1);
    EXPECT_TRUE(phones.speakerMix && phones.soloMute);
    EXPECT_TRUE(phones.volumeControl && phones.balanceControl) << "both follow the speaker's volume control";
    EXPECT_FALSE(phones.headphoneMute) << "the headphones never mute themselves";
}

// The rows run in sequence on one player, and the mutes depend on the previous row as well: the
// fourth and fifth have the same inputs but expect different results for meter 3, the one on
// channel 0.
TEST_F(WxPlayerRoutingTest, ChannelZeroMeterIsMutedWhileThePresetCarriesDolbyChannels)
{
    Recall({{"MADI", "BNC", 1, 1, 1}, {"MADI", "BNC", 1, 1, 2}, {"MADI", "BNC", 1, 1, 0}, {"MADI", "BNC", 1, 1, 4}});
    mpRequests->mbNewPreset = false; // the player took the preset: mute requests count again
    ASSERT_EQ(Dispatch("FpReqMuteSettings", R"({"MuteSettings":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})"), 0);
    cSpeakersMute* mutes = cSpeakersMute::Existing();
    struct Row {
        const char* what;
        // Bit m stands for meter m + 1, so 0x3 marks meters 1 and 2.
        uint32_t dolby;
        bool zoom;
        bool muted[4]; // meters 1..4
    } const rows[] = {
        {"no Dolby channels: the user mutes", 0, false, {false, false, false, false}},
        {"meters 1-2 Dolby: they and the channel-0 meter", 0x3, false, {true, true, true, false}},
        {"zooming: only the user mutes", 0x3, true, {false, false, false, false}},
        {"Dolby gone: still applied once", 0, false, {false, false, true, false}},
        {"then the user mutes again", 0, false, {false, false, false, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Player().DolbyChannels() = r.dolby;
        Player().ZoomActive() = r.zoom;
        Player().UpdateMeterMutes();
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(mutes->IsMeterMuted(m), r.muted[m]) << "meter " << m + 1;
    }
}

TEST_F(WxPlayerRoutingTest, LoudnessSetsWaitForAConfigurationThenProcessTheProgramme)
{
    Recall({{"MADI", "BNC", 1, 1, 1}, {"MADI", "BNC", 1, 1, 2}});
    rackd::cLoudnessSet* set = rackd::cLoudness::Existing()->GetSet(0);
    // Both origin flags are set first so that the checks below can see the wait command clear
    // them.
    set->SetCmdOriginFromFp(true);
    set->SetClustOriginFromFp(true);
    Player().SetLoudnessWaitForConf(0);
    EXPECT_EQ(set->GetLuCmd(), LU_CMD_WAIT4CONF);
    EXPECT_STREQ(set->GetLuCmdStr(), "None");
    EXPECT_FALSE(set->IsCmdOriginFromFp());
    EXPECT_FALSE(set->IsClustOriginFromFp());
    Player().SetLoudnessProcessProgram(0);
    EXPECT_EQ(set->GetLuCmd(), LU_CMD_PROCESS_PROGRAM);
    Player().SetLoudnessWaitForConf(5); // no such set: nothing
    Player().SetLoudnessProcessProgram(7);
    EXPECT_EQ(set->GetLuCmd(), LU_CMD_PROCESS_PROGRAM);
}

} // namespace
