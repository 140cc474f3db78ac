// Rackd's life as a process on the simulated board: its command line, its
// beat, the LEDs through the supervisor's status and the application
// command, "HwmProbesConf" after a healthy status, every state message on
// both endpoints of the states socket, the meter data every 100 ms, leaving
// on the application command or a signal within a second, and slot 1
// without the option card's subscription.

#include "RackdProcessFixture.h"
#include "Plat.h"

#include <algorithm>
#include <csignal>

namespace {

using namespace testsupport;
using harness::ObservedMessage;
using harness::TopicIs;
using harness::TopicOn;

constexpr Millis kExitBound(1000);

class RackdLifeCycleTest : public cRackdProcessTest
{
protected:
    // Sends the status until both endpoints have published what follows it.
    void HealthyStatus()
    {
        ASSERT_TRUE(peers.supervisor.Publish("HbSysStatusEvent", R"({"SystemStatus":"Okay"})"));
        ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                                [&] {
                                    return observer.Count(TopicOn("HwmProbesConf", StatesIpc())) > 0 &&
                                           observer.Count(TopicOn("HwmProbesConf", StatesTcp())) > 0;
                                },
                                kTimeout, Millis(300)));
    }

    // The states documents (topic and text) of one endpoint, from the first
    // "HwmVolume" whose text contains `from` up to the one containing `to`.
    std::vector<std::pair<std::string, std::string>> Between(const std::string& endpoint, const std::string& from,
                                                            const std::string& to)
    {
        std::vector<std::pair<std::string, std::string>> out;
        bool inside = false;
        for (const ObservedMessage& m : observer.Messages()) {
            if (m.endpoint != endpoint)
                continue;
            const bool volume = m.Topic() == "HwmVolume";
            if (!inside && volume && m.Body().find(from) != std::string::npos)
                inside = true;
            if (inside)
                out.emplace_back(m.Topic(), m.Body());
            if (inside && volume && m.Body().find(to) != std::string::npos)
                break;
        }
        return out;
    }

    // Where the board's access log and clock stand when the test asks the
    // program to leave.
    struct Departure
    {
        uint64_t seq;
        uint64_t ns;
    };
    Departure Now() { return {mpBoard->NextSeq(), plat::MonotonicNs()}; }

    // The program's own way out (its loop, teardown and the release of its
    // objects) ends with its last access to the board: the LED controller's
    // release turns the LEDs red, the buses are closed. That must come within
    // the bound. What follows is the runtime's exit alone, which the
    // sanitizers' leak scan stretches on a loaded machine: the status is
    // waited for with the general timeout.
    std::optional<ExitStatus> WaitExitWithin(const Departure& asked, Millis bound)
    {
        auto status = rackd.WaitExit(kTimeout);
        const uint64_t reaped = plat::MonotonicNs();
        uint64_t last = 0;
        for (const SimLogEntry_t& e : mpBoard->LogSince(asked.seq))
            if (e.pid == rackd.Pid())
                last = std::max(last, e.timeNs);
        EXPECT_NE(last, 0u) << "no access to the board on the way out";
        const auto ms = [&](uint64_t ns) { return static_cast<long long>((ns - asked.ns) / 1000000u); };
        EXPECT_LE(ms(std::max(last, asked.ns)), bound.count())
            << "last access to the board " << ms(last) << " ms after the request, reaped after " << ms(reaped)
            << " ms";
        return status;
    }
};

