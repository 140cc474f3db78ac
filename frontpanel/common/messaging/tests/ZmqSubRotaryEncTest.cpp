/*
 * Checks how cZmqSubRotaryEnc turns encoder, headphone and video line messages into Qt signals.
 * The fixture publishes on the endpoint the subscriber listens to, and its handlers write what
 * each signal carries into mExchange.events as text. The table compares those texts for accepted
 * and dropped messages. Two further tests look at the record behind the encoder signals and at the
 * lines printed for refused messages.
 */
#include "ZmqSubRotaryEnc.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

// Copies the fields into text while the handler runs. The signal carries only a pointer, and two
// encoders use the same record, so reading it later could show another event's values.
std::string Text(const char* name, const RotaryEncEvent_t* e)
{
    return std::string(name) + ":" + std::to_string(e->CountAbsolute) + "," +
           std::to_string(e->CountChange) + "," + std::to_string(e->SwitchChange) + "," +
           std::to_string(e->SwitchAbsolute);
}

class RotaryEncTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kHwmStatesIpc));
        mSub.SetupAndRun(mqnames::kHwmStatesIpc);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 10);
        auto& events = mExchange.events;
        QObject::connect(&mSub, &cZmqSubRotaryEnc::sigRightBottomRotEncEvt, &mSub,
                         [&](RotaryEncEvent_t* e) { events.push_back(Text("rb", e)); });
        QObject::connect(&mSub, &cZmqSubRotaryEnc::sigLeftBottomRotEncEvt, &mSub,
                         [&](RotaryEncEvent_t* e) {
                             events.push_back(Text("lb", e));
                             mShared.push_back(e);
                         });
        QObject::connect(&mSub, &cZmqSubRotaryEnc::sigRightTopRotEncEvt, &mSub,
                         [&](RotaryEncEvent_t* e) {
                             events.push_back(Text("rt", e));
                             mShared.push_back(e);
                         });
        QObject::connect(&mSub, &cZmqSubRotaryEnc::sigHeadPhonePlugStatus, &mSub,
                         [&](HwHeadPhoneStatus_t* s) {
                             events.push_back("hp:" + std::to_string(s->IsHeadPhonePlugged) + "," +
                                              std::to_string(s->SpeakerMute));
                         });
        QObject::connect(
            &mSub, &cZmqSubRotaryEnc::sigDolbyVideoLines, &mSub,
            [&](const char* lines) { events.push_back(std::string("lines:") + lines); });
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mPub;
    // The marker uses the right-bottom encoder with a count of 999, a value no case in the table
    // uses, so its text cannot be mistaken for a result.
    fptest::cMarkedExchange mExchange{
        mPub,
        {"HwmEncoderState_Right-Bottom",
         R"({"CountAbsolute":999,"CountChange":0,"SwitchChange":0,"SwitchAbsolute":0})"},
        "rb:999,0,0,0",
        Ms(cZmqSubRotaryEnc::kPollMs)};
    cZmqSubRotaryEnc mSub;
    // Addresses from the left-bottom and right-top events in order of arrival; they are compared
    // but not dereferenced.
    std::vector<RotaryEncEvent_t*> mShared;
};

struct RotaryCase
{
    const char* name;
    // Held as std::string because a frame may be binary and contain zero bytes; such frames are
    // built with an explicit length, since a plain literal would end at its first zero.
    std::vector<std::string> frames;
    std::vector<std::string> events;
};

class RotaryEncConversions : public RotaryEncTest, public ::testing::WithParamInterface<RotaryCase>
{
};

TEST_P(RotaryEncConversions, MessageGivesSignals)
{
    EXPECT_EQ(mExchange.Exchange(GetParam().frames), GetParam().events);
}

// The negative change shows that the sign survives, and the four different values make two swapped
// fields visible in the text.
const char* const kTurn =
    R"({"CountAbsolute":10,"CountChange":-1,"SwitchChange":0,"SwitchAbsolute":1})";

