// The meter display's own subscribers and peer writer on real sockets: the
// listeners of the menu and Dolby meter programs, of the other display, of
// the hardware manager's Dolby detection and of the heartbeat monitor, each
// fed by a fake publisher; and the display-to-display documents byte for
// byte.

#include "barview/JsonParsePeerBase.h"
#include "barview/JsonParsePeerMetersBase.h"
#include "barview/JsonPublishPeerMeters.h"
#include "barview/ZmqSubDolbyStatus.h"
#include "barview/ZmqSubsHbMon.h"

#include "FpMessagingTest.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mqnames;
using fptest::Ms;
using Events = std::vector<std::string>;

namespace {

// The relayed signals carry raw C strings, and building a std::string from a null pointer is
// undefined behaviour. Null becomes the visible word "(null)" instead, so it fails a comparison
// with a readable text.
std::string Text(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// --- The other programs' peer endpoints -------------------------------------

class PeerListenerTest : public fptest::cFpMessagingTest
{
protected:
    // Builds the chain the rows run through: the fake publisher binds the endpoint, the listener
    // subscribes to it, and a lambda per signal turns what arrives into a short text in
    // mExchange.events. The tests then compare texts instead of signal arguments.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        // ASSERT rather than EXPECT: a fatal failure in SetUp keeps GoogleTest from running the
        // test body, which could only fail without a bound endpoint.
        ASSERT_TRUE(mPub.BindIpc(kCodecviewPub));
        mSub.SetupAndRun(kCodecviewPub);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 50);
        // A reference to the fixture's own member, so the lambdas may go on using it after SetUp
        // has returned.
        auto& events = mExchange.events;
        // With mSub as context object as well as sender, Qt drops the connection when mSub is
        // destroyed.
        QObject::connect(&mSub, &cJsonParsePeerBase::sigShowApp, &mSub,
                         [&](bool show) { events.push_back(std::string("show ") + (show ? "1" : "0")); });
        // std::to_string promotes the uint8_t to int, so scale 3 is recorded as "scale 3" and not
        // as the character with code 3.
        QObject::connect(&mSub, &cJsonParsePeerBase::sigSetMeterScale, &mSub,
                         [&](uint8_t scale) { events.push_back("scale " + std::to_string(scale)); });
        // Four signals share the signature (topic, data). The kind word put in front tells them
        // apart, so a document sent out through the wrong one of them fails even if its topic and
        // body are right.
        auto relay = [&](const char* kind) {
            // kind is captured by value because it is a parameter of relay and gone once relay
            // returns; events refers to the fixture's member and outlives the call. The slot
            // copies both texts into a std::string at once, so nothing depends on the signal's
            // pointers later.
            return [&events, kind](const char* topic, const char* data) {
                events.push_back(std::string(kind) + " " + Text(topic) + " " + Text(data));
            };
        };
        QObject::connect(&mSub, &cJsonParsePeerBase::sigSendPeerMuteMsg, &mSub, relay("mute"));
        QObject::connect(&mSub, &cJsonParsePeerBase::sigSendPeerRecallLastSource, &mSub, relay("recall"));
        QObject::connect(&mSub, &cJsonParsePeerBase::sigSendPeerDolbyControlData, &mSub, relay("control"));
        QObject::connect(&mSub, &cJsonParsePeerBase::sigSendPeerDolbyLoudnessData, &mSub, relay("loudness"));
        QObject::connect(&mSub, &cJsonParsePeerBase::sigSetSourceParamName, &mSub,
                         [&](const char* name) { events.push_back("name " + Text(name)); });
        // The flag is spelled out as a word: MeterSet 1 with SetSourceChanConfig true is expected
        // as "set 1 apply", with false it would read "set 1 keep".
        QObject::connect(&mSub, &cJsonParsePeerBase::sigSetSourceMeterSetNum, &mSub, [&](int set, bool apply) {
            events.push_back("set " + std::to_string(set) + (apply ? " apply" : " keep"));
        });
        QObject::connect(&mSub, &cJsonParsePeerBase::sigSetSourceMeterNumbers, &mSub,
                         [&](int count) { events.push_back("count " + std::to_string(count)); });
        // Must come after the connections: the marker is recognised by the event "show 1", which
        // the sigShowApp lambda writes. Settling before the first row also matters because a
        // ZeroMQ publisher drops what it sends before a subscription has reached it.
        ASSERT_TRUE(mExchange.Settle());
    }

