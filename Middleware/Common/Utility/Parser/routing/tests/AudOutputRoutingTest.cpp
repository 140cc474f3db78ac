// The "AudioOutputRouting" section: slot, connector and output-kind levels,
// pairs and their output channels, and the map's reset rules.

#include "AudOutputRouting.h"

#include "JsonHelpers.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using settingstest::Stdout;

using settingstest::Doc;

namespace {

// A routing section with one slot "0", connector "XLR", output "Analog" and
// the given pairs array.
std::string Section(const std::string& pairs, const char* slot = "0")
{
    // The four closing braces end the output, connector and slot objects and the document itself;
    // SlotSelection relies on this layout when it cuts the text.
    return std::string("{\"") + slot + R"(":{"XLR":{"Analog":{"Pairs":)" + pairs + "}}}}";
}

// A complete pair with distinct values per channel, so a mix-up between the two channels would
// show. Pair 2 yields channels 2*2-1 = 3 and 4.
const char* kPair2 = R"([{"Pair":2,"SpeakerMix":true,"SoloMute":true,"HeadphoneMute":false,
    "VolumeControl":true,"BalanceControl":true,"OutputChannels":[
    {"OutputTrimDb":-6,"Speaker":"Left","MeterSources":[1,3]},
    {"OutputTrimDb":-4,"Speaker":"Right","MeterSources":[2]}]}])";

// Runs the parse inside Stdout because the parser prints a record per channel, and passes the
// result out through the captured ok.
bool Parse(cAudOutputRouting& r, const std::string& section, bool allSlots = false, int slot = 0)
{
    auto doc = Doc(section);
    bool ok = false;
    Stdout([&] { ok = r.ParseAudOutputRouting(doc, allSlots, slot); });
    return ok;
}

// Checks the channel numbering together with the full path of key and values into the stored
// records. The flags belong to the pair, while trim, speaker and meters differ per channel.
TEST(AudOutputRouting, PairTwoHoldsChannelsThreeAndFour)
{
    cAudOutputRouting r;
    ASSERT_TRUE(Parse(r, Section(kPair2)));
    EXPECT_EQ(r.GetAudChannelRoutingMap().size(), 2u);
    auto ch3 = r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 3);
    auto ch4 = r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 4);
    ASSERT_TRUE(ch3);
    ASSERT_TRUE(ch4);
    EXPECT_EQ(ch3->GetSlot(), 0);
    EXPECT_EQ(ch3->GetConnectorType(), SIOCT_XLR);
    EXPECT_EQ(ch3->GetOutputType(), SOT_ANALOG);
    EXPECT_EQ(ch3->GetChannel(), 3);
    EXPECT_EQ(ch3->GetPair(), 2);
    EXPECT_TRUE(ch3->isSpeakerMix());
    EXPECT_TRUE(ch3->isSoloMute());
    EXPECT_FALSE(ch3->isHeadphoneMute());
    EXPECT_TRUE(ch3->isVolumeControl());
    EXPECT_TRUE(ch3->isBalanceControl());
    EXPECT_EQ(ch3->GetOutputTrim(), -6);
    EXPECT_EQ(ch3->GetSpeakerType(), AST_SPEAKER_LEFT);
    EXPECT_EQ(ch3->GetMeterSources(), (MeterSources_t{1, 3}));
    EXPECT_EQ(ch4->GetOutputTrim(), -4);
    EXPECT_EQ(ch4->GetSpeakerType(), AST_SPEAKER_RIGHT);
    EXPECT_EQ(ch4->GetMeterSources(), (MeterSources_t{2}));
    // Neither pair 1's channel nor another slot may answer for the stored key.
    EXPECT_FALSE(r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 1));
    EXPECT_FALSE(r.GetAudChannelRouting(1, SIOCT_XLR, SOT_ANALOG, 3));
}

