// Cardcast end to end: its audio and data streams and how a run ends (see
// CardcastProcessFixture.h for the run each test starts from).
//
// What is checked against outside facts: each capture channel carries its
// own tone level, so a stream that carries the wrong channel pair, or swaps
// its two channels, fails; the meter records carry the levels set on the
// card's logic exactly as Cardd published them, the loudness records exactly
// what Cardloud published; secrets appear in no output.

#include "CardcastProcessFixture.h"

#include "RunRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace cardcastprocess;

namespace {

TEST_F(CardcastProcessTest, AudioStreamsCarryTheirCapturePairsAndTheDataStreamTheBoardsReadings)
{
    StartCardcast();
    for (const auto& [stream, channels] : kStreamChannels) {
        const std::string suffix = "_" + std::to_string(stream) + "_astream";
        SCOPED_TRACE(suffix);
        auto peer = WaitPeer(suffix);
        ASSERT_NE(peer, nullptr) << mProgram.Describe();
        ASSERT_TRUE(WaitUntil([&] { return peer->AudioLevels().buffers > 100; }, kTimeout))
            << mProgram.Describe() << ::testing::PrintToString(peer->Errors());
        peer->ResetLevels();
        ASSERT_TRUE(WaitUntil([&] { return peer->AudioLevels().buffers > 100; }, kTimeout));
        const auto levels = peer->AudioLevels();
        ASSERT_EQ(levels.rmsDb.size(), 2u);
        // 1.5 dB: Opus keeps a steady tone's level closer than that, and the
        // channels are 4 dB apart.
        EXPECT_NEAR(levels.rmsDb[0], ChannelRmsDb(channels.first), 1.5);
        EXPECT_NEAR(levels.rmsDb[1], ChannelRmsDb(channels.second), 1.5);
    }

    // Meter records: display meters 1..8 at the logic's levels, exactly as
    // Cardd published them.
    ASSERT_TRUE(WaitUntil([&] { return Records("md").size() >= 5 && !CarddMeterMessages().empty(); }, kTimeout))
        << mCardd.Describe();
    const std::string md = Records("md").back();
    JsonNode* node = ParseRecord(md);
    ASSERT_NE(node, nullptr) << md;
    JsonObject* o = json_node_get_object(node);
    const std::vector<int64_t> peaks = IntArray(o, "p"), averages = IntArray(o, "a");
    ASSERT_EQ(peaks.size(), 8u) << md;
    ASSERT_EQ(averages.size(), 8u) << md;
    for (int m = 0; m < 8; ++m) {
        EXPECT_NEAR(peaks[m], MeterLevel(MeterWord(m, false)), 1.0) << md;
        EXPECT_NEAR(averages[m], MeterLevel(MeterWord(m, true)), 1.0) << md;
    }
    bool published = false;
    for (const auto& m : CarddMeterMessages()) {
        bool same = Word32(m[3]) == static_cast<uint32_t>(json_object_get_int_member(o, "ph"));
        for (size_t i = 0; i < 8; ++i)
            same = same && Int16At(m[1], i) == peaks[i] && Int16At(m[2], i) == averages[i];
        published = published || same;
    }
    EXPECT_TRUE(published) << md;
    json_node_unref(node);

    // Loudness records of cluster 1 carry exactly what Cardloud published.
    ASSERT_TRUE(WaitUntil([&] { return Records("lud").size() >= 5; }, kTimeout));
    const auto tuples = CardloudTuples();
    for (const std::string& lud : Records("lud")) {
        JsonNode* n = ParseRecord(lud);
        ASSERT_NE(n, nullptr) << lud;
        JsonObject* l = json_node_get_object(n);
        EXPECT_EQ(json_object_get_int_member(l, "clid"), 1) << lud;
        std::vector<int> values;
        for (const char* key : {"mmt", "mt", "st", "int", "lra", "prog", "mtp", "tp", "vs", "cm"})
            values.push_back(static_cast<int>(json_object_get_int_member(l, key)));
        EXPECT_NE(std::find(tuples.begin(), tuples.end(), values), tuples.end()) << lud;
        json_node_unref(n);
    }
    // Its command state, relayed as it was published (it republishes every
    // 5 s), then the same text as the loudness source.
    ASSERT_TRUE(WaitUntil([&] { return !Records("lucmd").empty(); }, kTimeout)) << mCardloud.Describe();
    bool relayed = false;
    for (const auto& m : mLoudnessStates.Messages())
        if (m.size() == 2 && m[0].rfind("IOMXHwmLoudnessCmd_", 0) == 0)
            relayed = relayed || Records("lucmd").front() ==
                                     "'{\"ty\":\"lucmd\",\"sid\":\"C7_U1_5_dstream\",\"m\":" + m[1] + "}'";
    EXPECT_TRUE(relayed) << Records("lucmd").front();
    EXPECT_FALSE(Records("lusrc").empty());

    // The relayed states, each a JSON record.
    ASSERT_TRUE(WaitUntil([&] { return !Records("stsrc").empty() && !Records("luclid").empty(); }, kTimeout));
    EXPECT_NE(Records("stsrc").back().find("\"SignalStatusStr\":\"48 kHz\""), std::string::npos)
        << Records("stsrc").back();
    EXPECT_NE(Records("luclid").back().find("\"m\":{\"ClusterId\":1}"), std::string::npos)
        << Records("luclid").back();

    // The viewer's text comes back on the status socket.
    auto data = mServer.Peer("_5_dstream");
    ASSERT_NE(data, nullptr);
    const std::string viewer = R"({"viewer":"hello","n":1})";
    ASSERT_TRUE(data->SendViewerText(viewer));
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const auto& m : mCmdStatus.Messages())
                if (m.size() == 2 && m[1] == viewer)
                    return true;
            return false;
        },
        kTimeout));
    // The connection status says connected while the data channel is open.
    bool connected = false;
    for (const auto& m : mStatus.Messages())
        connected = connected || (m.size() == 2 && m[1].find("\"ConnStatus\":1") != std::string::npos &&
                                  m[1].find("\"ID\":\"1\"") != std::string::npos);
    EXPECT_TRUE(connected);

    // Stream 1's set-up wrote its word into the card's logic.
    EXPECT_EQ(Logic().streamWord, 4u);

    // SIGTERM ends every stream cleanly.
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe() << "\n--- whole stderr ---\n" << mProgram.Stderr();
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(mProgram.Stdout().find("thread[" + std::to_string(n) + "] joined"), std::string::npos);
    // The capture stopped before any stream ended: nothing was captured and
    // encoded for streams that were ending.
    const std::string out = mProgram.Stdout();
    const size_t captureStopped = out.find("Audio capture stopped");
    ASSERT_NE(captureStopped, std::string::npos) << out;
    EXPECT_LT(captureStopped, out.find("=========================END===================")) << out;
    ASSERT_TRUE(WaitUntil([&] { return mServer.AllClosed(); }, kTimeout));
    for (const auto& s : mServer.Streams())
        EXPECT_EQ(s.closeCode, 1000) << s.streamId;

    // No secret in any output, and the hostile password built nothing.
    const std::string all = AllOutput();
    const auto stream = mServer.Stream("_5_dstream");
    ASSERT_TRUE(stream.has_value());
    for (const std::string& secret :
         {std::string(kBedToken), std::string(kBedTurnUser), std::string(kBedTurnPassword), stream->token})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    EXPECT_NE(access((mRunRoot.Path() + "/x").c_str(), F_OK), 0);
}

