// Speaker layouts for a Dolby zoom pair, the loudspeaker labels under the
// meters and the loudness readout rows, against the layouts written out here.

#include "codecview/DolbyDecoderSettingsHelper.h"

#include "style/SystemColor.h"
#include "widgets/LoudnessDisplayWidget.h"
#include "widgets/FontFit.h"

#include "testsupport/CaptureStd.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A run of neighbouring slots with one cluster name, counted from 1. It has no mute flag because
// the test expects MuteOnRecall on each used slot.
struct Span
{
    int first;
    int count;
    const char* name;
};

struct SpeakerLayout
{
    const char* text; // speaker configuration
    int index;
    // Number of slots the layout fills, 10 or 16; the slots after it must be all zero bytes.
    int used;
    // One label for each used slot. "-" holds the place of an empty label, which reading word by
    // word would otherwise skip and so shift the labels after it.
    const char* labels; // "-" for no route
    std::vector<Span> clusters;
};

std::vector<SpeakerLayout> AllSpeakerLayouts()
{
    return {
        {"2.0", 0, 10, "L R L R L R L R Lh Rh",
         {{1, 2, "P1 Stereo"}, {3, 2, "P2 Stereo"}, {5, 2, "P3 Stereo"}, {7, 2, "P4 Stereo"}, {9, 2, "Downmix"}}},
        {"5.1", 1, 10, "L R C LFE Ls Rs - - Lh Rh", {{1, 6, "Dolby 5.1"}, {7, 2, "No Audio"}, {9, 2, "Downmix"}}},
        {"7.1", 2, 10, "L R C LFE Ls Rs Lrs Rrs Lh Rh", {{1, 8, "Dolby 7.1"}, {9, 2, "Downmix"}}},
        {"5.1.2", 3, 10, "L R C LFE Ls Rs - - Lh Rh", {{1, 6, "Dolby 5.1"}, {7, 2, "No Audio"}, {9, 2, "Downmix"}}},
        {"5.1.4", 4, 16, "L R C LFE Ls Rs - - Ltf Rtf - - Ltr Rtr Lh Rh",
         {{1, 6, "Dolby 5.1"},
          {7, 2, "No Audio"},
          {9, 2, "Front  Pair"},
          {11, 2, "No Audio"},
          {13, 2, "Rear Pair"},
          {15, 2, "Downmix"}}},
        {"7.1.2", 5, 16, "L R C LFE Ls Rs Lrs Rrs - - Ltm Rtm - - Lh Rh",
         {{1, 8, "Dolby 7.1"}, {9, 2, "No Audio"}, {11, 2, "Middle Pair"}, {13, 2, "No Audio"}, {15, 2, "Downmix"}}},
        {"7.1.4", 6, 16, "L R C LFE Ls Rs Lrs Rrs Ltf Rtf - - Ltr Rtr Lh Rh",
         {{1, 8, "Dolby 7.1"}, {9, 2, "Front Pair"}, {11, 2, "No Audio"}, {13, 2, "Rear Pair"}, {15, 2, "Downmix"}}},
        {"9.1", 7, 16, "L R C LFE Ls Rs Lrs Rrs Ltf Rtf Ltm Rtm Ltr Rtr Lh Rh",
         {{1, 8, "Pair 1"}, {9, 2, "Front Pair"}, {11, 2, "Middle Pair"}, {13, 2, "Rear Pair"}, {15, 2, "Downmix"}}},
    };
}

class SpeakerLayouts : public ::testing::TestWithParam<SpeakerLayout>
{
};

