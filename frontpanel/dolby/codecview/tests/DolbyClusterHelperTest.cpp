// The Dolby meter's ten-meter layouts, written out here as the decoder
// formats define them (Dolby Digital acmod, Dolby E program configuration),
// checked slot by slot against what the mapper gives for a decoder status.

#include "codecview/DolbyClusterHelper.h"

#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "L R C LFE Ls Rs BsL BsR S -": the route texts.
std::string RouteText(const std::string& shortName)
{
    // Short names used in the layout rows below, each paired with the full route text it stands
    // for. "-" is a name of its own, because a blank could not be read back from a list separated
    // by spaces.
    static const std::pair<const char*, const char*> kNames[] = {
        {"L", "Left"},         {"R", "Right"},          {"C", "Center"},        {"LFE", "LowFrequencyEffects"},
        {"Ls", "LeftSurround"}, {"Rs", "RightSurround"}, {"BsL", "BackSurroundLeft"}, {"BsR", "BackSurroundRight"},
        {"S", "MonoSurround"},  {"-", "None"},
    };
    // The comparison takes the whole string, so "L" does not match "LFE" or "Ls" and the order of
    // the pairs does not matter.
    for (const auto& [s, text] : kNames) {
        if (shortName == s)
            return text;
    }
    // A name that is not in the table comes back marked, for example "Lx" as "?Lx". No text in the
    // table starts that way, so a typing error in a layout row shows up by name in the failure
    // message.
    return "?" + shortName;
}

// A run of neighbouring meters that share a cluster name. Meters count from 1, so {7, 2, ...}
// covers meters 7 and 8, which are slotSet[6] and slotSet[7].
struct Cluster
{
    int first;
    int count;
    const char* name;
    // 0 or 1, the MuteOnRecall expected on every meter of the run.
    int mute;
};

// One decoder code and the ten meters expected for it. The clusters must stand in meter order,
// since their position in the list gives the expected ClusterId, and together they must cover ten
// meters.
struct Layout
{
    const char* what;
    // 1 makes value a program configuration; with any other mode Status() stores it as the acmod.
    int codecMode;
    int value; // acmod or program configuration
    // Ten short names separated by blanks, meter 1 first; RouteText() turns each into the text
    // expected in ChanRoute.
    const char* routes;
    std::vector<Cluster> clusters; // "Downmix" included
};

// Builds on InitialDecoderStatus(), so a test differs from the starting status in nothing but the
// codec mode and one code.
DecoderStatus_t Status(int codecMode, int value)
{
    DecoderStatus_t status = InitialDecoderStatus();
    status.CodecMode = codecMode;
    // One of the two codes is set and the other keeps its initial value. A mapper that read the
    // wrong field for a mode would therefore give the wrong layout for most rows.
    if (codecMode == 1)
        status.ProgramConfig = value;
    else
        status.Acmod = value;
    return status;
}

// Meters 9 and 10 as nearly every row expects them, not muted on recall. The acmod 1 row writes
// its own Downmix cluster because there the mute flag is 1, while its "Mono" cluster has 0.
const Cluster kDownmix0{9, 2, "Downmix", 0};

