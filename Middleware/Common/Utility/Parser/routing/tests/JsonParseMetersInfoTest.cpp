// Front-panel meter slots from a preset document.

#include "JsonParseMetersInfo.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

using settingstest::Stdout;

namespace {

// Tests compare the captured output exactly, so each expected line is built from this prefix,
// spaces included. Where two lines are expected, the prefix appears twice.
const char* kZuz = "ZUZ ERROR : ";

// Stands in for the caller's slot array and gives each test the same starting state to compare
// against.
struct Slots
{
    // Indexed by meter number minus one, so meter 16 lives in s[15].
    DisplaySlotConfig_t s[16];

    // What the caller does before every parse: clear, mute on recall.
    Slots()
    {
        // Zeroing the raw memory also clears any padding bytes, which the memcmp comparisons in
        // this fixture and in the tests depend on.
        memset(s, 0, sizeof(s));
        for (auto& slot : s)
            slot.MuteOnRecall = true;
    }
    // The comparison is bytewise, so it also sees leftovers behind a string terminator. Equality
    // with a fresh Slots() therefore means that a parse left no trace in the array.
    bool operator==(const Slots& o) const { return memcmp(s, o.s, sizeof(s)) == 0; }
};

// Builds only the "MeterSet" member, without the document's outer braces, so a test can splice it
// after its own members. Each meter gets distinct values, which makes a mix-up between meters
// visible: meter 3 carries speaker "Sp3", volume -3 and channel 23.
std::string Meters(int count = 16)
{
    std::string text = "\"MeterSet\":{";
    for (int m = 1; m <= count; ++m)
        text += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) +
                "\":{\"Speaker\":\"Sp" + std::to_string(m) + "\",\"VolumeDb\":" +
                std::to_string(-m) + ",\"Source\":{\"Channel\":" + std::to_string(m + 20) + "}}";
    return text + "}";
}

// Runs the parser inside Stdout so its diagnostics are captured instead of shown. The return code
// comes back through the captured reference, and the printed text is handed over only when the
// test passes out.
int Parse(cJsonParseMetersInfo& info, const std::string& text, Slots& slots, std::string* out = nullptr)
{
    int result = 0;
    std::string printed = Stdout([&] { result = info.ParseWebCluster(text.c_str(), slots.s); });
    if (out != nullptr)
        *out = printed;
    return result;
}

TEST(JsonParseMetersInfo, OneStereoClusterWithPhase)
{
    cJsonParseMetersInfo info;
    Slots slots;
    // Bit 0 of PhasePairs belongs to meters 1 and 2, the pair this cluster covers, so both slots
    // must show the phase indicator.
    std::string text = R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"Name":"Main",
        "MuteOnPresetRecall":false}],"PhasePairs":1,"OriginFromFp":true,)" + Meters() + "}";
    ASSERT_EQ(Parse(info, text, slots), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(slots.s[i].ClusterName, "Main");
        EXPECT_EQ(slots.s[i].ClusterId, 1);
        EXPECT_EQ(slots.s[i].DisplayNumber, i + 1);
        EXPECT_TRUE(slots.s[i].PhaseShow);
        EXPECT_FALSE(slots.s[i].MuteOnRecall);
        EXPECT_EQ(slots.s[i].VolumeDb, -(i + 1));
        EXPECT_EQ(slots.s[i].ChannelNumber, i + 21);
        EXPECT_EQ(std::string(slots.s[i].ChanRoute), "Sp" + std::to_string(i + 1));
    }
    // Meters 3 to 16 have entries in the meter set but belong to no cluster. Their slots must stay
    // byte for byte as the caller prepared them, so a meter entry alone writes nothing.
    Slots untouched;
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(memcmp(&slots.s[i], &untouched.s[i], sizeof(DisplaySlotConfig_t)), 0) << i;
    EXPECT_EQ(info.GetPhase(), 1);
    EXPECT_TRUE(info.IsOriginFromFp());
}

