/*
 * Checks the messages cJsonPublishFpAppSettings sends on the touchdeck publisher. The fixture
 * connects the writer to a running harness, and the table compares the topic and the exact JSON
 * text for one call per row. The decoder status is the exception: it travels as a fixed block of
 * bytes, so its test builds the expected block by hand. The remaining tests cover null arguments,
 * which are either skipped or end the process depending on the call, and a writer that has no
 * publisher.
 */
#include "JsonPublishFpAppSettings.h"

#include "FpMessagingTest.h"
#include "MqDolbyDecoderStatus.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using fptest::FpRecordedMessage;

namespace {

class FpAppSettingsTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mHarness.Start(mqnames::kTouchdeckPub));
        // Has to come after Start() has succeeded; the ASSERT above leaves SetUp early otherwise,
        // and the test body is then not run.
        mWriter.pPub = &mHarness.publisher;
    }

    std::vector<std::string> Next() { return mHarness.NextFrames(); }

    // The writer points into the harness, so the harness comes first and is destroyed last.
    fptest::cPublisherHarness mHarness;
    cJsonPublishFpAppSettings mWriter;
};

struct AppSettingsCase
{
    const char* name;
    std::function<void(cJsonPublishFpAppSettings&)> call;
    std::vector<std::string> frames;
};

// Takes the connected writer from the fixture and adds only the parameter, so the plain tests
// below can share the same SetUp.
class FpAppSettingsDocuments : public FpAppSettingsTest, public ::testing::WithParamInterface<AppSettingsCase>
{
};

TEST_P(FpAppSettingsDocuments, ByteForByte)
{
    GetParam().call(mWriter);
    EXPECT_EQ(Next(), GetParam().frames);
}

// Quotes, backslashes and control characters are escaped, while the two UTF-8 bytes C3 A9 pass
// through as they are. That row's expected text is an ordinary literal because a raw one would not
// turn \xC3 into a byte. A null source in PublishAppSwitch becomes an empty text. PublishDolbyExit
// sends the same empty object for true and false.
INSTANTIATE_TEST_SUITE_P(
    Cases, FpAppSettingsDocuments,
    ::testing::Values(
        AppSettingsCase{"Switch",
             [](auto& w) { w.PublishAppSwitch("Barview", true, "Codecview"); },
             {"Switch", R"({"AppName":"Barview","Show":true,"SourceAppName":"Codecview"})"}},
        AppSettingsCase{
            "SwitchEscapesQuoteAndBackslash",
            [](auto& w) { w.PublishAppSwitch("Bar\"view\\", false, "Code\\view\""); },
            {"Switch", R"({"AppName":"Bar\"view\\","Show":false,"SourceAppName":"Code\\view\""})"}},
        AppSettingsCase{"SwitchEscapesControlCharacters",
             [](auto& w) { w.PublishAppSwitch("Line\nTab\t", true, "Caf\xC3\xA9"); },
             {"Switch",
              "{\"AppName\":\"Line\\nTab\\t\",\"Show\":true,\"SourceAppName\":\"Caf\xC3\xA9\"}"}},
        AppSettingsCase{"SwitchNullSourceIsEmpty",
             [](auto& w) { w.PublishAppSwitch("Metaview", false, nullptr); },
             {"Switch", R"({"AppName":"Metaview","Show":false,"SourceAppName":""})"}},
        AppSettingsCase{"MeterScale",
             [](auto& w) { w.PublishSetMeterScale(3); },
             {"MeterScale", R"({"Scale":3})"}},
        AppSettingsCase{"SourceNameEmpty",
             [](auto& w) { w.PublishSetSourceName(""); },
             {"ParamSourceName", R"({"SourceAppName":""})"}},
        AppSettingsCase{"SourceNameTwentyCharacters",
             [](auto& w) { w.PublishSetSourceName("SDI 1 Main Programme"); },
             {"ParamSourceName", R"({"SourceAppName":"SDI 1 Main Programme"})"}},
        AppSettingsCase{"SourceMeterSet",
             [](auto& w) { w.PublishSourceMeterSet(2, false); },
             {"SourceMeterSet", R"({"MeterSet":2,"SetSourceChanConfig":false})"}},
        AppSettingsCase{"NumMetersNegative",
             [](auto& w) { w.PublishNumMeters(-1); },
             {"SetNumberOfMetersToShow", R"({"NumMeters":-1})"}},
        AppSettingsCase{"SwitchVideo",
             [](auto& w) { w.PublishSwitchVideo(true); },
             {"FpSwitchVideo", R"({"ShowVideo":true})"}},
        AppSettingsCase{"ResetDolbyGrid",
             [](auto& w) { w.PublishResetDolbyGrid(false); },
             {"FpResetDolbyGrid", R"({"ResetDolbyGrid":false})"}},
        AppSettingsCase{"VisualiserView",
             [](auto& w) { w.PublishVisualiserView("Front View"); },
             {"FpSetDolbyVisualView", R"({"VisualiserView":"Front View"})"}},
        AppSettingsCase{"DolbyExitTrue", [](auto& w) { w.PublishDolbyExit(true); }, {"DolbyExit", "{}"}},
        AppSettingsCase{"DolbyExitFalse", [](auto& w) { w.PublishDolbyExit(false); }, {"DolbyExit", "{}"}}),
    [](const ::testing::TestParamInfo<AppSettingsCase>& row) { return std::string(row.param.name); });

