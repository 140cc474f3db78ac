/*
 * Checks the messages the Dolby control writer publishes, byte for byte. Each table row pairs one
 * call on the writer with the topic and JSON text expected from it, and a single parameterised
 * test makes the call and takes the next message from the recording harness. A last test covers a
 * writer that was never given a publisher.
 */
#include "JsonPublishDolbyControl.h"

#include "FpMessagingTest.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using fptest::FpRecordedMessage;

namespace {

// The writer can publish only once pPub is set, so SetUp starts the harness first and then hands
// over its publisher; a failed start ends SetUp and the test body is not run. The harness is
// declared before the writer and so outlives it.
class DolbyControlTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mHarness.Start(mqnames::kCodecviewPub));
        mWriter.pPub = &mHarness.publisher;
    }

    fptest::cPublisherHarness mHarness;
    cJsonPublishDolbyControl mWriter;
};

struct Case
{
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    std::function<void(cJsonPublishDolbyControl&)> call;
    std::vector<std::string> frames;
};

class DolbyControlDocuments : public DolbyControlTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(DolbyControlDocuments, ByteForByte)
{
    GetParam().call(mWriter);
    const std::optional<FpRecordedMessage> m = mHarness.Next();
    // Stops here when no message came, since the lines below dereference it.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->frames, GetParam().frames);
    EXPECT_TRUE(m->formOk) << m->formWhy;
}

// The expected text has no spaces between JSON tokens. In the MixModeEscaped row each quote and
// backslash of the input comes out with a backslash in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, DolbyControlDocuments,
    ::testing::Values(Case{"SecondProgram",
                           [](auto& w) { w.SetDolbyEPrgSel(1); },
                           {"DolbyFpControl", R"({"DeProgramSelect":1})"}},
                      Case{"NegativeProgram",
                           [](auto& w) { w.SetDolbyEPrgSel(-3); },
                           {"DolbyFpControl", R"({"DeProgramSelect":-3})"}},
                      Case{"Presentation",
                           [](auto& w) { w.SetDolbyED2Presentation(2); },
                           {"DolbyED2FpControl", R"({"ED2PresentationSelect":2})"}},
                      Case{"MixMode",
                           [](auto& w) { w.SetDolbyDPlusSel("MainContent"); },
                           {"DolbyFpControl", R"({"Dd+MixMode":"MainContent"})"}},
                      Case{"MixModeEmpty",
                           [](auto& w) { w.SetDolbyDPlusSel(""); },
                           {"DolbyFpControl", R"({"Dd+MixMode":""})"}},
                      Case{"MixModeEscaped",
                           [](auto& w) { w.SetDolbyDPlusSel("Main \"A\" \\ B"); },
                           {"DolbyFpControl", R"({"Dd+MixMode":"Main \"A\" \\ B"})"}},
                      Case{"LoudnessResetFalse",
                           [](auto& w) { w.ResetDolbyLoudness(false); },
                           {"DolbyFpLoudness", R"({"LoudnessReset":false})"}},
                      Case{"LoudnessResetTrue",
                           [](auto& w) { w.ResetDolbyLoudness(true); },
                           {"DolbyFpLoudness", R"({"LoudnessReset":true})"}}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST_F(DolbyControlTest, UseWithoutAPublisherStopsTheProgram)
{
    // This style runs the test program afresh for the dying child instead of continuing from a
    // fork, which is the sounder choice when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cJsonPublishDolbyControl unset;
    EXPECT_DEATH(unset.ResetDolbyLoudness(true), "ResetDolbyLoudness: called before it was set up");
}

} // namespace