// Each bit of PhasePairs stands for one odd/even pair of meters: bit 0 for 1 and 2, bit 1 for 3
// and 4, up to bit 7 for 15 and 16. The indicator shows only when the cluster starts on an odd
// meter and has an even count. With first 1, count 4 and mask 0x2, meters 1 and 2 stay dark while
// 3 and 4 light up.
TEST(JsonParseMetersInfo, PhaseIndicatorNeedsOddFirstEvenCountAndItsBit)
{
    struct Case
    {
        int first, count, phase;
        // Only the first count entries are compared; shorter initializers leave the rest false.
        bool shown[4]; // meters first .. first+3
    } cases[] = {
        {2, 2, 0xFF, {false, false}},
        {1, 3, 0xFF, {false, false, false}},
        {1, 4, 0x2, {false, false, true, true}},
        {3, 2, 0x2, {true, true}},
        {3, 2, 0x1, {false, false}},
        {15, 2, 0x80, {true, true}},
    };
    // A new parser for each case keeps the phase mask of one document from reaching the next.
    for (const auto& c : cases) {
        cJsonParseMetersInfo info;
        Slots slots;
        std::string text = "{\"Clusters\":[{\"FirstMeter\":" + std::to_string(c.first) +
                           ",\"NumberOfMeters\":" + std::to_string(c.count) + "}],\"PhasePairs\":" +
                           std::to_string(c.phase) + "," + Meters() + "}";
        ASSERT_EQ(Parse(info, text, slots), 0);
        for (int k = 0; k < c.count; ++k)
            EXPECT_EQ(slots.s[c.first - 1 + k].PhaseShow, c.shown[k])
                << "first " << c.first << " count " << c.count << " meter " << c.first + k;
    }
}

// Cluster B would end at 16 + 2 - 1 = 17 and is refused. Cluster C is valid by itself but is not
// applied any more, while A keeps its slots. The fourth cluster is still checked, which is why its
// first meter 17 is reported.
TEST(JsonParseMetersInfo, RefusedClusterStopsLaterClusters)
{
    cJsonParseMetersInfo info;
    Slots slots;
    std::string out;
    std::string text = R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"Name":"A"},
        {"FirstMeter":16,"NumberOfMeters":2,"Name":"B"},{"FirstMeter":3,"NumberOfMeters":2,
        "Name":"C"},{"FirstMeter":17,"NumberOfMeters":1}],)" + Meters() + "}";
    // A refused cluster does not fail the document: the result stays 0 and only the output tells
    // of it.
    ASSERT_EQ(Parse(info, text, slots, &out), 0);
    EXPECT_EQ(slots.s[0].ClusterId, 1);
    EXPECT_EQ(slots.s[1].ClusterId, 1);
    EXPECT_EQ(slots.s[2].ClusterId, 0);
    EXPECT_EQ(slots.s[15].ClusterId, 0);
    // The second cluster of the same fault is held back (LogRate.h): a
    // document of thousands of bad clusters prints one line of each kind.
    EXPECT_EQ(out, std::string(kZuz) +
                       "Cluster object contained invalid number of meters.  Last meter is 17.\n" +
                       kZuz + "Cluster object contained invalid first meter: 17\n");
}

// Both range checks run on the same cluster, first meter before last meter. The last meter is 20 +
// 3 - 1 = 22, so each check prints its own line.
TEST(JsonParseMetersInfo, FirstMeterBeyondSixteenPrintsBothLines)
{
    cJsonParseMetersInfo info;
    Slots slots;
    std::string out;
    ASSERT_EQ(Parse(info, R"({"Clusters":[{"FirstMeter":20,"NumberOfMeters":3}],)" + Meters() + "}",
                    slots, &out),
              0);
    EXPECT_EQ(out, std::string(kZuz) + "Cluster object contained invalid first meter: 20\n" + kZuz +
                       "Cluster object contained invalid number of meters.  Last meter is 22.\n");
    EXPECT_TRUE(slots == Slots());
}

// The second cluster is valid, so empty slots also prove that the refusal of the first one stops
// it. The lowest 32-bit value is among the cases because subtracting one from it would overflow.
TEST(JsonParseMetersInfo, FirstMeterBelowOneIsRefused)
{
    for (const char* first : {"0", "-3", "-2147483648"}) {
        cJsonParseMetersInfo info;
        Slots slots;
        std::string out;
        std::string text = std::string(R"({"Clusters":[{"FirstMeter":)") + first +
                           R"(,"NumberOfMeters":2},{"FirstMeter":1,"NumberOfMeters":1}],)" +
                           Meters() + "}";
        ASSERT_EQ(Parse(info, text, slots, &out), 0) << first;
        EXPECT_TRUE(slots == Slots()) << first;
        // rfind with position 0 is a prefix test. It leaves the printed number and any further
        // lines open, since they differ between the cases.
        EXPECT_EQ(out.rfind(std::string(kZuz) + "Cluster object contained invalid first meter: ", 0), 0u)
            << out;
    }
}

