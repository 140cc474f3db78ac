// Rackd's loudness control as a process on the simulated board, judged by
// the state observer: a loudness cluster request for the unit's programme
// gives the cluster, configuration and RESET documents, START once the
// 1.6 s lock wait has passed (no preset locks the input), and from then on
// the programme's raw loudness blocks every 100 ms, zeros while unlocked.

#include "RackdProcessFixture.h"

#include "LuCmd.h"

namespace {

using namespace testsupport;
using harness::ObservedMessage;
using harness::TopicIs;

class RackdLoudnessTest : public cRackdProcessTest
{
protected:
    std::string Command(const ObservedMessage& m)
    {
        rapidjson::Document d;
        d.Parse(m.Body().c_str());
        return !d.HasParseError() && d.IsObject() && d.HasMember("Command") && d["Command"].IsString()
                   ? d["Command"].GetString()
                   : "";
    }
};

TEST_F(RackdLoudnessTest, ClusterRequestGivesTheDocumentsThenRawBlocks)
{
    StartRackd({});
    ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                            [&] { return observer.Count(TopicIs("HwmProbesConf")) > 0; }, kTimeout, Millis(300)));
    ASSERT_TRUE(peers.appServer.PublishUntil(
        "AppSetLoudnessCluster", R"({"ClusterId":3,"MeterSet":0,"CmdTS":11,"UserID":4,"OriginFromFp":false})",
        [&] { return observer.Count(TopicIs("HwmSetLoudnessCluster")) > 0; }, kTimeout, Millis(2500)))
        << rackd.Describe();
    const std::string ipc = StatesIpc();
    auto onIpc = [&](const std::string& topic) {
        return [topic, ipc](const ObservedMessage& m) { return m.Topic() == topic && m.endpoint == ipc; };
    };
    const auto cluster = observer.WaitFor(onIpc("HwmSetLoudnessCluster"), kTimeout);
    ASSERT_TRUE(cluster.has_value());
    EXPECT_EQ(cluster->Body(), R"({"ClusterId":3,"OriginFromFp":false})");
    const auto configuration = observer.WaitFor(onIpc("HwmSetLoudnessConfiguration"), kTimeout);
    ASSERT_TRUE(configuration.has_value());
    EXPECT_GE(configuration->at, cluster->at);
    const auto reset = observer.WaitFor(onIpc("HwmLoudnessCmd"), kTimeout);
    ASSERT_TRUE(reset.has_value());
    EXPECT_EQ(Command(*reset), cLuCmd::ConvertToLuCmdStrFromEnum(LU_CMD_RESET));

    // No lock comes: START after the 1.6 s wait.
    const auto start = observer.WaitFor(
        [&](const ObservedMessage& m) {
            return m.Topic() == "HwmLoudnessCmd" && m.endpoint == ipc &&
                   Command(m) == cLuCmd::ConvertToLuCmdStrFromEnum(LU_CMD_START);
        },
        kTimeout);
    ASSERT_TRUE(start.has_value());
    EXPECT_GE(std::chrono::duration_cast<Millis>(start->at - reset->at).count(), 1400);

    // Raw blocks: true peak and power, zeros while the input is unlocked.
    const auto block = observer.WaitFor(TopicIs("LoudnessDspData"), kTimeout);
    ASSERT_TRUE(block.has_value());
    ASSERT_EQ(block->frames.size(), 3u);
    EXPECT_EQ(block->frames[1], std::string(2, '\0'));
    EXPECT_EQ(block->frames[2], std::string(8, '\0'));
    const size_t from = observer.Messages().size();
    const auto next = observer.WaitFor(TopicIs("LoudnessDspData"), kTimeout, from);
    ASSERT_TRUE(next.has_value());
}

} // namespace