// Result and stored count are checked separately because they are independent: a missing flag
// fails the pair yet stores its channel, and an incomplete channel is dropped while the pair still
// succeeds.
TEST(AudOutputRouting, PairAndChannelEdgeCases)
{
    // The value ok is the expected parse result and stored the expected map size. A "Pair" given
    // as text leaves the pair at -1, so nothing is stored; a third channel of pair 1 becomes
    // 2*1-1+2 = 3.
    struct Case
    {
        const char* name;
        std::string pairs;
        bool ok;
        int stored;
    } cases[] = {
        {"no BalanceControl still parses",
         R"([{"Pair":1,"SpeakerMix":true,"SoloMute":true,"HeadphoneMute":true,"VolumeControl":true,
            "OutputChannels":[{"OutputTrimDb":0,"Speaker":"Left","MeterSources":[]}]}])", true, 1},
        {"no SoloMute fails but stores channels",
         R"([{"Pair":1,"SpeakerMix":true,"HeadphoneMute":true,"VolumeControl":true,
            "OutputChannels":[{"OutputTrimDb":0,"Speaker":"Left","MeterSources":[]}]}])", false, 1},
        {"no OutputChannels fails",
         R"([{"Pair":1,"SpeakerMix":true,"SoloMute":true,"HeadphoneMute":true,
            "VolumeControl":true}])", false, 0},
        {"channel without MeterSources is not stored; the pair stays parsed",
         R"([{"Pair":1,"SpeakerMix":true,"SoloMute":true,"HeadphoneMute":true,"VolumeControl":true,
            "OutputChannels":[{"OutputTrimDb":0,"Speaker":"Left"},
            {"OutputTrimDb":0,"Speaker":"Right","MeterSources":[2]}]}])", true, 1},
        {"no integer Pair: channels parsed but not stored",
         R"([{"Pair":"1","SpeakerMix":true,"SoloMute":true,"HeadphoneMute":true,"VolumeControl":true,
            "OutputChannels":[{"OutputTrimDb":0,"Speaker":"Left","MeterSources":[1]}]}])", true, 0},
        {"pair not an object", R"([7])", false, 0},
        {"Pairs not an array", R"({"Pair":1})", false, 0},
        {"empty Pairs", R"([])", true, 0},
        {"third channel takes the next pair's first channel",
         R"([{"Pair":1,"SpeakerMix":true,"SoloMute":true,"HeadphoneMute":true,"VolumeControl":true,
            "OutputChannels":[{"OutputTrimDb":0,"Speaker":"Left","MeterSources":[1]},
            {"OutputTrimDb":0,"Speaker":"Right","MeterSources":[2]},
            {"OutputTrimDb":0,"Speaker":"Center","MeterSources":[3]}]}])", true, 3},
        {"channel number beyond int is not stored",
         R"([{"Pair":2147483647,"SpeakerMix":true,"SoloMute":true,"HeadphoneMute":true,
            "VolumeControl":true,"OutputChannels":[{"OutputTrimDb":0,"Speaker":"Left",
            "MeterSources":[1]}]}])", true, 0},
    };
    for (const auto& c : cases) {
        // A fresh object per case keeps the stored counts from adding up across cases.
        cAudOutputRouting r;
        EXPECT_EQ(Parse(r, Section(c.pairs)), c.ok) << c.name;
        EXPECT_EQ(static_cast<int>(r.GetAudChannelRoutingMap().size()), c.stored) << c.name;
    }
}

// Text, fractions and null in the meter list are skipped one by one without failing the channel,
// so 3 and 5 remain.
TEST(AudOutputRouting, MeterSourcesTakeOnlyIntegers)
{
    cAudOutputRouting r;
    ASSERT_TRUE(Parse(r, Section(R"([{"Pair":1,"SpeakerMix":false,"SoloMute":false,
        "HeadphoneMute":false,"VolumeControl":false,"OutputChannels":[
        {"OutputTrimDb":0,"Speaker":"Left","MeterSources":[3,"4",5,4.5,null]}]}])")));
    auto ch = r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 1);
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->GetMeterSources(), (MeterSources_t{3, 5}));
    // The pair has no "BalanceControl", which yields false rather than a failure.
    EXPECT_FALSE(ch->isBalanceControl());
}

// Shows the carry-over of the shared work record. The second channel has all three members with
// wrong types, so it counts as complete and is stored with the first one's trim and speaker.
TEST(AudOutputRouting, MissingOrWrongTypedValuesCarryFromThePreviousChannel)
{
    cAudOutputRouting r;
    ASSERT_TRUE(Parse(r, Section(R"([{"Pair":1,"SpeakerMix":true,"SoloMute":false,
        "HeadphoneMute":false,"VolumeControl":false,"OutputChannels":[
        {"OutputTrimDb":-6,"Speaker":"Left","MeterSources":[1]},
        {"OutputTrimDb":"-9","Speaker":7,"MeterSources":"2"}]},
        {"Pair":2,"SpeakerMix":"no","SoloMute":true,"HeadphoneMute":false,"VolumeControl":false,
         "OutputChannels":[{"OutputTrimDb":1,"Speaker":"Right","MeterSources":[4]}]}])")));
    auto ch2 = r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 2);
    ASSERT_TRUE(ch2);
    EXPECT_EQ(ch2->GetOutputTrim(), -6);
    EXPECT_EQ(ch2->GetSpeakerType(), AST_SPEAKER_LEFT);
    // Meter sources are the exception to the carry-over: they are cleared before each channel, so
    // meter 1 does not reappear.
    EXPECT_TRUE(ch2->GetMeterSources().empty());
    // Pair 2 keeps the speaker mix of pair 1, because its own value is unusable, but takes its own
    // solo mute.
    auto ch3 = r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 3);
    ASSERT_TRUE(ch3);
    EXPECT_TRUE(ch3->isSpeakerMix()); // "no" is not a bool
    EXPECT_TRUE(ch3->isSoloMute());
}

