// The metadata subscriber on the decoder's local endpoint, fed by a fake
// decoder with frames of the test encoder: the signals of an accepted
// message in their order, the decoder status they carry, and refused
// messages that change and emit nothing.

#include "metaview/ZmqSubDolbyMetaData.h"

#include "DolbyMetadataEncoder.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;
using metaview::cZmqSubDolbyMetaData;
using namespace dolbyproducers;

namespace {

// Drives the subscriber through its socket and checks what comes out of its Qt signals. The
// fixture turns each signal into a short text event in one shared list. A PCM marker message
// follows the frames under test, and its arrival shows that they have been handled, which a
// refused frame could not show by itself. The tests compare the list as a whole, so a missing,
// extra or reordered signal fails them. Values too detailed for an event are read from the copies
// in mLines and mStatus, and console output is captured and compared separately.
const std::string kTopic = mqnames::kTopicDolbyMetadataEvent;
// The marker: a PCM message of a data type no other message uses.
const std::vector<std::string> kMarker = {kTopic, EncodeHeaderOnly(99)};

// The slots write into mExchange's event list, so they have to be connected before the first
// exchange. The marker is itself a message the subscriber accepts, and so it becomes the "previous
// message" for whatever the next exchange sends.
class MetadataSubscriberTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mDecoder.BindIpc(mqnames::kDlbMetadataPub));
        mSub.SetupAndRunIPC(mqnames::kDlbMetadataPub);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 10);
        // The marker's signals (stream type "PCM" and what follows it) are
        // one event, "marker"; every other message's signals are recorded.
        auto& events = mExchange.events;
        QObject::connect(&mSub, &cZmqSubDolbyMetaData::sigDolbyDDEPrograms, &mSub,
                         [&](int current, int total) {
                             // A Dolby E message sends this signal before its stream type, when
                             // the flag may still be set from the marker of the exchange before.
                             mbInMarker = false;
                             events.push_back("programs:" + std::to_string(current) + "/" + std::to_string(total));
                         });
        QObject::connect(&mSub, &cZmqSubDolbyMetaData::sigDolbyStreamType, &mSub, [&](const char* type) {
            // Relies on the stream type arriving before the lines and the status of the same
            // message: the value set here decides whether the two slots below record them or
            // ignore them.
            mbInMarker = std::string(type) == "PCM";
            events.push_back(mbInMarker ? std::string("marker") : std::string("type:") + type);
        });
        QObject::connect(&mSub, &cZmqSubDolbyMetaData::sigNewDolbyMetaData, &mSub, [&](QList<QString>* lines) {
            if (mbInMarker)
                return;
            // Copied only for messages other than the marker, so after an exchange mLines and
            // mStatus still describe the message under test, while mSub.Lines() and mSub.Status()
            // already describe the marker.
            mLines = *lines;
            events.push_back("lines:" + std::to_string(lines->size()));
        });
        QObject::connect(&mSub, &cZmqSubDolbyMetaData::sigKespDolbyStatus, &mSub, [&](DecoderStatus_t* s) {
            if (mbInMarker)
                return;
            mStatus = *s;
            events.push_back(std::string("status:") + s->Codec + ":" + std::to_string(s->Changed));
        });
        ASSERT_TRUE(mExchange.Settle());
    }

    std::vector<std::string> Exchange(const std::string& frame)
    {
        return mExchange.Exchange({kTopic, frame});
    }

    // Several messages, then the marker.
    std::vector<std::string> ExchangeAll(const std::vector<std::string>& frames)
    {
        auto& events = mExchange.events;
        // The marker of an earlier exchange would otherwise satisfy the wait below at once.
        events.clear();
        for (const std::string& frame : frames)
            mDecoder.Publish({kTopic, frame});
        mDecoder.Publish(kMarker);
        // One publisher's messages arrive in order, so with the marker last in the list, the
        // signals of all the frames are in front of it. On a timeout the returned text matches no
        // expected list, not even an empty one.
        if (!fptest::WaitWithEvents([&] { return !events.empty() && events.back() == "marker"; }, Ms(10000)))
            return {"<marker not seen>"};
        events.pop_back();
        return events;
    }

    fptest::cFpFakePublisher mDecoder;
    // Declared before mSub and therefore destroyed after it: the subscriber and its connections
    // are gone before the event list the slots refer to.
    fptest::cMarkedExchange mExchange{mDecoder, kMarker, "marker", Ms(cZmqSubDolbyMetaData::kPollMs)};
    bool mbInMarker = false;
    cZmqSubDolbyMetaData mSub;
    QList<QString> mLines;
    DecoderStatus_t mStatus{};
};