TEST_F(RackdLifeCycleTest, BeatsLedsProbesConfigurationAndTheApplicationCommand)
{
    StartRackd({});
    const auto beat = peers.supervisor.WaitForBeat("Rackd", kTimeout);
    ASSERT_TRUE(beat.has_value()) << rackd.Describe();
    EXPECT_EQ(beat->body, R"({"HbKey":"Rackd","Version":"KespOne-v1.7.0","State":1})");
    EXPECT_TRUE(sink.WaitForText("Got IP for lo : 169.254.2.2 @ slot 0", Millis(0)));

    // Both LEDs from the start until the supervisor says how the unit is.
    EXPECT_EQ(Leds(), std::make_pair(1, 1));
    HealthyStatus();
    EXPECT_EQ(Leds(), std::make_pair(1, 0)) << "green";
    const auto conf = observer.WaitFor(TopicIs("HwmProbesConf"), Millis(0));
    ASSERT_TRUE(conf.has_value());
    EXPECT_EQ(conf->Body(), R"({"NoBarviewSets" : 1, "ChannelsPerBarviewSet" : 16, "NoProbesMetersSets" : 4, )"
                            R"("ChannelsPerProbeMetersSet" : 16})");
    EXPECT_TRUE(observer.WaitFor(TopicOn("HwmHeadPhoneStatus", StatesIpc()), kTimeout).has_value());

    ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Faulted"); },
                            [&] { return Leds() == std::make_pair(0, 1); }, kTimeout, Millis(300)))
        << "red";

    const size_t beats = peers.supervisor.CountBeats("Rackd");
    ASSERT_TRUE(WaitUntil([&] { return peers.supervisor.CountBeats("Rackd") >= beats + 2; }, kTimeout))
        << "a beat every second";

    const Departure asked = Now();
    ASSERT_TRUE(peers.supervisor.PublishAppCmd(9));
    const auto status = WaitExitWithin(asked, kExitBound);
    ASSERT_TRUE(status.has_value()) << rackd.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe();
    EXPECT_EQ(Logged("Got app command 9. Exiting ..."), 1u);
    // Off when leaving on the command, red once the program is gone.
    EXPECT_EQ(Leds(), std::make_pair(0, 1));
}

TEST_F(RackdLifeCycleTest, EveryStateMessageGoesOutOnTheLocalAndTheTcpEndpoint)
{
    StartRackd({});
    HealthyStatus();
    // Markers that both endpoints surely carry: a volume of 101 first, 103
    // last, with the balance, another status and a volume in between.
    ASSERT_TRUE(ResendUntil([&] { (void)peers.appServer.PublishJson("AppVolume", R"({"Value":101,"ValueInPrcnt":0,"Mute":false})"); },
                            [&] {
                                return observer.Count([](const ObservedMessage& m) {
                                           return m.Topic() == "HwmVolume" &&
                                                  m.Body().find("\"Value\":101") != std::string::npos;
                                       }) >= 2;
                            },
                            kTimeout, Millis(300)));
    ASSERT_TRUE(peers.appServer.PublishJson("AppBalance", R"({"Value":700,"ValueInPrcntForLeft":0})"));
    ASSERT_TRUE(peers.supervisor.PublishSysStatus("Okay"));
    ASSERT_TRUE(peers.appServer.PublishJson("AppVolume", R"({"Value":102,"ValueInPrcnt":0,"Mute":false})"));
    ASSERT_TRUE(peers.gpiHandler.PublishJson("GPIDimReq", "{}"));
    ASSERT_TRUE(WaitUntil([&] { return observer.Count(TopicIs("HwmBalance")) >= 2; }, kTimeout));
    ASSERT_TRUE(peers.appServer.PublishJson("AppVolume", R"({"Value":103,"ValueInPrcnt":0,"Mute":false})"));
    auto seen103 = [&](const std::string& endpoint) {
        return observer.Count([&](const ObservedMessage& m) {
                   return m.endpoint == endpoint && m.Topic() == "HwmVolume" &&
                          m.Body().find("\"Value\":103") != std::string::npos;
               }) > 0;
    };
    ASSERT_TRUE(WaitUntil([&] { return seen103(StatesIpc()) && seen103(StatesTcp()); }, kTimeout));

    const auto ipc = Between(StatesIpc(), "\"Value\":101", "\"Value\":103");
    const auto tcp = Between(StatesTcp(), "\"Value\":101", "\"Value\":103");
    EXPECT_GE(ipc.size(), 6u) << "volume, balance, status documents and the dim";
    EXPECT_EQ(ipc, tcp);
}