// The bytes 38 04 00 00 are 0x0438, that is 4 * 256 + 56 = 1080; four ff bytes give 4294967295,
// which a signed 32-bit number could not hold. Frames of 3 or 5 bytes are dropped instead of being
// padded or cut. Encoder fields that are absent read as 0, while a headphone message that is not
// JSON gives no signal.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotaryEncConversions,
    ::testing::Values(
        RotaryCase{"RightBottom", {"HwmEncoderState_Right-Bottom", kTurn}, {"rb:10,-1,0,1"}},
        RotaryCase{"LeftBottom", {"HwmEncoderState_Left-Bottom", kTurn}, {"lb:10,-1,0,1"}},
        RotaryCase{"RightTop", {"HwmEncoderState_Right-Top", kTurn}, {"rt:10,-1,0,1"}},
        // Not JSON: the event still goes out, every field 0.
        RotaryCase{"NotJson", {"HwmEncoderState_Right-Bottom", "turned"}, {"rb:0,0,0,0"}},
        RotaryCase{"PartialDocument",
             {"HwmEncoderState_Left-Bottom", R"({"CountChange":2})"},
             {"lb:0,2,0,0"}},
        RotaryCase{"HeadPhonePlugged",
             {"HwmHeadPhoneStatus", R"({"IsHeadPhonePlugged":true,"SpeakerMute":0})"},
             {"hp:1,0"}},
        RotaryCase{"HeadPhoneNotJson", {"HwmHeadPhoneStatus", "plugged"}, {}},
        // The video lines: one 4-byte little-endian unsigned frame.
        RotaryCase{"VideoLines1080",
             {"HwmDlbZoomVideoLinesBin", std::string("\x38\x04\0\0", 4)},
             {"lines:1080"}},
        RotaryCase{"VideoLinesLargest",
             {"HwmDlbZoomVideoLinesBin", std::string("\xff\xff\xff\xff", 4)},
             {"lines:4294967295"}},
        RotaryCase{"VideoLinesShort", {"HwmDlbZoomVideoLinesBin", std::string("\x38\x04\0", 3)}, {}},
        RotaryCase{"VideoLinesLong", {"HwmDlbZoomVideoLinesBin", std::string("\x38\x04\0\0\0", 5)}, {}},
        // A fourth encoder is not subscribed.
        RotaryCase{"LeftTopNotSubscribed", {"HwmEncoderState_Left-Top", kTurn}, {}}),
    [](const ::testing::TestParamInfo<RotaryCase>& row) { return std::string(row.param.name); });

TEST_F(RotaryEncTest, LeftBottomAndRightTopShareOneRecord)
{
    mExchange.Exchange({"HwmEncoderState_Left-Bottom", kTurn});
    mExchange.Exchange({"HwmEncoderState_Right-Top", kTurn});
    // Exactly two, although markers travel as well: they arrive as right-bottom events, whose
    // handler does not add to mShared.
    ASSERT_EQ(mShared.size(), 2u);
    EXPECT_EQ(mShared[0], mShared[1]);
}

TEST_F(RotaryEncTest, RefusedMessagesPrintTheirLines)
{
    struct Line
    {
        std::vector<std::string> frames;
        const char* line;
    };
    // One message for each reason to refuse: a binary frame of the wrong size, a topic without a
    // data frame, and a longer topic that passes the prefix match of the subscription but equals
    // no known topic.
    const std::vector<Line> lines = {
        {{"HwmDlbZoomVideoLinesBin", std::string(3, '\0')},
         "ZUZ ERROR : HwmDlbZoomVideoLinesBin of 3 bytes dropped (4 expected).\n"},
        {{"HwmEncoderState_Right-Bottom"},
         "ZUZ ERROR : Web message contains a null element (topic: HwmEncoderState_Right-Bottom, "
         "Message: (null)).\n"},
        {{"HwmEncoderState_Right-BottomX", "{}"},
         "ZUZ ERROR : ZmqSubRotaryEnc received an unhandled topic: "
         "HwmEncoderState_Right-BottomX\n"},
    };
    for (const Line& l : lines) {
        std::vector<std::string> events;
        const std::string out =
            testsupport::StdoutOf([&] { events = mExchange.Exchange(l.frames); });
        EXPECT_TRUE(events.empty());
        // Compares the whole captured output, so an additional line printed during the exchange
        // fails the test too.
        EXPECT_EQ(out, l.line);
    }
}

} // namespace
