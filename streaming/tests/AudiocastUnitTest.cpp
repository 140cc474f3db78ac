// Audiocast's pure parts: the command line, the record periods, the status
// endpoint's name, the reaction to each server message, the launch text
// (byte for byte the main board's) and the subscription rows.

#include "AudiocastFeed.h"
#include "AudiocastLaunch.h"
#include "AudiocastOptions.h"
#include "AudiocastReaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace audiocast;

namespace {

// Takes the arguments by value because it adds to the list and hands out writable pointers into
// its strings. The error text is dropped, so a caller sees only whether parsing succeeded.
bool Parse(std::vector<std::string> args, AudiocastOptions* options)
{
    // Element 0 is the program name, as in main(). It has to go in before any pointer is taken:
    // the insertion moves the strings and would leave earlier pointers dangling.
    args.insert(args.begin(), "Audiocast");
    std::vector<char*> argv;
    // By reference, since pointers into a loop copy would dangle after each pass.
    for (std::string& a : args)
        argv.push_back(a.data());
    // argv ends with a null pointer, as main() guarantees, but the count passed below comes from
    // args and leaves it out: {"-i", "two"} gives a count of 3 and four pointers.
    argv.push_back(nullptr);
    std::string error;
    return ParseAudiocastOptions(static_cast<int>(args.size()), argv.data(), options, &error);
}

TEST(AudiocastOptionsTest, DefaultsAndEachOption)
{
    AudiocastOptions o;
    ASSERT_TRUE(Parse({}, &o));
    EXPECT_EQ(o.config, "/data/zorvik/confs/Vardo.ExternalMqConf.json");
    EXPECT_EQ(o.pubIpc, "/run/shm/mq/WebRTCAppPub-");
    EXPECT_TRUE(o.isWss) << "every run uses wss";
    EXPECT_EQ(o.streamId, 1);
    EXPECT_EQ(o.mdataTimer, 0);

    // A fresh object, so the values checked next can't be left over from the first parse.
    AudiocastOptions p;
    // -s takes no value here: the "-i" after it is still read as an option and sets streamId to 3.
    ASSERT_TRUE(Parse({"-c", "/tmp/c.json", "-z", "/run/shm/mq/X-", "-s", "-i", "3", "-t", "50"}, &p));
    EXPECT_EQ(p.config, "/tmp/c.json");
    EXPECT_EQ(p.pubIpc, "/run/shm/mq/X-");
    EXPECT_EQ(p.streamId, 3);
    EXPECT_EQ(p.mdataTimer, 50);

    // Both refusals share one object because only the return value is checked, not what a failed
    // parse leaves behind.
    AudiocastOptions q;
    EXPECT_FALSE(Parse({"-i", "two"}, &q));
    EXPECT_FALSE(Parse({"--unknown"}, &q));
}

TEST(AudiocastOptionsTest, OneTimerValueGivesBothPeriods)
{
    // A timer from 10 to 60000, both included, is used; 9, 60001 and -5 fall back to 100 for both
    // periods. The loudness period never drops below 100: 50 gives 50 and 100, while 250 gives 250
    // twice.
    const struct
    {
        int timer, meter, loudness;
    } cases[] = {{0, 100, 100},        {9, 100, 100},   {10, 10, 100},       {50, 50, 100},
                 {99, 99, 100},        {100, 100, 100}, {250, 250, 250},     {60000, 60000, 60000},
                 {60001, 100, 100},    {-5, 100, 100}};
    for (const auto& c : cases) {
        const RecordPeriods p = PeriodsOf(c.timer);
        EXPECT_EQ(p.meterMs, c.meter) << c.timer;
        EXPECT_EQ(p.loudnessMs, c.loudness) << c.timer;
    }
}

TEST(AudiocastOptionsTest, TheStatusEndpointStaysInTheMessageFolder)
{
    // The stream number follows the prefix's last part directly, with no separator added: "Other"
    // and 12 make "Other12.ipc".
    EXPECT_EQ(StatusIpcName("/run/shm/mq/WebRTCAppPub-", 1), "WebRTCAppPub-1.ipc");
    EXPECT_EQ(StatusIpcName("/run/shm/mq/Other", 12), "Other12.ipc");
    // Refused are another folder, a path climbing out through "..", a subfolder and a bare name
    // without the folder.
    for (const char* prefix : {"/tmp/WebRTCAppPub-", "/run/shm/mq/../x-", "/run/shm/mq/a/b-", "", "WebRTCAppPub-"})
        EXPECT_EQ(StatusIpcName(prefix, 1), "") << prefix;
}

TEST(AudiocastReactionTest, EachServerMessage)
{
    // The rows also fix the order of the checks. An unknown command without a streamId ends the
    // stream, yet with one it is ignored, so the id is checked before the command is recognised;
    // error, stop and pong need no id. A label must be a number: 0 passes, "0" doesn't.
    const struct
    {
        const char* text;
        Reaction reaction;
        // Kept apart because ending isn't always a fault: Stop and PublishFinished end the stream
        // without one.
        bool ends, fault;
    } cases[] = {
        {"not json", Reaction::Ignore, false, false},
        {"[1,2]", Reaction::Ignore, false, false},
        {R"({"streamId":"s"})", Reaction::EndNoCommand, true, true},
        {R"({"command":"error","definition":"noStreamNameSpecified"})", Reaction::EndError, true, true},
        {R"({"command":"start"})", Reaction::EndNoStreamId, true, true},
        {R"({"command":"start","streamId":"s"})", Reaction::Start, false, false},
        {R"({"command":"stop"})", Reaction::Stop, true, false},
        {R"({"command":"pong"})", Reaction::Pong, false, false},
        {R"({"command":"takeCandidate","candidate":"c","label":0})", Reaction::EndNoStreamId, true, true},
        {R"({"command":"takeCandidate","streamId":"s","candidate":"c","label":0})", Reaction::AddCandidate, false,
         false},
        {R"({"command":"takeCandidate","streamId":"s","label":0})", Reaction::EndBadCandidate, true, true},
        {R"({"command":"takeCandidate","streamId":"s","candidate":"c"})", Reaction::EndBadCandidate, true, true},
        {R"({"command":"takeCandidate","streamId":"s","candidate":"c","label":"0"})", Reaction::EndBadCandidate,
         true, true},
        {R"({"command":"takeConfiguration","streamId":"s","type":"answer","sdp":"v=0"})", Reaction::SetAnswer, false,
         false},
        {R"({"command":"takeConfiguration","streamId":"s","sdp":"v=0"})", Reaction::EndBadAnswer, true, true},
        {R"({"command":"takeConfiguration","streamId":"s","type":"offer","sdp":"v=0"})", Reaction::EndBadAnswer,
         true, true},
        {R"({"command":"takeConfiguration","streamId":"s","type":"answer"})", Reaction::EndBadAnswer, true, true},
        {R"({"command":"takeConfiguration","streamId":"s","type":"answer","sdp":""})", Reaction::EndBadAnswer, true,
         true},
        {R"({"command":"notification","streamId":"s","definition":"publish_finished"})",
         Reaction::PublishFinished, true, false},
        {R"({"command":"notification","streamId":"s","definition":"publish_started"})", Reaction::Ignore, false,
         false},
        {R"({"command":"notification","streamId":"s"})", Reaction::Ignore, false, false},
        {R"({"command":"whatever","streamId":"s"})", Reaction::Ignore, false, false},
        {R"({"command":"whatever"})", Reaction::EndNoStreamId, true, true},
        {R"({"command":7})", Reaction::EndNoCommand, true, true},
    };
    for (const auto& c : cases) {
        const Decision d = DecideOnServerMessage(c.text);
        EXPECT_EQ(d.reaction, c.reaction) << c.text;
        EXPECT_EQ(EndsStream(d.reaction), c.ends) << c.text;
        EXPECT_EQ(IsFault(d.reaction), c.fault) << c.text;
    }
    // The explicit length keeps the bytes after the NUL: 18 of JSON, the NUL and an "x" make 20.
    // Read as a C string, the text would stop at 18 and pass for a valid stop command.
    EXPECT_EQ(DecideOnServerMessage(std::string("{\"command\":\"stop\"}\0x", 20)).reaction, Reaction::Ignore);
}

TEST(AudiocastLaunchTest, TheMainBoardsPlainLaunchText)
{
    // The adjacent literals join into one string, and the space after the final "sendrecv." is
    // part of the match. No "!" follows name=sendrecv, so the source starts a second chain, which
    // that last reference links back to webrtcbin.
    EXPECT_EQ(LaunchText(),
              "webrtcbin bundle-policy=max-bundle name=sendrecv zorvikdmasrc do-timestamp=true ! audioconvert "
              "name=fs ! audiorate ! queue ! opusenc bitrate-type=1 complexity=0 ! opusparse ! rtpopuspay ! queue ! "
              "application/x-rtp,media=audio,encoding-name=OPUS,payload=97 ! sendrecv. ");
}

TEST(AudiocastFeedTest, SubscriptionRowsByStream)
{
    EXPECT_EQ(cAudiocastFeed::MeterTopic(2), "ProbeMeterData-2");
    // Stream 0 has no suffix and also a different base name.
    EXPECT_EQ(cAudiocastFeed::MeterTopic(0), "MeterData");
    EXPECT_EQ(cAudiocastFeed::StateTopics(1),
              (std::vector<std::string>{"HwmStreamingStatus", "IOMXHwmLoudnessCmd_1", "IOMXHwmSetLoudnessCluster_1",
                                        "IOMXHwmSetLoudnessCluster_Repub_1", "IOMXHwmSetLoudnessConfiguration_1",
                                        "IOMXHwmSetLoudnessConfiguration_Repub_1", "IOMXHwmDolbyDetectionStatus_1",
                                        "IOMXHwmDolbyDetectionStatus_Repub_1"}));
    // Stream 0 has no separate Repub names, so three topics appear twice. The comparison covers
    // order and length: the list keeps eight rows, as for stream 1, and removing the duplicates
    // would fail here.
    EXPECT_EQ(cAudiocastFeed::StateTopics(0),
              (std::vector<std::string>{"HwmStreamingStatus", "HwmLoudnessCmd", "HwmSetLoudnessCluster",
                                        "HwmSetLoudnessCluster", "HwmSetLoudnessConfiguration",
                                        "HwmSetLoudnessConfiguration", "HwmDolbyDetectionStatus",
                                        "HwmDolbyDetectionStatus"}));
}

} // namespace
