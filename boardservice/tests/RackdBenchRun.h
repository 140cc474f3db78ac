#pragma once
// The real Rackd for the benchmarks and the soak: inside the network sandbox
// and a run root of its own, on a fresh default simulated main board without
// its access log (as the whole unit's), with
// every peer faked, the log sink recording and the state observer judging
// what it publishes. Start() returns 0 once Rackd handles messages from every
// peer, 77 outside the sandbox (the benchmarks' "skipped") and 1 on any other
// failure, having said why on stderr.

#include "BoardImage.h"
#include "MqNames.h"
#include "SimProfile.h"
#include "harness/RackdConformance.h"
#include "harness/RackdPeers.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/TestRunRoot.h"

#include <cstdio>
#include <memory>
#include <string>

class cRackdBenchRun
{
    // Declared first: the run root goes last, after Rackd has stopped and the
    // fakes have closed their sockets in it.
    std::unique_ptr<testsupport::cTestRunRoot> mpRoot;

public:
    cRackdBenchRun() = default;
    cRackdBenchRun(const cRackdBenchRun&) = delete;
    cRackdBenchRun& operator=(const cRackdBenchRun&) = delete;

    [[nodiscard]] int Start(const char* name)
    {
        std::string reason;
        if (!testsupport::SandboxActive(&reason)) {
            std::fprintf(stderr, "%s needs the network sandbox: %s\n", name, reason.c_str());
            return 77;
        }
        mpRoot = std::make_unique<testsupport::cTestRunRoot>();
        if (!mpRoot->Ok()) {
            std::fprintf(stderr, "%s\n", mpRoot->Error().c_str());
            return 1;
        }
        std::string error;
        cSimProfile profile;
        std::unique_ptr<cBoardImage> board;
        if (profile.Parse(cSimProfile::DefaultText("main"), &error))
            board = cBoardImage::Create(cBoardImage::DefaultPath("main"), profile, true, &error);
        if (board == nullptr) {
            std::fprintf(stderr, "board: %s\n", error.c_str());
            return 1;
        }
        // As the whole unit's boards: the access log would add a write to a
        // shared file per register access to what is measured.
        board->SetAccessLog(false);
        if (!sink.Start() || !peers.Start() ||
            !observer.Start(harness::RackdEndpoints(mqnames::kMainBoardAddress))) {
            std::fprintf(stderr, "fakes: %s %s\n", sink.Error().c_str(), peers.Error().c_str());
            return 1;
        }
        testsupport::cProcess::Options env;
        env.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD"};
        if (!rackd.Start({RACKD_PROGRAM}, env) || !peers.WaitHeard(sink, testsupport::Millis(60000))) {
            std::fprintf(stderr, "Rackd did not come up: %s\n%s\n", peers.Error().c_str(), rackd.Describe().c_str());
            return 1;
        }
        return 0;
    }

    testsupport::cFakeLogSink sink;
    harness::cRackdPeers peers;
    harness::cStateObserver observer;
    testsupport::cProcess rackd;
};