    // The order of these three members matters. mExchange is built from mPub, and mSub comes last
    // so that it is destroyed first, while the event list its lambdas write to still exists.
    fptest::cFpFakePublisher mPub;
    // The marker shows the display and the rows that do get through hide it, so "show 1" cannot be
    // mistaken for a row's own result "show 0".
    fptest::cMarkedExchange mExchange{mPub, {"Switch", R"({"AppName":"Barview","Show":true,"SourceAppName":""})"},
                                      "show 1", Ms(cJsonParsePeerBase::kPollMs)};
    cJsonParsePeerBase mSub;
};

// One message and what it must cause, used by the table tests of three listeners. The pointers
// refer to string literals, so a row owns no text.
struct PeerRow
{
    // The topic as it is sent; a relayed document may carry another one in its expected event.
    const char* topic;
    const char* body;
    // Compared as a whole, order and number included, so an extra signal fails too. An empty list
    // means the message must emit nothing.
    Events expected;
};

// Sends the rows one after another over the same connection and compares the events each one
// yields. The relayed bodies are expected back unchanged, character for character, even where the
// topic is replaced.
TEST_F(PeerListenerTest, EachTopicToItsSignal)
{
    const PeerRow rows[] = {
        {"Switch", R"({"AppName":"Barview","Show":false,"SourceAppName":"Touchdeck"})", {"show 0"}},
        // Only "Barview", exactly, shows or hides the meter displays.
        {"Switch", R"({"AppName":"Touchdeck","Show":false,"SourceAppName":"Barview"})", {}},
        {"Switch", R"({"AppName":"barview","Show":false,"SourceAppName":""})", {}},
        // The marker before each row names Barview: a Switch that names no
        // program is for none.
        {"Switch", R"({"Show":false,"SourceAppName":"Touchdeck"})", {}},
        {"MeterScale", R"({"Scale":3})", {"scale 3"}},
        {"FpReqMuteSettings", R"({"MuteSettings":[1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})",
         {"mute FpReqMuteSettings {\"MuteSettings\":[1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}"}},
        {"FpRecallLastSource", R"({"SourceType":"Preset"})",
         {"recall FpRecallLastSource {\"SourceType\":\"Preset\"}"}},
        // The Dolby controls go on under the meter displays' own topics.
        {"DolbyFpControl", R"({"DeProgramSelect":2})", {"control FpSetDolbyProgram {\"DeProgramSelect\":2}"}},
        {"DolbyED2FpControl", R"({"ED2PresentationSelect":1})",
         {"control CodecviewEd2Presentation {\"ED2PresentationSelect\":1}"}},
        {"DolbyFpLoudness", R"({"LoudnessReset":true})", {"loudness CodecviewLoudness {\"LoudnessReset\":true}"}},
        {"ParamSourceName", R"({"SourceAppName":"SDI-2"})", {"name SDI-2"}},
        {"SourceMeterSet", R"({"MeterSet":1,"SetSourceChanConfig":true})", {"set 1 apply"}},
        {"SetNumberOfMetersToShow", R"({"NumMeters":8})", {"count 8"}},
        // Documents their readers refuse emit nothing.
        {"SetNumberOfMetersToShow", "eight", {}},
        {"ParamSourceName", R"({"SourceAppName":7})", {}},
        // A topic that only begins with a subscribed one is not handled.
        {"SwitchOver", R"({"AppName":"Barview","Show":false})", {}},
    };
    // EXPECT lets the remaining rows run after a mismatch; topic and body are printed because the
    // loop gives every row the same source line.
    for (const PeerRow& row : rows)
        EXPECT_EQ(mExchange.Exchange({row.topic, row.body}), row.expected) << row.topic << " " << row.body;
}

