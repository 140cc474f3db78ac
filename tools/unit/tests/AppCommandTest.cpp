// The application-server stand-in's command lines and documents: commands
// in range are taken, anything else is refused with the list of commands;
// each preset is valid JSON whose clusters cover the 16 meters without
// overlap; the volume's register value is the percentage of the 10-bit field.

#include "AppCommand.h"
#include "JsonParseWebRecall.h"
#include "PresetParser.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>

namespace {

// Each row is parsed into a fresh command. The rows take both ends of each range (preset 1 and 4,
// volume 0 and 100), and one has extra blanks around and between the words, which must not matter.
// Words become numbers: "on" and "start" give 1, "off" and "stop" give 0. "resend" has no
// argument, and its value must still be 0.
TEST(AppCommandTest, CommandsInRangeAreTaken)
{
    struct Row
    {
        const char* line;
        AppCommand_t::Kind kind;
        int value;
    };
    for (const Row& r : {Row{"preset 1", AppCommand_t::Kind::Preset, 1}, Row{"preset 4", AppCommand_t::Kind::Preset, 4},
                         Row{"volume 0", AppCommand_t::Kind::Volume, 0}, Row{"volume 100", AppCommand_t::Kind::Volume, 100},
                         Row{"  volume   40 ", AppCommand_t::Kind::Volume, 40}, Row{"mute on", AppCommand_t::Kind::Mute, 1},
                         Row{"mute off", AppCommand_t::Kind::Mute, 0}, Row{"loudness stop", AppCommand_t::Kind::Loudness, 0},
                         Row{"loudness start", AppCommand_t::Kind::Loudness, 1}, Row{"resend", AppCommand_t::Kind::Resend, 0}}) {
        AppCommand_t command;
        std::string error;
        // A refused line ends the test here, since the kind and value of a command that was not
        // parsed mean nothing.
        ASSERT_TRUE(ParseAppCommand(r.line, &command, &error)) << r.line << ": " << error;
        EXPECT_EQ(command.kind, r.kind) << r.line;
        EXPECT_EQ(command.value, r.value) << r.line;
    }
}

TEST(AppCommandTest, AnythingElseIsRefusedWithTheCommandList)
{
    // The lines fail in different ways: just outside a range (preset 0 and 5, volume 101), an
    // argument missing, left over or of the wrong kind, and an unknown command. 4000000000 is more
    // than a 32-bit int holds, so the number must be refused even where it cannot be stored.
    for (const char* line : {"", "preset", "preset 0", "preset 5", "preset -1", "preset 1 2", "volume 101", "volume x",
                             "volume 4000000000", "mute", "mute yes", "loudness go", "resend now", "reboot"}) {
        AppCommand_t command;
        std::string error;
        EXPECT_FALSE(ParseAppCommand(line, &command, &error)) << line;
        EXPECT_NE(error.find("commands: preset"), std::string::npos) << line;
    }
}

TEST(AppCommandTest, EachPresetsClustersCoverTheSixteenMetersOnce)
{
    // Indexed by preset - 1: preset 1 has eight clusters, preset 4 has one.
    const int clusters[] = {8, 4, 2, 1};
    for (int preset = 1; preset <= 4; ++preset) {
        rapidjson::Document doc;
        const std::string text = MainPreset(preset);
        // Must stop on a parse error, because the lookups by name below need a JSON object.
        ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError()) << text;
        ASSERT_TRUE(doc["Clusters"].IsArray());
        EXPECT_EQ(doc["Clusters"].Size(), static_cast<unsigned>(clusters[preset - 1]));
        EXPECT_EQ(doc["Count"].GetInt(), clusters[preset - 1]);
        // insert() gives false in second for a meter that is already in the set, so an overlap is
        // reported with its meter and preset. A cluster with FirstMeter 3 and NumberOfMeters 2
        // adds 3 and 4.
        std::set<int> meters;
        for (const auto& c : doc["Clusters"].GetArray())
            for (int m = c["FirstMeter"].GetInt(); m < c["FirstMeter"].GetInt() + c["NumberOfMeters"].GetInt(); ++m)
                EXPECT_TRUE(meters.insert(m).second) << "meter " << m << " twice in preset " << preset;
        EXPECT_EQ(meters.size(), 16u);
        EXPECT_EQ(*meters.begin(), 1);
        for (int m = 1; m <= 16; ++m)
            EXPECT_TRUE(doc["MeterSet"].HasMember(std::to_string(m).c_str())) << m;
    }
}

// The front panels name the recalled preset from the document's "Name".
TEST(AppCommandTest, ThePresetsNameReachesTheFrontPanelsRecallReader)
{
    for (int preset = 1; preset <= 4; ++preset) {
        // Reader and recall are new for each preset, so a name left from the one before cannot
        // pass.
        cJsonParseWebRecall reader;
        PresetRecall_s recall{};
        ASSERT_EQ(reader.Parse(MainPreset(preset).c_str(), &recall), 0) << preset;
        EXPECT_STREQ(recall.Preset, ("Preset " + std::to_string(preset)).c_str());
        EXPECT_STREQ(recall.Program, "Programme");
        EXPECT_FALSE(recall.SourceSelect);
    }
}

TEST(AppCommandTest, VolumeValueIsThePercentageOfTheTenBitField)
{
    struct Row
    {
        int percent;
        bool mute;
        const char* text;
    };
    // Full scale is 1023, not 1024. Half of it is 511.5 and 512 is expected, so the value is
    // rounded, not cut off. The muted row keeps its Value: mute is reported beside the volume and
    // does not zero it. The whole text is compared, so member order and spacing count too.
    for (const Row& r : {Row{0, false, R"({"Value":0,"ValueInPrcnt":0,"Mute":false})"},
                         Row{50, true, R"({"Value":512,"ValueInPrcnt":50,"Mute":true})"},
                         Row{100, false, R"({"Value":1023,"ValueInPrcnt":100,"Mute":false})"}}) {
        AppState_t state;
        state.volume = r.percent;
        state.mute = r.mute;
        EXPECT_EQ(VolumeDocument(state), r.text);
    }
}

// The Dolby displays colour the decoder's state by the preset's decoder
// settings: the run's presets say a decoder is there and answering.
TEST(AppCommandTest, ThePresetsSayTheDolbyDecoderIsPresentAndAnswering)
{
    for (int preset = 1; preset <= 4; ++preset) {
        cPresetParser parser(16);
        ASSERT_TRUE(parser.ParsePreset(MainPreset(preset).c_str(), false, false, 0, nullptr)) << preset;
        EXPECT_TRUE(parser.GetDDecoderModPresent()) << preset;
        EXPECT_STREQ(parser.GetDDecoderModStatus(), "Okay") << preset;
    }
}

} // namespace