// A member missing from a cluster takes the value of the cluster before it, not a default. Ids
// follow the position in the array, so the empty cluster 2 still uses up its number and the next
// one becomes 3.
TEST(JsonParseMetersInfo, ValuesCarryToLaterClustersAndEmptyClustersTakeANumber)
{
    cJsonParseMetersInfo info;
    Slots slots;
    std::string text = R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":1,"Name":"First",
        "MuteOnPresetRecall":false},{"FirstMeter":2,"NumberOfMeters":0},{"FirstMeter":3}],)" +
                       Meters() + "}";
    ASSERT_EQ(Parse(info, text, slots), 0);
    EXPECT_EQ(slots.s[0].ClusterId, 1);
    EXPECT_EQ(slots.s[1].ClusterId, 0); // cluster 2 covers no meter
    // Cluster 3 carries count 0 from cluster 2, so it fills nothing either;
    // parse once more with a count to see the carried name and flag.
    Slots again;
    text = R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":1,"Name":"First",
        "MuteOnPresetRecall":false},{"FirstMeter":2,"NumberOfMeters":0},
        {"FirstMeter":3,"NumberOfMeters":1}],)" + Meters() + "}";
    // The same parser object reads a second document, and its third cluster again gets id 3, so
    // numbering restarts with each parse.
    ASSERT_EQ(Parse(info, text, again), 0);
    EXPECT_EQ(again.s[2].ClusterId, 3);
    EXPECT_STREQ(again.s[2].ClusterName, "First");
    EXPECT_FALSE(again.s[2].MuteOnRecall);
}

// The 20-letter name is cut to 15 characters and the 31-digit speaker to 23. Numbers are narrowed
// rather than refused: 40000 wraps to -25536 in 16 signed bits, and 300 becomes 44 in 8 bits.
TEST(JsonParseMetersInfo, LongTextsAreCutAndMissingMetersKeepCallerValues)
{
    cJsonParseMetersInfo info;
    Slots slots;
    strcpy(slots.s[1].ChanRoute, "caller");
    slots.s[1].VolumeDb = 5;
    std::string text = R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,
        "Name":"ABCDEFGHIJKLMNOPQRST"}],"MeterSet":{"1":{"Speaker":"0123456789012345678901234567890",
        "VolumeDb":40000,"Source":{"Channel":300}}}})";
    ASSERT_EQ(Parse(info, text, slots), 0);
    EXPECT_STREQ(slots.s[0].ClusterName, "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(slots.s[0].ChanRoute, "01234567890123456789012");
    EXPECT_EQ(slots.s[0].VolumeDb, static_cast<int16_t>(40000));
    EXPECT_EQ(slots.s[0].ChannelNumber, static_cast<uint8_t>(300));
    // Meter 2 is in the cluster but has no entry in the meter set. It receives the cluster's name,
    // while route and volume keep what the caller put there.
    EXPECT_STREQ(slots.s[1].ChanRoute, "caller");
    EXPECT_EQ(slots.s[1].VolumeDb, 5);
    EXPECT_STREQ(slots.s[1].ClusterName, "ABCDEFGHIJKLMNO");
}

// A refused document returns -1 and must leave the slots alone. The cases without usable meters
// have a valid cluster, so they also show that the meter set is checked before any slot is
// written.
TEST(JsonParseMetersInfo, RefusedDocuments)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* line; // printed after "ZUZ ERROR : ", or null for silence
    } cases[] = {
        {"not JSON", "{\"Clusters\":", "Preset json string did not contain a valid Meter set.\n"},
        {"array root", "[]", "Preset json string did not contain a valid Meter set.\n"},
        {"republished", R"({"Repub":true,"Clusters":[{}],"MeterSet":{}})", nullptr},
        {"no clusters", R"({"MeterSet":{}})", "There is no Cluster Information in Presets. \n"},
        {"clusters not an array", R"({"Clusters":{},"MeterSet":{}})",
         "There is no Cluster Information in Presets. \n"},
        {"empty clusters", R"({"Clusters":[],"MeterSet":{}})", "Preset cluster array is empty. \n"},
        {"no meters", R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":1}]})",
         "There is no Meter Information in Presets. \n"},
        {"meters not an object", R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":1}],"MeterSet":[]})",
         "There is no Meter Information in Presets. \n"},
    };
    for (const auto& c : cases) {
        cJsonParseMetersInfo info;
        Slots slots;
        std::string out;
        EXPECT_EQ(Parse(info, c.text, slots, &out), -1) << c.name;
        EXPECT_EQ(out, c.line ? std::string(kZuz) + c.line : std::string()) << c.name;
        EXPECT_TRUE(slots == Slots()) << c.name;
    }
    cJsonParseMetersInfo info;
    Slots slots;
    EXPECT_EQ(Parse(info, R"({"Repub":false,"Clusters":[{"FirstMeter":1,"NumberOfMeters":1}],)" +
                              Meters() + "}", slots), 0);
    // A null text is refused too, even on a parser that has just read a good document.
    EXPECT_EQ(info.ParseWebCluster(nullptr, slots.s), -1);
}