TEST_F(RackdLifeCycleTest, MeterDataEveryHundredMillisecondsSilentUntilTheClockLocks)
{
    StartRackd({});
    ASSERT_TRUE(peers.appServer.PublishUntil("AppPresetConfiguration",
                                             R"({"Count":42,"Clusters":[],"MeterSet":{},"SystemClockSource":{}})",
                                             [&] {
                                                 return observer.Count([](const ObservedMessage& m) {
                                                            return m.Topic() == "MeterData" && m.frames.size() == 7 &&
                                                                   m.frames[6] == std::string("\x2A\0\0\0", 4);
                                                        }) > 0;
                                             },
                                             kTimeout, Millis(500)));
    const size_t from = observer.Size();
    ASSERT_TRUE(WaitUntil([&] { return observer.Count(TopicIs("MeterData")) >= 30; }, kTimeout));
    // About ten a second, each all silence (-9900 = 0xD954), not locked.
    const auto messages = observer.Messages();
    size_t counted = 0;
    for (size_t i = from; i < messages.size(); ++i) {
        const ObservedMessage& m = messages[i];
        if (m.Topic() != "MeterData")
            continue;
        ++counted;
        ASSERT_EQ(m.frames.size(), 7u);
        for (size_t k = 0; k < 32; k += 2) {
            EXPECT_EQ(static_cast<uint8_t>(m.frames[1][k]), 0x54);
            EXPECT_EQ(static_cast<uint8_t>(m.frames[1][k + 1]), 0xD9);
            EXPECT_EQ(m.frames[2].substr(k, 2), m.frames[1].substr(k, 2));
        }
        EXPECT_EQ(m.frames[4], std::string(4, '\0')) << "ClockSrcLockStatus";
        EXPECT_EQ(m.frames[5], std::string(4, '\0')) << "MetersValidSrcBits";
        EXPECT_EQ(m.frames[6], std::string("\x2A\0\0\0", 4)) << "PresetCount 42";
    }
    EXPECT_GT(counted, 0u);
    const auto first = observer.WaitFor(TopicIs("MeterData"), Millis(0), from);
    ASSERT_TRUE(first.has_value());
    const size_t before = observer.Count(TopicIs("MeterData"));
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return observer.Count(TopicIs("MeterData")) >= before + 20; }, kTimeout));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GT(seconds, 1.5) << "20 messages came faster than one per 100 ms";
}

class RackdSignalTest : public RackdLifeCycleTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RackdSignalTest, LeavesWithStatusZeroWithinASecond)
{
    StartRackd({});
    ASSERT_TRUE(peers.supervisor.WaitForBeat("Rackd", kTimeout).has_value());
    const Departure asked = Now();
    ASSERT_TRUE(rackd.Signal(GetParam()));
    const auto status = WaitExitWithin(asked, kExitBound);
    ASSERT_TRUE(status.has_value()) << rackd.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << rackd.Describe();
    EXPECT_EQ(Leds(), std::make_pair(0, 1)) << "red once the program is gone";
}

INSTANTIATE_TEST_SUITE_P(TerminationAndInterrupt, RackdSignalTest, ::testing::Values(SIGTERM, SIGINT));