TEST_F(CardcastProcessTest, TheServerClosingMidStreamEndsTheProgramWithAFault)
{
    StartCardcast();
    auto peer = WaitPeer("_5_dstream");
    ASSERT_NE(peer, nullptr) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    mServer.CloseAll(1001);
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_EQ(mProgram.Stderr().find("LeakSanitizer"), std::string::npos) << mProgram.Stderr();
}

TEST_F(CardcastProcessTest, AStopFromTheServerEndsTheRunAndTheStatusNoLongerSaysConnected)
{
    StartCardcast();
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto m = mStatus.Messages();
            return !m.empty() && m.back().size() == 2 && m.back()[1].find("\"ConnStatus\":1") != std::string::npos;
        },
        kTimeout));
    ASSERT_TRUE(mServer.Send("_5_dstream", R"({"command":"stop","streamId":"C7_U1_5_dstream"})"));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << "a stop asked for by the server is no fault\n" << mProgram.Describe();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto m = mStatus.Messages();
            return !m.empty() && m.back().size() == 2 && m.back()[1].find("\"ConnStatus\":0") != std::string::npos;
        },
        Millis(5000)))
        << "the last status still says connected";
}

// A server that sends notifications without end, each of 8 KiB: the console
// and the file log show a bounded, visible part of the first at once and
// later ones at most once per interval (2 s here, in place of 10), each after
// a line counting those held back, so every notification is shown or counted
// and the file log keeps the start of the run. The figures are printed for
// the report.
TEST_F(CardcastProcessTest, AFloodOfServerNotificationsIsCountedAndLeavesTheFileLogItsHistory)
{
    constexpr double kIntervalS = 2.0;
    // The data stream's offer stays unanswered: its data channel never opens
    // (for 100 s), so no record relays the flood back and the stream lives
    // through it.
    StreamScript quiet;
    quiet.answerOffer = false;
    mServer.SetScript("_5_dstream", quiet);
    StartCardcast({"UNIT_LOG_INTERVAL_MS=2000"});
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto stream = mServer.Stream("_5_dstream");
            return stream && !stream->texts.empty();
        },
        kTimeout))
        << mProgram.Describe();
    // Valid JSON (a control character is a JSON escape): a text that does
    // not parse would end the stream at once.
    std::string pad;
    while (pad.size() < 8 * 1024)
        pad += R"(\u001b[2J\u001b]0;owned\u0007 )";
    auto notification = [&pad](const char* definition) {
        return std::string(R"({"command":"notification","definition":")") + definition +
               R"(","streamId":"C7_U1_5_dstream","pad":")" + pad + "\"}";
    };
    auto drained = [&] { return mProgram.Stdout().size() + mProgram.Stderr().size(); };
    constexpr int kNotifications = 3000;
    const auto start = std::chrono::steady_clock::now();
    size_t consoleBytes = 0;
    for (int i = 0; i < kNotifications; ++i) {
        ASSERT_TRUE(mServer.Send("_5_dstream", notification("bitrateMeasurement"))) << i << "\n"
                                                                                   << mProgram.Describe();
        if (i % 100 == 0) // drained as a terminal or a log file would
            consoleBytes = drained();
    }
    // A last kind of notification until one is shown: the line before it
    // counts what the flood left.
    int markers = 0;
    ASSERT_TRUE(ResendUntil(
        [&] {
            ++markers;
            (void)mServer.Send("_5_dstream", notification("marker"));
        },
        [&] {
            consoleBytes = drained();
            return mProgram.Stdout().find(R"("definition":"marker")") != std::string::npos;
        },
        Millis(60000), Millis(300)))
        << mProgram.Describe(400);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(mServer.Send("_5_dstream", R"({"command":"stop","streamId":"C7_U1_5_dstream"})"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            consoleBytes = drained();
            return !mProgram.Running();
        },
        Millis(60000)))
        << mProgram.Describe(400);

    std::vector<std::string> logs{mRunRoot.Under("/run/shm/logger/Cardcast.log")};
    int rotated = 0;
    for (int n = 1; n <= 1000; ++n) {
        const std::string path = mRunRoot.Under("/run/shm/logger/Cardcast.log." + std::to_string(n));
        if (access(path.c_str(), F_OK) == 0) {
            logs.push_back(path);
            rotated = n;
        }
    }
    std::string fileLog;
    for (const std::string& path : logs) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        fileLog += text.str();
    }
    // The notification lines and the counts before them, all of one site.
    size_t shown = 0, held = 0, longest = 0;
    std::string site;
    std::istringstream lines(mProgram.Stdout());
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(":::: Notifcation -> from Server");
        if (at != std::string::npos) {
            ++shown;
            site = line.substr(0, line.find("| ") + 2);
            longest = std::max(longest, line.size());
        }
    }
    std::istringstream again(mProgram.Stdout());
    for (std::string line; std::getline(again, line);) {
        unsigned n = 0;
        if (!site.empty() && line.rfind(site, 0) == 0 &&
            std::sscanf(line.c_str() + site.size(), "%u more lines like the next", &n) == 1)
            held += n;
    }
    std::printf("Cardcast: %d notifications in %.1f s: console %zu bytes (%zu notification lines of at most %zu "
                "bytes, %zu counted as held back), file log %zu bytes in %zu files, highest rotation %d\n",
                kNotifications, seconds, consoleBytes, shown, longest, held, fileLog.size(), logs.size(), rotated);

    // The server's own "publish_started", the flood and the markers: each
    // shown or counted.
    EXPECT_EQ(shown + held, 1u + kNotifications + static_cast<size_t>(markers));
    EXPECT_LE(shown, 2 + static_cast<size_t>(seconds / kIntervalS));
    EXPECT_LT(longest, 1024u) << "a notification shown whole";
    EXPECT_LT(consoleBytes, 1024u * 1024) << "the console took the flood";
    EXPECT_NE(fileLog.find("Cardcast started"), std::string::npos) << "the start of the run was rotated away";
    EXPECT_LE(rotated, 1);
}