// Both pairs have number 1 and one channel, so both produce channel 1 under the same key.
TEST(AudOutputRouting, SameKeyTwiceKeepsTheSecondChannel)
{
    cAudOutputRouting r;
    // Serves as the snprintf format for both elements; the two placeholders are the trim and the
    // meter number.
    const char pair[] = R"({"Pair":1,"SpeakerMix":false,"SoloMute":false,"HeadphoneMute":false,
        "VolumeControl":false,"OutputChannels":[{"OutputTrimDb":%d,"Speaker":"Left",
        "MeterSources":[%d]}]})";
    char a[512], b[512];
    snprintf(a, sizeof(a), pair, -1, 1);
    snprintf(b, sizeof(b), pair, -2, 2);
    std::string out;
    // Calls the parser directly instead of through Parse, because the printed text is checked
    // further down.
    out = Stdout([&] {
        auto doc = Doc(Section(std::string("[") + a + "," + b + "]"));
        EXPECT_TRUE(r.ParseAudOutputRouting(doc, false, 0));
    });
    ASSERT_EQ(r.GetAudChannelRoutingMap().size(), 1u);
    auto ch = r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 1);
    EXPECT_EQ(ch->GetOutputTrim(), -2);
    // A result of {1, 2} would mean that the two channels' meters had been merged instead of
    // replaced.
    EXPECT_EQ(ch->GetMeterSources(), (MeterSources_t{2}));
    // Each element prints the work record; the update prints its key.
    EXPECT_NE(out.find("\n\t\tPair: 1\n\t\tSpeakerMix: 0"), std::string::npos);
    // The second element's print lists meter 2 alone, as the work record was cleared in between.
    EXPECT_NE(out.find("Meter sources >> 2, \n"), std::string::npos);
}

// Covers the choice between one named slot and all slots. In the all-slots document, substr(5)
// drops the leading {"0": of the section text, so its slot object can be placed under the name
// "a".
TEST(AudOutputRouting, SlotSelection)
{
    cAudOutputRouting r;
    // The document has slot "1" while slot 0 is asked for, so nothing is read and the map stays
    // empty.
    EXPECT_FALSE(Parse(r, Section(kPair2, "1"), false, 0));
    EXPECT_TRUE(r.GetAudChannelRoutingMap().empty());
    // The slot exists but is an array, which is refused like a missing one.
    EXPECT_FALSE(Parse(r, R"({"0":[]})", false, 0));
    EXPECT_FALSE(Parse(r, "[]", false, 0));
    // All slots: every object member, each with the given slot.
    EXPECT_TRUE(Parse(r, std::string(R"({"x":5,"a":)") + Section(kPair2).substr(5), true, 7));
    // The member was named "a", so slot 7 can only have come from the argument; the number under
    // "x" was skipped without failing the parse.
    EXPECT_TRUE(r.GetAudChannelRouting(7, SIOCT_XLR, SOT_ANALOG, 3));
}

// The same pair is placed under several output names, so the resulting keys differ in output kind
// alone.
TEST(AudOutputRouting, ConnectorAndOutputNamesAreConverted)
{
    cAudOutputRouting r;
    std::string pairs = R"({"Pairs":[{"Pair":1,"SpeakerMix":false,"SoloMute":false,
        "HeadphoneMute":false,"VolumeControl":false,"OutputChannels":[{"OutputTrimDb":0,
        "Speaker":"Left","MeterSources":[1]}]}]})";
    // An output without pairs and a connector that is a plain number are both ignored, and the
    // parse still succeeds.
    ASSERT_TRUE(Parse(r, R"({"0":{"HDMI":{"HDMI":)" + pairs + R"(,"Speakers":)" + pairs +
                             R"(,"Analog AES":)" + pairs + R"(,"NoPairs":{}},"XLR":3}})"));
    EXPECT_TRUE(r.GetAudChannelRouting(0, SIOCT_HDMI, SOT_HDMI, 1));
    // This is the "Speakers" entry, which matches no word of the table.
    EXPECT_TRUE(r.GetAudChannelRouting(0, SIOCT_HDMI, SOT_NONE, 1));
    // This is "Analog AES", where the earlier table entry wins.
    EXPECT_TRUE(r.GetAudChannelRouting(0, SIOCT_HDMI, SOT_ANALOG, 1));
    EXPECT_EQ(r.GetAudChannelRoutingMap().size(), 3u);
}