// Subscriptions match topic prefixes (every readiness ping is a subscribed
// topic with more characters after it); the probe topics are subscribed for
// probe 1, so probe 2's never arrive while probe 10's do and are not handled.
TEST_F(RackdLifeCycleTest, ProbeTopicsArriveForProbeOneAndTopicsBeginningWithIt)
{
    StartRackd({});
    int pings = 0;
    // Sends topic once, then pings the same connection until Rackd has
    // handled the ping: what came before it has been delivered by then.
    auto sendAndSettle = [&](const std::string& topic) {
        ASSERT_TRUE(peers.appServer.PublishJson(topic, "{}"));
        const std::string ping = std::string(mqnames::kTopicAppVolume) + "Settle" + std::to_string(++pings);
        ASSERT_TRUE(ResendUntil([&] { (void)peers.appServer.PublishJson(ping, "{}"); },
                                [&] { return Logged("Topic " + ping + " not handled") > 0; }, kTimeout, Millis(200)))
            << topic;
    };
    sendAndSettle("AppProbeIOMatrixStream-2");
    sendAndSettle("AppProbeSetLuConf-2");
    EXPECT_EQ(Logged("-2 not handled"), 0u) << "probe 2's topics are not subscribed";
    sendAndSettle("AppProbeIOMatrixStream-10");
    EXPECT_EQ(Logged("Topic AppProbeIOMatrixStream-10 not handled!"), 1u);
}

TEST_F(RackdLifeCycleTest, SlotOneDoesNotSubscribeToTheOptionCard)
{
    Options options;
    options.args = {"-s", "1"};
    options.optionCard = false; // its port is this board's own states port now
    options.boardAddress = mqnames::kOptionCardAddress;
    StartRackd(options);
    EXPECT_TRUE(sink.WaitForText("Got IP for lo : 169.254.2.3 @ slot 1", Millis(0)));
    EXPECT_EQ(Logged("HWM MQ for"), 0u) << "neither added nor failed: never tried";
    ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                            [&] { return observer.Count(TopicOn("HwmProbesConf", StatesTcp())) > 0; }, kTimeout,
                            Millis(300)))
        << "the states socket is on the card's address";
}

struct CommandLineRow
{
    std::vector<std::string> args;
    int status;        // -1: runs (stopped by the test)
    const char* text;  // in the output
};

class RackdCommandLineTest : public cRackdProcessTest, public ::testing::WithParamInterface<CommandLineRow>
{
};

TEST_P(RackdCommandLineTest, ArgumentsGiveTheirOutcome)
{
    const CommandLineRow& row = GetParam();
    if (row.status >= 0) {
        std::vector<std::string> argv = {RACKD_PROGRAM};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        cProcess p;
        cProcess::Options env;
        env.env = {"UNIT_SIM=1"};
        ASSERT_TRUE(p.Start(argv, env)) << p.StartError();
        const auto status = p.WaitExit(kTimeout);
        ASSERT_TRUE(status.has_value()) << p.Describe();
        EXPECT_EQ(status->exited ? status->code : -100, row.status) << p.Describe();
        EXPECT_NE(p.Stderr().find(row.text), std::string::npos) << p.Describe();
        return;
    }
    Options options;
    options.args = row.args;
    StartRackd(options);
    EXPECT_TRUE(sink.WaitForText(row.text, Millis(0))) << rackd.Describe();
}

const std::string kUsage =
    std::string("Usage: ") + RACKD_PROGRAM + " -s <slot number>[0], 0-> Mainboard, 1->Slot-1\n\t -i <interface>[eth0]\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, RackdCommandLineTest,
    ::testing::Values(CommandLineRow{{"-s", "2"}, 1, kUsage.c_str()}, CommandLineRow{{"-s", "-1"}, 1, kUsage.c_str()},
                      CommandLineRow{{"-h"}, 1, kUsage.c_str()}, CommandLineRow{{"-x"}, 1, kUsage.c_str()},
                      CommandLineRow{{"-s"}, 1, kUsage.c_str()},
                      CommandLineRow{{"-s", "abc"}, -1, "Got IP for lo : 169.254.2.2 @ slot 0"},
                      CommandLineRow{{}, -1, "Got IP for lo : 169.254.2.2 @ slot 0"},
                      CommandLineRow{{"-i", "lo", "-s", "0"}, -1, "Got IP for lo : 169.254.2.2 @ slot 0"}));

} // namespace