// --- The other meter display ------------------------------------------------

class PeerMetersListenerTest : public fptest::cFpMessagingTest
{
protected:
    // Same chain as in PeerListenerTest, here with the left display's endpoint as the one listened
    // to.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(kBarviewLeftPub));
        mSub.SetupAndRun(kBarviewLeftPub);
        ASSERT_TRUE(mSub.IsPolling());
        auto& events = mExchange.events;
        // The id stays an int up to the recorded text, which lets the row with ClusterId 99999
        // show that it is not cut to 16 bits (that would give 34463).
        QObject::connect(&mSub, &cJsonParsePeerMetersBase::sigUpdateClusterSolo, &mSub, [&](int id, bool solo) {
            events.push_back("cluster " + std::to_string(id) + (solo ? " on" : " off"));
        });
        QObject::connect(&mSub, &cJsonParsePeerMetersBase::sigUpdateChannelSolo, &mSub, [&](int id, bool solo) {
            events.push_back("channel " + std::to_string(id) + (solo ? " on" : " off"));
        });
        QObject::connect(&mSub, &cJsonParsePeerMetersBase::sigLoudnessActivate, &mSub,
                         [&](bool on) { events.push_back(std::string("loudness ") + (on ? "on" : "off")); });
        QObject::connect(&mSub, &cJsonParsePeerMetersBase::sigSetLoudnessCluster, &mSub,
                         [&](int id) { events.push_back("loudness cluster " + std::to_string(id)); });
        // The argument is unsigned, so a default of -1 that slipped through would be recorded as
        // "zoom 4294967295". The rows with an unreadable pair expect no event at all.
        QObject::connect(&mSub, &cJsonParsePeerMetersBase::sigSendDolbyZoomPair, &mSub,
                         [&](uint32_t pair) { events.push_back("zoom " + std::to_string(pair)); });
        // Entries 8 and 15 are the first and last of the row's range 8..16, whose end is
        // exclusive. Its gains -6 and 12 at these places give "[8]=-6 [15]=12", which checks the
        // sign and the position. The slot reads up to index 15, so the signal must hand over
        // sixteen values.
        QObject::connect(&mSub, &cJsonParsePeerMetersBase::sigUpdateChannelGain, &mSub,
                         [&](int16_t* gains, int meter, int16_t db) {
                             events.push_back("gain meter " + std::to_string(meter) + " " + std::to_string(db) +
                                              " [8]=" + std::to_string(gains[8]) + " [15]=" +
                                              std::to_string(gains[15]));
                         });
        // Entry 0 lies outside the row's range 8..16 and is still expected as 1: the array arrives
        // from its beginning, not shifted to StartIndex. Entry 9 carries the row's highest speaker
        // type, 19.
        QObject::connect(&mSub, &cJsonParsePeerMetersBase::sigUpdateSpeakerRoute, &mSub,
                         [&](uint8_t* routes, int meter, int assignment) {
                             events.push_back("route meter " + std::to_string(meter) + " " +
                                              std::to_string(assignment) + " [0]=" + std::to_string(routes[0]) +
                                              " [9]=" + std::to_string(routes[9]));
                         });
        QObject::connect(&mSub, &cJsonParsePeerMetersBase::sigUpdateChannelGainFlag, &mSub, [&](bool flag, int v) {
            events.push_back(std::string("flag ") + (flag ? "1 " : "0 ") + std::to_string(v));
        });
        // Needs the sigUpdateChannelSolo connection above, which writes the marker's event.
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mPub;
    // Channel 99 appears in no row, so the marker's event "channel 99 on" stays distinct from a
    // row's solo event such as "channel 10 off".
    fptest::cMarkedExchange mExchange{mPub, {"SoloChannel", R"({"ChannelId":99,"ChannelSolo":true})"},
                                      "channel 99 on", Ms(cJsonParsePeerMetersBase::kPollMs)};
    cJsonParsePeerMetersBase mSub;
};

