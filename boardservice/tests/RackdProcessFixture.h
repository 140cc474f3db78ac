#pragma once
// The real Rackd as a process on a simulated main board, in the network
// sandbox and a run root of its own, with every peer faked (supervisor,
// application server, GPI command handler, front panel, option card), the
// log sink recording, and the state observer judging every message Rackd
// publishes against the conformance table: a test ends with no departure.
//
// The board is made before Rackd starts (the default healthy board, or the
// test's profile), so the test reads it while Rackd runs: the logic's
// registers and the sysfs GPIO lines Rackd drives.

#include "BoardImage.h"
#include "SimFpgaMain.h"
#include "SimGpioSysfs.h"
#include "SimProfile.h"
#include "harness/RackdConformance.h"
#include "harness/RackdPeers.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/FreePort.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class cRackdProcessTest : public testsupport::cRunRootTest
{
protected:
    // Generous: start-up runs the logic's reset sequence (about 3.3 s), and
    // the machine may be loaded and the program instrumented.
    static constexpr testsupport::Millis kStartTimeout{60000};
    static constexpr testsupport::Millis kTimeout{15000};

    struct Options
    {
        std::vector<std::string> args;  // after the program name
        std::string profile;            // empty: the healthy default board
        bool optionCard = true;         // fake the option card's publisher
        std::string boardAddress = mqnames::kMainBoardAddress;
        // Rackd's log at its own rate (LogRate.h). Otherwise every record
        // goes out (UNIT_LOG_INTERVAL_MS=0): the tests take its "not
        // handled" line as the echo of each message they send. With the
        // rate the start returns once Rackd beats.
        bool limitedLog = false;
        std::vector<std::string> env = {}; // added to Rackd's environment
        long openFiles = 0;     // Rackd's descriptor limit, soft and hard (0: the test's)
        long openFilesHard = 0;
        // Runs on its own thread beside the wait for Rackd's start-up, once
        // the board and Rackd are up; it ends on its own (bounded wait).
        std::function<void()> duringStartUp = {};
    };

    // The default board with the option card's type on its identity lines
    // (-1 keeps the default) and the logic's hardware revision (-1 keeps it).
    static std::string Profile(int cardType, int hwRevision = -1)
    {
        rapidjson::Document doc;
        doc.Parse(cSimProfile::DefaultText("main"));
        auto& alloc = doc.GetAllocator();
        for (rapidjson::Value& d : doc["devices"].GetArray()) {
            const std::string model = d["model"].GetString();
            if (model == "gpio-sysfs" && cardType >= 0) {
                rapidjson::Value& inputs = d["config"]["inputs"];
                for (int bit = 0; bit < 3; ++bit) {
                    const std::string line = std::to_string(875 + bit);
                    inputs.RemoveMember(line.c_str());
                    inputs.AddMember(rapidjson::Value(line.c_str(), alloc), rapidjson::Value((cardType >> bit) & 1),
                                     alloc);
                }
            }
            if (model == "zynq-main" && hwRevision >= 0) {
                d["config"].RemoveMember("hwRevision");
                d["config"].AddMember("hwRevision", rapidjson::Value(hwRevision), alloc);
            }
        }
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        doc.Accept(w);
        return sb.GetString();
    }

    void TearDown() override
    {
        if (mbStarted) {
            (void)rackd.Stop();
            observer.Stop();
            for (const std::string& d : observer.Departures())
                ADD_FAILURE() << "departure from the conformance table: " << d;
            std::vector<std::string> tcp;
            for (const harness::ObservedEndpoint& e : harness::RackdEndpoints(mOptions.boardAddress))
                tcp.push_back(e.endpoint);
            // The next test binds the same fixed ports.
            EXPECT_TRUE(testsupport::WaitTcpReleased(tcp));
        }
        mpBoard.reset();
    }

    // Board, fakes, observer, then Rackd; returns once Rackd handles messages
    // from every peer it subscribes to.
    void StartRackd(const Options& options)
    {
        UNIT_REQUIRE_SANDBOX();
        mOptions = options;
        std::string error;
        cSimProfile profile;
        const std::string text = options.profile.empty() ? cSimProfile::DefaultText("main") : options.profile;
        ASSERT_TRUE(profile.Parse(text, &error)) << error;
        mpBoard = cBoardImage::Create(cBoardImage::DefaultPath("main"), profile, true, &error);
        ASSERT_NE(mpBoard, nullptr) << error;
        ASSERT_TRUE(sink.Start()) << sink.Error();
        harness::cRackdPeers::Options peerOptions;
        peerOptions.optionCard = options.optionCard;
        ASSERT_TRUE(peers.Start(peerOptions)) << peers.Error();
        ASSERT_TRUE(observer.Start(harness::RackdEndpoints(options.boardAddress)));
        std::vector<std::string> argv{RACKD_PROGRAM};
        argv.insert(argv.end(), options.args.begin(), options.args.end());
        testsupport::cProcess::Options env;
        env.openFiles = options.openFiles;
        env.openFilesHard = options.openFilesHard;
        env.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD",
                   options.limitedLog ? "UNIT_LOG_INTERVAL_MS" : "UNIT_LOG_INTERVAL_MS=0"};
        env.env.insert(env.env.end(), options.env.begin(), options.env.end());
        ASSERT_TRUE(rackd.Start(argv, env)) << rackd.StartError();
        mbStarted = true;
        if (options.limitedLog) {
            ASSERT_TRUE(peers.supervisor.WaitForBeat("Rackd", kStartTimeout)) << rackd.Describe();
            return;
        }
        std::thread during;
        if (options.duringStartUp)
            during = std::thread(options.duringStartUp);
        const bool heard = peers.WaitHeard(sink, kStartTimeout, options.optionCard && !IsSlot1(options));
        if (during.joinable())
            during.join();
        ASSERT_TRUE(heard) << peers.Error() << "\n" << rackd.Describe();
    }

    static bool IsSlot1(const Options& options)
    {
        for (size_t i = 0; i + 1 < options.args.size(); ++i)
            if (options.args[i] == "-s" && options.args[i + 1] == "1")
                return true;
        return false;
    }

    // The logic's register as the board holds it now.
    uint32_t Reg(uint32_t map)
    {
        cBoardImage::cLock lock(*mpBoard);
        const int slot = mpBoard->FindSlot("/dev/zynq_fpga");
        return static_cast<const SimFpgaMainState_t*>(mpBoard->State(slot))->regs[map];
    }

    // The level Rackd drives on a sysfs output line (-1 not an output, -2
    // never set up).
    int Line(int number)
    {
        cBoardImage::cLock lock(*mpBoard);
        const auto* s = static_cast<const SimGpioSysfsState_t*>(mpBoard->State(cSimGpioSysfs::FindSlot(*mpBoard)));
        for (uint32_t i = 0; i < s->count && i < SimGpioSysfsState_t::kMaxLines; ++i)
            if (s->lines[i].number == number)
                return s->lines[i].output != 0 ? s->lines[i].value : -1;
        return -2;
    }

    // Runs simboard on the board with the words of args (it prints nothing
    // when the command took).
    void Simboard(const std::string& args)
    {
        std::vector<std::string> argv{SIMBOARD_PROGRAM};
        std::istringstream words(args);
        for (std::string word; words >> word;)
            argv.push_back(word);
        EXPECT_EQ(testsupport::OutputOf(argv), "") << args;
    }

    // The LEDs: green (874 + 13) and red (874 + 12).
    std::pair<int, int> Leds() { return {Line(887), Line(886)}; }

    // Log records of the sink whose message contains text.
    size_t Logged(const std::string& text) const
    {
        return sink.Count([&](const testsupport::SinkRecord& r) { return r.message.find(text) != std::string::npos; });
    }

    // The longest time between two of Rackd's beats that came after `from`
    // (and from `from` to the first of them, and from the last to now).
    testsupport::Millis LongestBeatGap(std::chrono::steady_clock::time_point from)
    {
        return peers.supervisor.LongestBeatGap("Rackd", from, std::chrono::steady_clock::now());
    }

    std::string StatesIpc() const { return harness::RackdStatesIpc(); }
    std::string StatesTcp() const { return harness::RackdStatesTcp(mOptions.boardAddress); }

    testsupport::cFakeLogSink sink;
    harness::cRackdPeers peers;
    harness::cStateObserver observer;
    testsupport::cProcess rackd;
    std::unique_ptr<cBoardImage> mpBoard;
    Options mOptions;
    bool mbStarted = false;
};