TEST_P(SpeakerLayouts, SlotsLabelsAndClusters)
{
    const SpeakerLayout& layout = GetParam();
    EXPECT_EQ(SpeakerConfigIndex(layout.text), layout.index);
    const DisplaySlotConfig_t* slotSet = cDolbyDecoderSettingsHelper::GetDolbyChannelConfig(layout.index);

    char labels[kSpeakerLayoutSlots][kSpeakerLabelSize];
    // Filled with a letter first, so an empty label passes only if GetSpeakerString really wrote a
    // terminator there.
    std::memset(labels, 'x', sizeof labels);
    cDolbyDecoderSettingsHelper::GetSpeakerString(slotSet, layout.used, labels);
    std::istringstream expected(layout.labels);
    std::string label;
    for (int n = 1; n <= layout.used; ++n) {
        ASSERT_TRUE(expected >> label);
        EXPECT_STREQ(labels[n - 1], label == "-" ? "" : label.c_str()) << "slot " << n;
        EXPECT_TRUE(slotSet[n - 1].MuteOnRecall);
        EXPECT_EQ(slotSet[n - 1].DisplayNumber, n);
        EXPECT_EQ(slotSet[n - 1].ChannelNumber, n);
        EXPECT_FALSE(slotSet[n - 1].PhaseShow);
        EXPECT_EQ(slotSet[n - 1].VolumeDb, 0);
        // An empty label alone does not prove an unused slot, since routes such as
        // "BackSurroundLeft" have no label either; the route itself must be "None".
        if (label == "-") {
            EXPECT_STREQ(slotSet[n - 1].ChanRoute, "None");
        }
    }
    int id = 0;
    for (const Span& span : layout.clusters) {
        ++id;
        for (int n = span.first; n < span.first + span.count; ++n) {
            EXPECT_STREQ(slotSet[n - 1].ClusterName, span.name) << "slot " << n;
            EXPECT_EQ(slotSet[n - 1].ClusterId, id) << "slot " << n;
        }
    }
    const DisplaySlotConfig_t zero{};
    // For 2.0 this starts at slot 11, behind the ten used ones. Nothing may be left there, not
    // even a display number.
    for (int n = layout.used + 1; n <= kSpeakerLayoutSlots; ++n)
        EXPECT_EQ(std::memcmp(&slotSet[n - 1], &zero, sizeof zero), 0) << "unused slot " << n;
}

// Named by index because the configuration texts contain dots, which a GoogleTest name may not
// have. The indexes must stay unique in the table.
INSTANTIATE_TEST_SUITE_P(AllConfigurations, SpeakerLayouts, ::testing::ValuesIn(AllSpeakerLayouts()),
                         [](const auto& row) { return "Index" + std::to_string(row.param.index); });

// The text must match exactly: a blank after "7.1.4" is enough to lose the match, and null is
// accepted like an empty text. "9.1" yields the same value as these unknown texts, and the table
// test expects that value to be 7.
TEST(SpeakerLayoutIndex, AnyOtherTextOrIndexGivesTheGeneralLayout)
{
    EXPECT_EQ(SpeakerConfigIndex("9.1"), SPEAKER_CONFIG_OTHER);
    EXPECT_EQ(SpeakerConfigIndex(""), SPEAKER_CONFIG_OTHER);
    EXPECT_EQ(SpeakerConfigIndex(nullptr), SPEAKER_CONFIG_OTHER);
    EXPECT_EQ(SpeakerConfigIndex("7.1.4 "), SPEAKER_CONFIG_OTHER);
    const DisplaySlotConfig_t* general = cDolbyDecoderSettingsHelper::GetDolbyChannelConfig(7);
    // Compares pointers, not contents: indexes above 7 and below 0 must return the very same slot
    // set as index 7.
    EXPECT_EQ(cDolbyDecoderSettingsHelper::GetDolbyChannelConfig(8), general);
    EXPECT_EQ(cDolbyDecoderSettingsHelper::GetDolbyChannelConfig(100), general);
    EXPECT_EQ(cDolbyDecoderSettingsHelper::GetDolbyChannelConfig(-1), general);
}

TEST(SpeakerLabels, RoutesOfTheClusterTablesWithoutALabelGiveNone)
{
    // 24 is passed as the size of the route field. "left" is in the list to show that upper and
    // lower case count.
    for (const char* route : {"BackSurroundLeft", "BackSurroundRight", "MonoSurround", "None", "left", ""})
        EXPECT_STREQ(SpeakerLabelOfRoute(route, 24), "") << route;
    EXPECT_STREQ(SpeakerLabelOfRoute("LowFrequencyEffects", 24), "LFE");
    // A route field without a terminator is read only within its size.
    const char unterminated[4] = {'L', 'e', 'f', 't'};
    // The array has exactly four characters and no zero after them, so the size passed is the one
    // thing that ends the read.
    EXPECT_STREQ(SpeakerLabelOfRoute(unterminated, sizeof unterminated), "L");
}