// Messages arrive in the order sent, so if NumMeters is the first one received, the two null calls
// before it sent nothing. A null name is therefore not the same as an empty one, which is
// published as "".
TEST_F(FpAppSettingsTest, NullSourceNameAndNullStatusSendNothing)
{
    mWriter.PublishSetSourceName(nullptr);
    mWriter.PublishKespDecoderStatus(nullptr);
    mWriter.PublishNumMeters(8); // the very next message
    EXPECT_EQ(Next(), (std::vector<std::string>{"SetNumberOfMetersToShow", R"({"NumMeters":8})"}));
}

TEST_F(FpAppSettingsTest, DecoderStatusTravelsAsItsFiftySixWireBytes)
{
    // Starts from the initial status and sets selected members; the comparison below requires
    // every other byte of the block to be zero.
    DecoderStatus_t status = InitialDecoderStatus();
    strcpy(status.DecoderState, "Decoding");
    strcpy(status.Codec, "DPlus");
    status.NumPrograms = 2;
    status.IsDdPlus = 1;
    status.CodecMode = 4;
    status.Changed = 0;
    status.Acmod = 7;
    mWriter.PublishKespDecoderStatus(&status);
    const std::vector<std::string> frames = Next();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "DolbyDecoderStatus");
    // Expected layout: the state text starts at byte 0, the codec at 16, NumPrograms is at 32,
    // IsDdPlus at 33, CodecMode at 36 and Acmod at 48. Moving a member or changing the padding
    // breaks receivers that read by offset. The explicit length keeps the zero bytes in the
    // comparison.
    std::string wire(56, '\0');
    memcpy(&wire[0], "Decoding", 8);
    memcpy(&wire[16], "DPlus", 5);
    wire[32] = 2;
    wire[33] = 1;
    wire[36] = 4;
    wire[48] = 7;
    EXPECT_EQ(frames[1], wire);
}

// The first death comes from the missing publisher, the second from a null application name on a
// connected writer. A null source name, by contrast, is accepted.
TEST_F(FpAppSettingsTest, UseWithoutAPublisherStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cJsonPublishFpAppSettings unset;
    EXPECT_DEATH(unset.PublishNumMeters(1), "PublishNumMeters: called before it was set up");
    EXPECT_DEATH(mWriter.PublishAppSwitch(nullptr, true, "Touchdeck"),
                 "without an application name");
}

} // namespace