// A FIFO in place of the log file (nobody reads it): the log refuses it
// without waiting, so the program connects, streams and obeys SIGTERM with
// its own status; the refusal is reported once, not for every line.
TEST_F(CardcastProcessTest, AFifoInPlaceOfTheLogHoldsNothingUp)
{
    const std::string folder = mRunRoot.Under("/run/shm/logger");
    ASSERT_EQ(MakeFolderPath(folder, 0755), 0);
    ASSERT_EQ(mkfifo((folder + "/Cardcast.log").c_str(), 0644), 0);
    StartCardcast();
    ASSERT_NE(WaitPeer("_5_dstream"), nullptr) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil([&] { return !Records("md").empty(); }, kTimeout)) << mProgram.Describe();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();
    const std::string err = mProgram.Stderr();
    const size_t first = err.find("Cardcast.log cannot take lines");
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("Cardcast.log cannot take lines", first + 1), std::string::npos) << err;
}

TEST_F(CardcastProcessTest, ACaptureFailureEndsEveryStreamWithAFault)
{
    // The simulated capture fails after 3 s of audio.
    StartCardcast({"UNIT_SIM_CARD_AUDIO=amplitudes=" + Amplitudes() + " fail-after=300"});
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_NE(mProgram.Stdout().find("capture failed"), std::string::npos) << mProgram.Stdout();
    EXPECT_TRUE(WaitUntil([&] { return mServer.AllClosed(); }, kTimeout));
}

TEST_F(CardcastProcessTest, StreamIdInUseDeletesTheBroadcastOnceAndEndsWithAFault)
{
    StreamScript script;
    script.onPublish = StreamScript::OnPublish::Error;
    script.errorDefinition = "streamIdInUse";
    mServer.SetScript("_5_dstream", script);
    StartCardcast();
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    const auto rest = mServer.RestRequests();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].method, "DELETE");
    EXPECT_EQ(rest[0].path, "/WebRTCAppEE/rest/v2/broadcasts/C7_U1_5_dstream");
    EXPECT_EQ(rest[0].accept, "application/json");
    EXPECT_NE(mProgram.Stdout().find("stream delete request successful"), std::string::npos);
}

TEST_F(CardcastProcessTest, AServerItsCaFileDoesNotVouchForIsRefused)
{
    WriteConfig(false);
    StartCardcast();
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_FALSE(mServer.Stream("_5_dstream").has_value()) << "the publish command reached an untrusted server";
}

} // namespace