// The valid types run from 0 to 15, so 16 is the first one past the end. It gives an empty name
// and a message, which is matched exactly as printed, with its spelling and the blank before the
// line end.
TEST(SpeakerTypes, NamesAndOutOfRange)
{
    cDolbyDecoderSettingsHelper helper;
    EXPECT_EQ(helper.GetSpeakerTypeStr(0), "Left");
    EXPECT_EQ(helper.GetSpeakerTypeStr(15), "RightFrontWide");
    QString name;
    const std::string out = testsupport::StdoutOf([&] { name = helper.GetSpeakerTypeStr(16); });
    EXPECT_TRUE(name.isEmpty());
    EXPECT_NE(out.find("ZEV_ERROR : Index for Speaker Config does not Exsist 16 \n"), std::string::npos);
}

TEST(SpeakerLayouts, PrintDolbyConfigWritesOneSlot)
{
    const DisplaySlotConfig_t* slotSet = cDolbyDecoderSettingsHelper::GetDolbyChannelConfig(1);
    // Index 3 is slot 4 of the 5.1 layout: mute flag set, cluster 1, and 4 as both display and
    // channel number.
    EXPECT_EQ(cDolbyDecoderSettingsHelper::PrintDolbyConfig(&slotSet[3]), "{true,4,Dolby 5.1,1,LowFrequencyEffects,4}");
}

// The readout rows: momentary, dialnorm, integrated, short-term 10 s and
// 3 s, true peak, loudness range, with wrap-around both ways.
TEST(LoudnessRows, StepForwardAndBackWithWrapAround)
{
    cDolbyDecoderSettingsHelper helper;
    cLoudnessDisplayWidget widget(QPoint(0, 0), QSize(150, 80), Qt::black, true);
    // Setting the widget shows the first row at once, before any knob event.
    helper.SetDolbyWidget(&widget);
    EXPECT_EQ(widget.TitleLabel()->text(), "Momentary");
    const char* forward[] = {"Dialnorm", "Integ.", "S.T. (10s)", "S.T. (3s)", "True Peak", "Loudness Range",
                             "Momentary"};
    // Seven steps through seven rows, so the last one wraps from "Loudness Range" back to the
    // start.
    for (const char* title : forward) {
        EXPECT_TRUE(helper.ParseLeftBottomRotaryEvent(1));
        EXPECT_EQ(widget.TitleLabel()->text(), title);
    }
    EXPECT_TRUE(helper.ParseLeftBottomRotaryEvent(-1));
    EXPECT_EQ(widget.TitleLabel()->text(), "Loudness Range");
    EXPECT_EQ(widget.UnitLabel()->text(), "LU");
    // Only steps of 1 and -1 are accepted here. 2 and 0 return false and leave the row at 6, where
    // the step back from row 0 had put it.
    EXPECT_FALSE(helper.ParseLeftBottomRotaryEvent(2));
    EXPECT_FALSE(helper.ParseLeftBottomRotaryEvent(0));
    EXPECT_EQ(helper.CurrentRow(), 6);
    helper.ResetLoudnessWidget();
    EXPECT_EQ(widget.TitleLabel()->text(), "Momentary");
}

TEST(LoudnessRows, ShortTitlesAreFourteenPointsLongOnesFitTheBox)
{
    cDolbyDecoderSettingsHelper helper;
    cLoudnessDisplayWidget widget(QPoint(0, 0), QSize(100, 80), Qt::black, true);
    helper.SetDolbyWidget(&widget); // "Momentary": 9 characters
    EXPECT_EQ(PointSizeOf(widget.TitleLabel()->font()), 14);
    helper.ParseLeftBottomRotaryEvent(-1); // "Loudness Range": 14 characters
    // Read before ShrinkFontToFit is called, because that function is handed the label itself. The
    // expected size is calculated rather than written as a number, as it depends on the box and
    // the font.
    const int points = PointSizeOf(widget.TitleLabel()->font());
    EXPECT_EQ(points, ShrinkFontToFit(QStringLiteral("Loudness Range"), widget.TitleLabel()));
}