TEST(JsonParseMetersInfo, WrongTypesAreIgnoredAndBadElementsRefused)
{
    cJsonParseMetersInfo info;
    // A recognisable start value shows that the string "1" for PhasePairs is ignored and does not
    // overwrite the mask.
    info.SetPhase(0x55);
    Slots slots;
    std::string text = R"({"OriginFromFp":"yes","PhasePairs":"1","Clusters":[
        {"FirstMeter":"5","NumberOfMeters":2,"Name":3,"MuteOnPresetRecall":"false"},
        "second",{"FirstMeter":1,"NumberOfMeters":1}],"MeterSet":{"1":{"Speaker":1,
        "VolumeDb":"x","Source":[1]},"2":7}})";
    ASSERT_EQ(Parse(info, text, slots), 0);
    // First element: FirstMeter keeps its start value 0, so it is refused;
    // the string element and the third cluster are not applied.
    EXPECT_TRUE(slots == Slots());
    EXPECT_EQ(info.GetPhase(), 0x55);
    EXPECT_FALSE(info.IsOriginFromFp());

    // These slots start with MuteOnRecall set, so the false expected below must have been written
    // by the parse.
    Slots typed;
    text = R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"Name":3,
        "MuteOnPresetRecall":"true"}],"MeterSet":{"1":{"Speaker":1,"VolumeDb":"x","Source":[1]},
        "2":7}})";
    ASSERT_EQ(Parse(info, text, typed), 0);
    EXPECT_EQ(typed.s[0].DisplayNumber, 1);
    EXPECT_FALSE(typed.s[0].MuteOnRecall); // only true counts as true
    EXPECT_STREQ(typed.s[0].ChanRoute, "");
    EXPECT_EQ(typed.s[0].VolumeDb, 0);
    // The entry of meter 2 is a number, not an object, yet the cluster still assigns the slot its
    // display number.
    EXPECT_EQ(typed.s[1].DisplayNumber, 2);
}

// With 20000 clusters of 16 meters there are 320000 meter lookups, and 40000 unrelated members
// stand before the real meters. Searching the members each time would take billions of
// comparisons.
TEST(JsonParseMetersInfo, FirstMemberOfAMeterNameCountsAndBigDocumentsStayLinear)
{
    // Many clusters over a meter set with many other members: every cluster
    // looks its meters up, so the lookups must not search the members.
    std::string text = "{\"Clusters\":[";
    for (int i = 0; i < 20000; ++i)
        text += std::string(i ? "," : "") + "{\"FirstMeter\":1,\"NumberOfMeters\":16,\"Name\":\"c" +
                std::to_string(i % 100) + "\"}";
    text += "],\"MeterSet\":{";
    for (int i = 0; i < 20000; ++i)
        text += "\"x" + std::to_string(i) + "\":{},\"01\":{\"VolumeDb\":1},";
    // Every meter covered also carries many members of its own, and so does
    // its source: a meter is read once per document, not once per cluster.
    std::string padding;
    // The padding goes in front of "Source" and "Channel", so a search for either has to pass 4000
    // other members.
    for (int i = 0; i < 4000; ++i)
        padding += "\"p" + std::to_string(i) + "\":0,";
    for (int m = 1; m < 16; ++m)
        text += "\"" + std::to_string(m) + "\":{" + padding + "\"Source\":{" + padding +
                "\"Channel\":" + std::to_string(m) + "}},";
    // Meter 16 appears twice, and the first entry must win: -16, not -99.
    text += "\"16\":{\"VolumeDb\":-16},\"16\":{\"VolumeDb\":-99}}}";
    cJsonParseMetersInfo info;
    Slots slots;
    // Linear work takes well under a second even with the sanitizers; one
    // search per cluster and key took half a minute.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Parse(info, text, slots), 0);
    // The limit is generous on purpose: it separates linear from repeated work without failing on
    // a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(slots.s[15].VolumeDb, -16);
    EXPECT_EQ(slots.s[0].VolumeDb, 0); // "01" does not name meter 1
    EXPECT_EQ(slots.s[14].ChannelNumber, 15);
    // The id field holds 8 bits, so cluster 20000 is stored as 20000 - 78 * 256 = 32. The last
    // cluster covers the same meters as all others and overwrites them, and its name comes from
    // 19999 % 100 = 99.
    EXPECT_EQ(slots.s[15].ClusterId, static_cast<uint8_t>(20000));
    EXPECT_STREQ(slots.s[15].ClusterName, "c99");
}

} // namespace