// Covers the receiving end of the documents that PeerMetersWriterTest checks at the sending end; a
// topic or member name changed on one side has to change on the other.
TEST_F(PeerMetersListenerTest, EachTopicToItsSignal)
{
    const PeerRow rows[] = {
        {"SoloCluster", R"({"ClusterId":3,"ClusterSolo":true})", {"cluster 3 on"}},
        {"SoloCluster", R"({"ClusterId":99999,"ClusterSolo":false})", {"cluster 99999 off"}},
        {"SoloChannel", R"({"ChannelId":10,"ChannelSolo":false})", {"channel 10 off"}},
        {"EventLoudnessCluster", R"({"LoudnessActivate":true})", {"loudness on"}},
        {"FpSetLoudPeerCluster", R"({"ClusterId":2})", {"loudness cluster 2"}},
        {"DolbyZoomPair", R"({"Pair":3})", {"zoom 3"}},
        // No readable pair (the reader's default -1), or one beyond the 16
        // channels' eight pairs: nothing.
        {"DolbyZoomPair", R"({"Pair":"three"})", {}},
        {"DolbyZoomPair", "{", {}},
        {"DolbyZoomPair", R"({"Pair":9})", {}},
        {"FpChannelGainDb",
         R"({"ChannelGain":[0,0,0,0,0,0,0,0,-6,0,0,0,0,0,0,12],"StartIndex":8,"EndIndex":16,"MeterNumber":9,)"
         R"("ChannelGainDB":-6,"DoPublish":true})",
         {"gain meter 9 -6 [8]=-6 [15]=12"}},
        // Speaker types 0..19; the route arrays travel as 8-bit values.
        {"FpSpeakerRoute",
         R"({"SpeakerRoutes":[1,2,3,4,5,6,7,8,9,19,0,0,0,0,0,0],"StartIndex":8,"EndIndex":16,"MeterNumber":10,)"
         R"("SpeakerCurAssignment":19,"DoPublish":true})",
         {"route meter 10 19 [0]=1 [9]=19"}},
        {"FpChannelGainFlag", R"({"ChannelGainFlag":true,"ChannelGainDB":5})", {"flag 1 5"}},
        // Only the subscribed topics' own names are handled.
        {"SoloClusters", R"({"ClusterId":3,"ClusterSolo":true})", {}},
    };
    for (const PeerRow& row : rows)
        EXPECT_EQ(mExchange.Exchange({row.topic, row.body}), row.expected) << row.topic << " " << row.body;
}

// --- Dolby detection ---------------------------------------------------------

class DolbyStatusTest : public fptest::cFpMessagingTest
{
protected:
    // Listens on the hardware manager's endpoint and records a whole detection message as one
    // event, not one event per meter.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(kHwmStatesIpc));
        mSub.SetupAndRun(kHwmStatesIpc);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 50);
        // The signal passes a bare pointer, so the slot relies on kMeters codes behind it. As the
        // codes are single digits, a character's place in the text is the meter's index: "5476..."
        // means 5 for meter 0, 4 for meter 1, 7 for meter 2 and 6 for meter 3.
        QObject::connect(&mSub, &cZmqSubDolbyStatus::sigNewDolbyDetectData, &mSub, [&](uint8_t* codes) {
            std::string text;
            for (int i = 0; i < cZmqSubDolbyStatus::kMeters; ++i)
                text += std::to_string(codes[i]);
            mExchange.events.push_back(text);
        });
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mPub;
    // Sets all sixteen meters to 4, a result no row expects. A short or refused list must
    // therefore overwrite the rest with 9; codes left over from the marker would show up as 4s.
    fptest::cMarkedExchange mExchange{mPub,
                                      {"HwmDolbyDetectionStatus", R"(["Dolby","Dolby","Dolby","Dolby","Dolby",)"
                                                                  R"("Dolby","Dolby","Dolby","Dolby","Dolby",)"
                                                                  R"("Dolby","Dolby","Dolby","Dolby","Dolby","Dolby"])"},
                                      "4444444444444444", Ms(cZmqSubDolbyStatus::kPollMs)};
    cZmqSubDolbyStatus mSub;
};