TEST(LoudnessRows, ValuesByRowWithGatingTitles)
{
    cDolbyDecoderSettingsHelper helper;
    cLoudnessDisplayWidget widget(QPoint(0, 0), QSize(200, 80), Qt::black, true);
    helper.SetDolbyWidget(&widget);
    // Fields not set below stay 0, and the seven values set for display all differ, so a row that
    // reads the wrong field shows a wrong number.
    dlb_pwk_m_loud_meter_callback_data data{};
    data.momentary = -23.456f;
    data.dialnorm = -24;
    data.integrated_level_gated = -22.5f;
    // The gating code picks both the field and the title: 2 takes integrated_level_gated, so row 2
    // shows "-22.50", and the 1 for short term takes short_term_10s_gated, "-19.25".
    data.integrated_gating = 2;
    data.short_term_10s_gated = -19.25f;
    data.short_term_gating = 1;
    data.short_term_3s_ungated = -18.0f;
    data.true_peak = -1.5f;
    data.loudness_range = 7.25f;

    // Floats are shown rounded to two decimals, -23.456 as "-23.46"; dialnorm is shown as a whole
    // number.
    const char* values[] = {"-23.46", "-24", "-22.50", "-19.25", "-18.00", "-1.50", "7.25"};
    for (int row = 0; row < kLoudnessRows; ++row) {
        // Sent again for each row, since the value label is checked for the row selected at that
        // moment; the knob step at the end of the loop selects the next one.
        helper.SetLoudnessData(&data);
        EXPECT_EQ(widget.ValueLabel()->text(), values[row]) << "row " << row;
        if (row == 2) {
            EXPECT_EQ(widget.TitleLabel()->text(), "Integ. Level Gated Loudness");
        }
        if (row == 3) {
            EXPECT_EQ(widget.TitleLabel()->text(), "S.T. 10s Speech Gated Loudness");
        }
        helper.ParseLeftBottomRotaryEvent(1);
    }
    EXPECT_EQ(cDolbyDecoderSettingsHelper::GetIntegratedGatingText(0), "Integ. Ungated Loudness");
    EXPECT_EQ(cDolbyDecoderSettingsHelper::GetIntegratedGatingText(1), "Integ. Speech Gated Loudness");
    // The two gating codes have different ranges: 2 is valid for integrated loudness but already
    // "Invalid" for short term.
    EXPECT_EQ(cDolbyDecoderSettingsHelper::GetIntegratedGatingText(3), "Invalid");
    EXPECT_EQ(cDolbyDecoderSettingsHelper::GetShortTerm10SText(0), "S.T. 10s Ungated Loudness");
    EXPECT_EQ(cDolbyDecoderSettingsHelper::GetShortTerm10SText(2), "Invalid");
}

TEST(LoudnessRows, LineColourIsTheRowsNamedColour)
{
    cDolbyDecoderSettingsHelper helper;
    // Called without a widget set: the table of rows can be had on its own, with "-" as each value
    // until data arrives. type must equal the row's position.
    const LoudnessData* rows = helper.SetLoudnessWidgetData();
    const char* colours[] = {"Yellow", "Blue", "Green", "Orange", "Violet", "Red", "Pink"};
    const char* units[] = {"LKFS", "dBFS", "LKFS", "LKFS", "LKFS", "dBTP", "LU"};
    for (int i = 0; i < kLoudnessRows; ++i) {
        EXPECT_STREQ(rows[i].colourName, colours[i]);
        EXPECT_STREQ(rows[i].unit, units[i]);
        EXPECT_STREQ(rows[i].value, "-");
        EXPECT_EQ(rows[i].type, i);
    }
}

} // namespace