TEST_F(MetadataSubscriberTest, DigitalPlusMessageGivesTypeLinesAndStatusInThatOrder)
{
    DigitalFields f;
    f.programs = 2;
    EXPECT_EQ(Exchange(EncodeDigital(16, f)),
              (std::vector<std::string>{"type:Dolby Digital Plus", "lines:10", "status:DPlus:1"}));
    EXPECT_EQ(mLines.front(), QStringLiteral("Stream Type \nDolby Digital Plus"));
    EXPECT_EQ(mLines.back(), QStringLiteral("Dialnorm (dB)\n-27"));
    EXPECT_STREQ(mStatus.DecoderState, "Decoding");
    EXPECT_EQ(mStatus.NumPrograms, 2);
    EXPECT_EQ(mStatus.IsDdPlus, 1);
    EXPECT_EQ(mStatus.CodecMode, 4);
}

// The frames must share one exchange, because a marker between them would change the type each
// time and make every status read 1. Here the first follows a PCM marker (1), the second repeats
// it (0), the third goes from 2 to 3 programmes (1), and the last changes the type to Dolby E (1).
TEST_F(MetadataSubscriberTest, ChangedOnlyWhenTypeOrProgramCountChanges)
{
    DigitalFields two;
    two.programs = 2;
    DigitalFields three;
    three.programs = 3;
    EXPECT_EQ(ExchangeAll({EncodeDigital(16, two), EncodeDigital(16, two), EncodeDigital(16, three),
                           EncodeDolbyE(DolbyEFields())}),
              (std::vector<std::string>{"type:Dolby Digital Plus", "lines:10", "status:DPlus:1",
                                        "type:Dolby Digital Plus", "lines:10", "status:DPlus:0",
                                        "type:Dolby Digital Plus", "lines:10", "status:DPlus:1", "programs:1/2",
                                        "type:Dolby E", "lines:15", "status:E:1"}));
    EXPECT_EQ(mStatus.IsDdPlus, 0);
}

TEST_F(MetadataSubscriberTest, DolbyEMessageStartsWithTheProgramPosition)
{
    DolbyEFields f;
    f.programs = 4;
    f.currentProgram = 3;
    // Programme numbers start at 1 and records at 0, so current programme 3 takes its data rate
    // from records[2].
    f.records[2].dataRate = 320;
    std::string trace;
    std::vector<std::string> events;
    trace = testsupport::StdoutOf([&] { events = Exchange(EncodeDolbyE(f)); });
    EXPECT_EQ(events, (std::vector<std::string>{"programs:3/4", "type:Dolby E", "lines:15", "status:E:1"}));
    EXPECT_TRUE(mLines.contains(QStringLiteral("Data Rate \n320 (kbps)")));
    EXPECT_EQ(mStatus.CurrentProgram, 3);
    EXPECT_EQ(mStatus.NumPrograms, 4);
    EXPECT_EQ(mStatus.CodecMode, 1);
    // The record's trace reaches the console only.
    EXPECT_NE(trace.find("Program id 0, data rate 320,"), std::string::npos) << trace;
}