// The input is a JSON array whose position selects the meter. In the last row fifteen "PCM" and
// one "Zoomable" fill the sixteen places, and the two "Dolby" after them must leave no trace.
TEST_F(DolbyStatusTest, EachTextToItsCodeNineForTheRest)
{
    const PeerRow rows[] = {
        // Exact, case-sensitive: "pcm" is no PCM.
        {"HwmDolbyDetectionStatus", R"(["PCM","Dolby","Zoomable","Replaced","pcm"])", {"5476999999999999"}},
        // Not JSON: reported, and all sixteen meters get 9.
        {"HwmDolbyDetectionStatus", "PCM,Dolby", {"9999999999999999"}},
        {"HwmDolbyDetectionStatus", R"({"0":"PCM"})", {"9999999999999999"}},
        // Elements that are no texts give 9; at most sixteen are taken.
        {"HwmDolbyDetectionStatus", R"([5,null,"Zoomable",["PCM"]])", {"9979999999999999"}},
        {"HwmDolbyDetectionStatus",
         R"(["PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","Zoomable",)"
         R"("Dolby","Dolby"])",
         {"5555555555555557"}},
    };
    for (const PeerRow& row : rows)
        EXPECT_EQ(mExchange.Exchange({row.topic, row.body}), row.expected) << row.body;
}

// Checks the mapping directly, without sockets or polling, so a wrong code can be told from a
// transport failure.
TEST(DolbyDetectCodes, TheTable)
{
    EXPECT_EQ(cZmqSubDolbyStatus::CodeOf("PCM"), 5);
    EXPECT_EQ(cZmqSubDolbyStatus::CodeOf("Dolby"), 4);
    EXPECT_EQ(cZmqSubDolbyStatus::CodeOf("Zoomable"), 7);
    EXPECT_EQ(cZmqSubDolbyStatus::CodeOf("Replaced"), 6);
    EXPECT_EQ(cZmqSubDolbyStatus::CodeOf(""), 9);
    // The trailing space makes it another text: names are compared whole, neither trimmed nor
    // matched by their beginning.
    EXPECT_EQ(cZmqSubDolbyStatus::CodeOf("Dolby "), 9);
}

// --- Heartbeat monitor ---------------------------------------------------------

class HbMonTest : public fptest::cFpMessagingTest
{
protected:
    // Same chain for the heartbeat monitor's endpoint.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(kHbMonPub));
        mSub.SetupAndRun(kHbMonPub);
        ASSERT_TRUE(mSub.IsPolling());
        // Ten times the period of the 50 ms listeners, so a message may wait up to about half a
        // second before it is picked up.
        EXPECT_EQ(mSub.PollPeriodMs(), 500);
        // The slot only records the request, so the test process lives on to check it.
        QObject::connect(&mSub, &cZmqSubsHbMon::sigSUExitApp, &mSub, [&] { mExchange.events.push_back("exit"); });
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mPub;
    // The marker is itself the accepted command: Settle can succeed only if Command 100 leads to
    // "exit". That is the positive case, which is why the test below lists refused messages only.
    fptest::cMarkedExchange mExchange{mPub, {"HbAppCmd", R"({"Command":100})"}, "exit", Ms(cZmqSubsHbMon::kPollMs)};
    cZmqSubsHbMon mSub;
};