// Contrasts the two ways of emptying: a reset keeps the entries and their map keys but blanks the
// records, while a clear removes the entries.
TEST(AudOutputRouting, ResetKeepsEntriesAndClearEmptiesTheMap)
{
    cAudOutputRouting r;
    ASSERT_TRUE(Parse(r, Section(kPair2)));
    Stdout([&] { r.ResetAudOutputRouting(); });
    ASSERT_EQ(r.GetAudChannelRoutingMap().size(), 2u);
    auto ch3 = r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 3);
    ASSERT_TRUE(ch3);
    // The record was found under slot 0 and channel 3 although its own key fields are back at the
    // defaults.
    EXPECT_EQ(ch3->GetSlot(), -1);
    EXPECT_EQ(ch3->GetChannel(), -1);
    EXPECT_EQ(ch3->GetConnectorType(), SIOCT_NONE);
    EXPECT_EQ(ch3->GetPair(), -1);
    EXPECT_TRUE(ch3->GetMeterSources().empty());
    // A second document that only has pair 1: channels 3 and 4 stay reset.
    ASSERT_TRUE(Parse(r, Section(R"([{"Pair":1,"SpeakerMix":false,"SoloMute":false,
        "HeadphoneMute":false,"VolumeControl":false,"OutputChannels":[
        {"OutputTrimDb":0,"Speaker":"Left","MeterSources":[1]}]}])")));
    // The two blanked entries remain beside the new channel 1, which makes three.
    EXPECT_EQ(r.GetAudChannelRoutingMap().size(), 3u);
    EXPECT_EQ(r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 3)->GetChannel(), -1);
    EXPECT_EQ(r.GetAudChannelRouting(0, SIOCT_XLR, SOT_ANALOG, 1)->GetChannel(), 1);
    r.ClearAudOutputRouting();
    // The local ch3 still shares ownership of its record, so the record outlives the map entry.
    EXPECT_TRUE(r.GetAudChannelRoutingMap().empty());
    EXPECT_EQ(ch3->GetPair(), -1); // a caller's owner stays valid
}

// Exercises a record on its own, without the parser, and pins the exact print format.
TEST(AudOutputRouting, RecordAccessorsAndPrinting)
{
    cAudChannelOutputRouting rec;
    rec.SetSlot(0);
    rec.SetConnectorType(SIOCT_XLR);
    rec.SetOutputType(SOT_ANALOG);
    rec.SetChannel(2);
    rec.SetPair(1);
    rec.SetMeterSources(4);
    rec.SetMeterSources(2);
    // Removing 4 leaves meter 2 alone, the value expected in the print below.
    rec.RemoveMeterSources(4);
    std::string out = Stdout([&] { rec.PrintAudChannelOutputRouting(); });
    // The exact text also fixes the numeric values of SIOCT_XLR (4) and SOT_ANALOG (6), so
    // renumbering those enums fails here. The balance flag has no line in the print.
    EXPECT_EQ(out,
              "\n\t\tSlot No: 0\n\t\tConnector Type: 4\n\t\tOutput Source Type: 6\n\t\tChannel: 2\n"
              "\n\t\tPair: 1\n\t\tSpeakerMix: 0\n\t\tSoloMute: 0\n\t\tHeadphoneMute: 0"
              "\n\t\tVolumeControl: 0\n\t\tOutputTrim: 0\n\t\tSpeakerType: 0\n"
              "Meter sources >> 2, \n");
    // The copy has its own key and meter set, so resetting the source must leave it unchanged.
    cAudChannelOutputRouting copy(rec);
    rec.ResetAudChannelOutputRouting();
    EXPECT_EQ(copy.GetChannel(), 2);
    EXPECT_EQ(copy.GetMeterSources(), (MeterSources_t{2}));
    EXPECT_EQ(rec.GetSlot(), -1);
    // With the meter set empty, the print takes its early return and gives the notice instead of a
    // list.
    out = Stdout([&] { rec.PrintAudChannelOutputRouting(); });
    EXPECT_NE(out.find("No Meter sources !! \n"), std::string::npos);
}

} // namespace