// A decoder that pads its record, and a Dolby E stream that claims more
// programmes than the message holds records for: both are shown, the
// second with the eight programmes the message can hold.
TEST_F(MetadataSubscriberTest, PaddedFramesAndDolbyECountsAboveEightAreShown)
{
    DigitalFields f;
    f.programs = 2;
    std::string padded = EncodeDigital(16, f);
    // Adds 8000 bytes, a whole number of four-byte words. The two odd bytes appended in the
    // refused-message test get a frame dropped instead.
    padded.resize(padded.size() + 2000 * 4, '\x55');
    EXPECT_EQ(Exchange(padded), (std::vector<std::string>{"type:Dolby Digital Plus", "lines:10", "status:DPlus:1"}));
    EXPECT_EQ(mLines.back(), QStringLiteral("Dialnorm (dB)\n-27"));
    EXPECT_EQ(mStatus.NumPrograms, 2);

    DolbyEFields e;
    // Twelve is cut to 8 in the signal, the lines and the status alike, while current programme 3
    // lies within the eight and is kept.
    e.programs = 12;
    e.currentProgram = 3;
    e.records[2].dataRate = 448;
    std::vector<std::string> events;
    testsupport::StdoutOf([&] { events = Exchange(EncodeDolbyE(e) + std::string(64, '\0')); });
    EXPECT_EQ(events, (std::vector<std::string>{"programs:3/8", "type:Dolby E", "lines:15", "status:E:1"}));
    EXPECT_TRUE(mLines.contains(QStringLiteral("No. of program/s \n 8")));
    EXPECT_TRUE(mLines.contains(QStringLiteral("Data Rate \n448 (kbps)")));
    EXPECT_EQ(mStatus.NumPrograms, 8);
    EXPECT_EQ(mStatus.CurrentProgram, 3);
}

TEST_F(MetadataSubscriberTest, RefusedMessagesAreReportedAndChangeNothing)
{
    ASSERT_EQ(Exchange(EncodeDigital(1, DigitalFields())).size(), 3u);
    const QList<QString> before = mLines;
    DolbyEFields shortE;
    shortE.currentProgram = 2;
    // The default programme count is 2, as "programs:1/2" shows in the test above, so a single
    // record leaves programme 2 without one.
    shortE.recordCount = 1;
    const struct
    {
        std::string frame;
        std::string line;
    } rows[] = {
        {EncodeDigital(16, DigitalFields(), 2), "ZEV_ERROR : Dolby MetaData - Protocol version mismatched 2, 3\n"},
        {EncodeDigital(16, DigitalFields(), 4), "ZEV_ERROR : Dolby MetaData - Protocol version mismatched 4, 3\n"},
        {EncodeDolbyE(shortE),
         "ZEV_ERROR : Dolby MetaData - message of 256 bytes dropped: shorter than its layout.\n"},
        {EncodeDigital(16, DigitalFields()) + "xy",
         "ZEV_ERROR : Dolby MetaData - message of 102 bytes dropped: inconsistent layout.\n"},
    };
    // Versions 2 and 4 lie on either side of the accepted 3, so neither an older nor a newer
    // protocol gets through. The exact comparison of the output also proves that each refusal
    // prints one line and that the marker after it prints nothing.
    for (const auto& row : rows) {
        std::vector<std::string> events;
        const std::string out = testsupport::StdoutOf([&] { events = Exchange(row.frame); });
        EXPECT_TRUE(events.empty()) << row.line;
        EXPECT_EQ(out, row.line);
    }
    // The marker's PCM lines are the last accepted ones; a refused message
    // left them and the status alone.
    EXPECT_EQ(mSub.Lines(), QList<QString>{QStringLiteral("Stream Type \nPCM")});
    EXPECT_NE(before, mSub.Lines());
    EXPECT_STREQ(mSub.Status().Codec, "PCM");
}

TEST_F(MetadataSubscriberTest, MissingDataFrameIsReportedAndDropped)
{
    std::vector<std::string> events;
    const std::string out = testsupport::StdoutOf([&] { events = mExchange.Exchange({kTopic}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZUZ ERROR : Metadata message returned null elements.\n");
}

// ZeroMQ subscriptions match by prefix, so a subscription to "DolbyMetadataEvent" also lets
// "DolbyMetadataEventExtra" through, and the subscriber has to compare the whole topic itself.
TEST_F(MetadataSubscriberTest, OtherTopicsOfThePrefixAreReported)
{
    std::vector<std::string> events;
    const std::string out =
        testsupport::StdoutOf([&] { events = mExchange.Exchange({kTopic + "Extra", EncodeHeaderOnly(0)}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZEV_ERROR : Dolby Peer Communication - Unhandled topic: DolbyMetadataEventExtra\n");
}

} // namespace