// The expected layouts: acmod 0 to 7 in mode 2, two of them again in mode 4, program
// configurations 0 to 23 in mode 1, and the PCM picture for modes 0 and 5. The program number in a
// name is not the cluster id. In "E 3 4+2+2" the clusters run P1, P3, P2, so "P3 Stereo" on meters
// 5 and 6 has id 2 and "P2 Stereo" on meters 7 and 8 has id 3.
std::vector<Layout> Layouts()
{
    return {
        {"acmod 0 (1+1)", 2, 0, "C C - - - - - - C C", {{1, 1, "Mono 1", 1}, {2, 1, "Mono 2", 1}, {3, 6, "No Audio", 1}, kDownmix0}},
        {"acmod 1 (1/0)", 2, 1, "- - C - - - - - L R",
         {{1, 2, "No Audio", 1}, {3, 1, "Mono", 0}, {4, 5, "No Audio", 1}, {9, 2, "Downmix", 1}}},
        {"acmod 2 (2/0)", 2, 2, "L R - - - - - - L R", {{1, 2, "Stereo", 1}, {3, 6, "No Audio", 1}, kDownmix0}},
        {"acmod 3 (3/0)", 2, 3, "L R C LFE - - - - L R", {{1, 4, "3/0", 1}, {5, 4, "No Audio", 1}, kDownmix0}},
        {"acmod 4 (2/1)", 2, 4, "L R - LFE L R - - L R", {{1, 6, "2/1", 1}, {7, 2, "No Audio", 1}, kDownmix0}},
        {"acmod 5 (3/1)", 2, 5, "L R - LFE L R - - L R", {{1, 6, "3/1", 1}, {7, 2, "No Audio", 1}, kDownmix0}},
        {"acmod 6 (2/2)", 2, 6, "L R - LFE L R - - L R", {{1, 6, "2/2", 1}, {7, 2, "No Audio", 1}, kDownmix0}},
        {"acmod 7 (3/2)", 2, 7, "L R C LFE Ls Rs - - L R", {{1, 6, "5.1", 1}, {7, 2, "No Audio", 1}, kDownmix0}},
        {"DD+ acmod 2", 4, 2, "L R - - - - - - L R", {{1, 2, "Stereo", 1}, {3, 6, "No Audio", 1}, kDownmix0}},
        {"DD+ acmod 7", 4, 7, "L R C LFE Ls Rs - - L R", {{1, 6, "5.1", 1}, {7, 2, "No Audio", 1}, kDownmix0}},
        {"E 0 5.1+2", 1, 0, "L R C LFE Ls Rs L R L R", {{1, 6, "P1 5.1", 1}, {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 1 5.1+1+1", 1, 1, "L R C LFE Ls Rs C C L R",
         {{1, 6, "P1 5.1", 1}, {7, 1, "P2 Mono", 1}, {8, 1, "P3 Mono", 1}, kDownmix0}},
        {"E 2 4+4", 1, 2, "L R C S C S L R L R", {{1, 4, "P1 Quad", 1}, {5, 4, "P2 Quad", 1}, kDownmix0}},
        {"E 3 4+2+2", 1, 3, "L R C S L R L R L R",
         {{1, 4, "P1 Quad", 1}, {5, 2, "P3 Stereo", 1}, {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 4 4+2+1+1", 1, 4, "L R C S C C L R L R",
         {{1, 4, "P1 Quad", 1}, {5, 1, "P3 Mono", 1}, {6, 1, "P4 Mono", 1}, {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 5 4+1+1+1+1", 1, 5, "L R C S C C C C L R",
         {{1, 4, "P1 Quad", 1}, {5, 1, "P4 Mono", 1}, {6, 1, "P5 Mono", 1}, {7, 1, "P2 Mono", 1}, {8, 1, "P3 Mono", 1},
          kDownmix0}},
        {"E 6 2+2+2+2", 1, 6, "L R L R L R L R L R",
         {{1, 2, "P1 Stereo", 1}, {3, 2, "P3 Stereo", 1}, {5, 2, "P4 Stereo", 1}, {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 7 2+2+2+1+1", 1, 7, "L R L R C C L R L R",
         {{1, 2, "P1 Stereo", 1}, {3, 2, "P3 Stereo", 1}, {5, 1, "P4 Mono", 1}, {6, 1, "P5 Mono", 1},
          {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 8 2+2+1+1+1+1", 1, 8, "L R C C C C L R L R",
         {{1, 2, "P1 Stereo", 1}, {3, 1, "P3 Mono", 1}, {4, 1, "P4 Mono", 1}, {5, 1, "P5 Mono", 1},
          {6, 1, "P6 Mono", 1}, {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 9 2+1x6", 1, 9, "L R C C C C C C L R",
         {{1, 2, "P1 Stereo", 1}, {3, 1, "P4 Mono", 1}, {4, 1, "P5 Mono", 1}, {5, 1, "P6 Mono", 1},
          {6, 1, "P7 Mono", 1}, {7, 1, "P2 Mono", 1}, {8, 1, "P3 Mono", 1}, kDownmix0}},
        {"E 10 1x8", 1, 10, "C C C C C C C C L R",
         {{1, 1, "P1 Mono", 1}, {2, 1, "P2 Mono", 1}, {3, 1, "P3 Mono", 1}, {4, 1, "P4 Mono", 1},
          {5, 1, "P5 Mono", 1}, {6, 1, "P6 Mono", 1}, {7, 1, "P7 Mono", 1}, {8, 1, "P8 Mono", 1}, kDownmix0}},
        {"E 11 5.1", 1, 11, "L R C LFE Ls Rs - - L R", {{1, 6, "P1 5.1", 1}, {7, 2, "No Audio", 1}, kDownmix0}},
        {"E 12 4+2", 1, 12, "L R C S - - L R L R",
         {{1, 4, "P1 Quad", 1}, {5, 2, "No Audio", 1}, {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 13 4+1+1", 1, 13, "L R C S - - C C L R",
         {{1, 4, "P1 Quad", 1}, {5, 2, "No Audio", 1}, {7, 1, "P2 Mono", 1}, {8, 1, "P3 Mono", 1}, kDownmix0}},
        {"E 14 2+2+2", 1, 14, "L R L R - - L R L R",
         {{1, 2, "P1 Stereo", 1}, {3, 2, "P3 Stereo", 1}, {5, 2, "No Audio", 1}, {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 15 2+2+1+1", 1, 15, "L R C C - - C C L R",
         {{1, 2, "P1 Stereo", 1}, {3, 1, "P3 Mono", 1}, {4, 1, "P4 Mono", 1}, {5, 2, "No Audio", 1},
          {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 16 2+1+1+1+1", 1, 16, "L R C S - - C C L R",
         {{1, 2, "P1 Stereo", 1}, {3, 1, "P4 Mono", 1}, {4, 1, "P5 Mono", 1}, {5, 2, "No Audio", 1},
          {7, 1, "P2 Mono", 1}, {8, 1, "P3 Mono", 1}, kDownmix0}},
        {"E 17 1x6", 1, 17, "C C C C C C - - L R",
         {{1, 1, "P1 Mono", 1}, {2, 1, "P2 Mono", 1}, {3, 1, "P3 Mono", 1}, {4, 1, "P4 Mono", 1},
          {5, 1, "P5 Mono", 1}, {6, 1, "P6 Mono", 1}, {7, 2, "No Audio", 1}, kDownmix0}},
        {"E 18 4", 1, 18, "L R C S - - - - L R", {{1, 4, "P1 Quad", 1}, {5, 4, "No Audio", 1}, kDownmix0}},
        {"E 19 2+2", 1, 19, "L R - - - - L R L R",
         {{1, 2, "P1 Stereo", 1}, {3, 4, "No Audio", 1}, {7, 2, "P2 Stereo", 1}, kDownmix0}},
        {"E 20 2+1+1", 1, 20, "L R - - - - C C L R",
         {{1, 2, "P1 Stereo", 1}, {3, 4, "No Audio", 1}, {7, 1, "P2 Mono", 1}, {8, 1, "P3 Mono", 1}, kDownmix0}},
        {"E 21 1+1+1+1", 1, 21, "C C C C - - - - L R",
         {{1, 1, "P1 Mono", 1}, {2, 1, "P2 Mono", 1}, {3, 1, "P3 Mono", 1}, {4, 1, "P4 Mono", 1},
          {5, 4, "No Audio", 1}, kDownmix0}},
        {"E 22 7.1", 1, 22, "L R C LFE Ls Rs BsL BsR L R", {{1, 8, "P1 7.1 Sur", 1}, kDownmix0}},
        {"E 23 7.1 screen", 1, 23, "L R C LFE Ls Rs C C L R", {{1, 8, "P1 7.1 Scrn", 1}, kDownmix0}},
        {"PCM (CodecMode 0)", 0, 0, "L R - - - - - - L R", {{1, 2, "PCM", 1}, {3, 6, "No Audio", 1}, kDownmix0}},
        {"before decoding (CodecMode 5)", 5, 0, "L R - - - - - - L R",
         {{1, 2, "PCM", 1}, {3, 6, "No Audio", 1}, kDownmix0}},
    };
}

// Holds no state; it exists so that GetParam() hands each test one Layout row.
class DolbyLayouts : public ::testing::TestWithParam<Layout>
{
};

// Goes over the slots twice: first meter by meter for routes and fixed fields, then cluster by
// cluster for names, ids and mute flags.
TEST_P(DolbyLayouts, EverySlotAsTheFormatDefinesIt)
{
    const Layout& layout = GetParam();
    cDolbyClusterHelper helper;
    DecoderStatus_t status = Status(layout.codecMode, layout.value);
    const DisplaySlotConfig_t* slotSet = helper.GetDolbyChannelConfig(&status);
    // An ASSERT, because the loops below index this pointer and must not run on null.
    ASSERT_NE(slotSet, nullptr);
    EXPECT_EQ(helper.SlotCount(), 10);

    std::istringstream routes(layout.routes);
    std::string shortName;
    for (int m = 1; m <= 10; ++m) {
        // Stops the test if the row has fewer than ten names; otherwise the last name read would
        // be compared again for the remaining meters.
        ASSERT_TRUE(routes >> shortName);
        EXPECT_EQ(std::string(slotSet[m - 1].ChanRoute), RouteText(shortName)) << "meter " << m;
        EXPECT_EQ(slotSet[m - 1].DisplayNumber, m);
        EXPECT_EQ(slotSet[m - 1].ChannelNumber, m);
        EXPECT_EQ(slotSet[m - 1].VolumeDb, 0);
        EXPECT_FALSE(slotSet[m - 1].PhaseShow);
    }
    // Ids are counted from 1 in list order. For acmod 1, "Mono" is the second cluster, so meter 3
    // must carry id 2, and Downmix as the fourth gives id 4 on meters 9 and 10.
    int id = 0;
    int covered = 0;
    for (const Cluster& cluster : layout.clusters) {
        ++id;
        for (int m = cluster.first; m < cluster.first + cluster.count; ++m) {
            ++covered;
            EXPECT_STREQ(slotSet[m - 1].ClusterName, cluster.name) << "meter " << m;
            EXPECT_EQ(slotSet[m - 1].ClusterId, id) << "meter " << m;
            EXPECT_EQ(slotSet[m - 1].MuteOnRecall, cluster.mute != 0) << "meter " << m;
        }
    }
    // Guards the table itself: acmod 7 adds up to 6 + 2 + 2 = 10. A row whose counts leave a gap
    // fails here instead of leaving a meter unchecked.
    EXPECT_EQ(covered, 10);
}

// Tests are named by row number, since the what texts contain blanks, brackets and plus signs that
// GoogleTest does not accept in a name. A row inserted in the middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(AllLayouts, DolbyLayouts, ::testing::ValuesIn(Layouts()),
                         [](const auto& row) { return "Layout" + std::to_string(row.index); });

// The same mapping as the acmod 2 row, spelled out with plain indexes and so independent of the
// table and its loops. Index 7 is meter 8, the last one of "No Audio".
TEST(DolbyClusterHelper, Acmod2GivesStereoNoAudioDownmix)
{
    cDolbyClusterHelper helper;
    DecoderStatus_t status = Status(2, 2);
    const DisplaySlotConfig_t* s = helper.GetDolbyChannelConfig(&status);
    EXPECT_STREQ(s[0].ClusterName, "Stereo");
    EXPECT_EQ(s[0].ClusterId, 1);
    EXPECT_STREQ(s[2].ClusterName, "No Audio");
    EXPECT_EQ(s[7].ClusterId, 2);
    EXPECT_STREQ(s[9].ClusterName, "Downmix");
    EXPECT_EQ(s[9].ClusterId, 3);
    EXPECT_FALSE(s[8].MuteOnRecall);
}

struct OutOfRange
{
    int codecMode;
    int value;
    // Looked for as a part of the captured output, with its line end, so that "24" cannot match
    // the start of a longer number.
    const char* line;
    const char* firstCluster;
};

// Tries a value above and one below the range for both kinds of code; 24 is the first program
// configuration after the last row of the table, 23. The mapper must report the code and still
// deliver slots, whose first cluster is then named as for acmod 7 or as for a 5.1 first program.
TEST(DolbyClusterHelper, OutOfRangeCodesAreReportedAndReplaced)
{
    const OutOfRange cases[] = {
        {2, 9, "ZEV_ERROR : Acmod out of range: 9\n", "5.1"},
        {4, -1, "ZEV_ERROR : Acmod out of range: -1\n", "5.1"},
        {1, 24, "ZEV_ERROR : Program config out of range: 24\n", "P1 5.1"},
        {1, -5, "ZEV_ERROR : Program config out of range: -5\n", "P1 5.1"},
    };
    for (const OutOfRange& c : cases) {
        // A new helper for each case, so slots filled by the case before cannot make this one
        // pass.
        cDolbyClusterHelper helper;
        DecoderStatus_t status = Status(c.codecMode, c.value);
        // Declared outside the lambda because the mapping runs while stdout is captured, and its
        // result is checked afterwards.
        const DisplaySlotConfig_t* s = nullptr;
        const std::string out = testsupport::StdoutOf([&] { s = helper.GetDolbyChannelConfig(&status); });
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_STREQ(s[0].ClusterName, c.firstCluster);
    }
}

TEST(DolbyClusterHelper, OutputAssignmentBeyondTheTableIsCenter)
{
    std::string text;
    // The cast makes a value past the table on purpose. The fallback is "Center" and not "None",
    // which the last check shows to be the text of OA_NONE.
    const std::string out = testsupport::StdoutOf(
        [&] { text = GetDzOutputAssignStringFromEnum(static_cast<OutputAssign_e>(10)); });
    EXPECT_EQ(text, "Center");
    EXPECT_NE(out.find("ZEV_ERROR : Output assignment out of range: 10\n"), std::string::npos);
    EXPECT_STREQ(GetDzOutputAssignStringFromEnum(OA_NONE), "None");
}

TEST(DolbyClusterHelper, EveryMappingStartsFromCleanSlots)
{
    cDolbyClusterHelper helper;
    DecoderStatus_t eight = Status(1, 10); // eight mono programs: every slot named
    // The result is not needed; the call is made for what it leaves in the helper. Configuration
    // 10 puts "P3 Mono" to "P8 Mono" with route "Center" on meters 3 to 8, the very slots that the
    // stereo layout must turn back into "No Audio" with route "None".
    helper.GetDolbyChannelConfig(&eight);
    DecoderStatus_t stereo = Status(2, 2);
    const DisplaySlotConfig_t* s = helper.GetDolbyChannelConfig(&stereo);
    for (int m = 3; m <= 8; ++m) {
        EXPECT_STREQ(s[m - 1].ClusterName, "No Audio");
        EXPECT_EQ(s[m - 1].ClusterId, 2);
        EXPECT_STREQ(s[m - 1].ChanRoute, "None");
    }
}

TEST(DolbyClusterHelper, TheCurrentProgramDoesNotChangeTheLayout)
{
    // Two helpers, so that the two results are separate arrays; with one helper the comparison
    // could end up comparing a slot set with itself.
    cDolbyClusterHelper a;
    cDolbyClusterHelper b;
    DecoderStatus_t first = Status(1, 3);
    DecoderStatus_t other = first;
    other.CurrentProgram = 2;
    const DisplaySlotConfig_t* sa = a.GetDolbyChannelConfig(&first);
    const DisplaySlotConfig_t* sb = b.GetDolbyChannelConfig(&other);
    // Compares raw bytes, so characters left behind a string's terminator would count as a
    // difference too.
    EXPECT_EQ(std::memcmp(sa, sb, sizeof(DisplaySlotConfig_t) * 10), 0);
    EXPECT_EQ(cDolbyClusterHelper::LayoutKeyOf(first), cDolbyClusterHelper::LayoutKeyOf(other));
}

TEST(DolbyClusterHelper, ClusterDefinitionsAreNineteenBytesBackToBack)
{
    EXPECT_EQ(sizeof(DolbyClusterDef_t), 19u);
    // The casts give the distance in bytes; subtracting the pointers as they are would give 1,
    // whatever the size of an element.
    EXPECT_EQ(reinterpret_cast<const char*>(&DolbyDModes[7].clusters[1]) -
                  reinterpret_cast<const char*>(&DolbyDModes[7].clusters[0]),
              19);
}

} // namespace