TEST_F(HbMonTest, OnlyTheUpgradeCommandEndsTheProgram)
{
    // A well-formed command with another number must not end the program.
    EXPECT_EQ(mExchange.Exchange({"HbAppCmd", R"({"Command":9})"}), Events{});
    // The text "100" is not converted to the number 100.
    EXPECT_EQ(mExchange.Exchange({"HbAppCmd", R"({"Command":"100"})"}), Events{});
    // A body that is not JSON is ignored.
    EXPECT_EQ(mExchange.Exchange({"HbAppCmd", "reboot"}), Events{});
    // ZeroMQ subscriptions match by prefix, so this topic can reach a subscriber of "HbAppCmd".
    // The body holds the accepted command, which leaves the comparison of the full topic name as
    // the one thing that stops it.
    EXPECT_EQ(mExchange.Exchange({"HbAppCmdX", R"({"Command":100})"}), Events{});
}

// --- What one display tells the other -------------------------------------------

class PeerMetersWriterTest : public fptest::cFpMessagingTest
{
protected:
    // Starts the harness first and then lends its publisher to the writer, which has to have one
    // before its first Publish call.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mHarness.Start(kBarviewRightPub));
        mWriter.pPub = &mHarness.publisher;
    }

    // Declared before mWriter and so destroyed after it: the writer's pointer into the harness
    // stays valid for the writer's whole life.
    fptest::cPublisherHarness mHarness;
    cJsonPublishPeerMeters mWriter;
};

// Reads the two frames, topic and body, back after each call, so a document is compared with the
// call that made it. The comparison is by text, hence added spaces or reordered members fail
// although the JSON would mean the same.
TEST_F(PeerMetersWriterTest, CompactDocumentsMembersInOrder)
{
    mWriter.PublishSoloCluster(3, true);
    // The parentheses around Events{...} are needed: braces do not shield commas from the
    // preprocessor, which would otherwise split the list into further macro arguments.
    EXPECT_EQ(mHarness.NextFrames(), (Events{"SoloCluster", R"({"ClusterId":3,"ClusterSolo":true})"}));
    // An id beyond 16 bits, matched by a row of PeerMetersListenerTest with the same body.
    mWriter.PublishSoloCluster(99999, false);
    EXPECT_EQ(mHarness.NextFrames(), (Events{"SoloCluster", R"({"ClusterId":99999,"ClusterSolo":false})"}));
    mWriter.PublishSoloChannel(10, true);
    EXPECT_EQ(mHarness.NextFrames(), (Events{"SoloChannel", R"({"ChannelId":10,"ChannelSolo":true})"}));
    mWriter.PublishLoudnessActivate(false);
    EXPECT_EQ(mHarness.NextFrames(), (Events{"EventLoudnessCluster", R"({"LoudnessActivate":false})"}));
    mWriter.PublishLoudnessClusterSelected(4);
    EXPECT_EQ(mHarness.NextFrames(), (Events{"FpSetLoudPeerCluster", R"({"ClusterId":4})"}));
    // The highest pair that makes sense to send: the listener's rows expect 9 to be ignored.
    mWriter.PublishDolbyZoomPair(8);
    EXPECT_EQ(mHarness.NextFrames(), (Events{"DolbyZoomPair", R"({"Pair":8})"}));
}

// Uses no fixture, since the point is a writer whose pPub was never set.
TEST(PeerMetersWriterDeath, AWriterWithoutPublisherStops)
{
    cJsonPublishPeerMeters writer;
    // EXPECT_DEATH runs the call in a child process and searches its stderr for the pattern.
    // Stopping is not enough; the message must also name the method that was called.
    EXPECT_DEATH(writer.PublishSoloCluster(1, true), "PublishSoloCluster");
}

} // namespace
