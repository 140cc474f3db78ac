// Peers that try to make Cardd hold memory.
//
// A peer Cardd connects to: whoever binds the main board's application
// server address (TCP 7000 of 169.254.2.2) writes the wire itself and sends
// one message whose frames never end, each of 8 MiB. libzmq keeps every
// frame of a message until its last arrives, before Cardd or its
// subscriptions see any; the connection's frame limit (the application
// server's largest documents, presets, stay far below a megabyte) makes it
// refuse the first frame and end the connection. Cardd's peak resident
// memory stays where it was, it beats on, and it takes the same peer's clock
// reference again on the connection it makes again.
//
// Peers that connect to Cardd's states port (TCP 2000 of 169.254.2.3) and
// leave, over and over: libzmq frees what each connection held only when
// its publisher is called, and Cardd's loop serves the publisher
// (MqPublishers.h), so a second round of them costs nothing more than the
// first did.

#include "CardBoardImage.h"

#include "SimFpgaCard.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/RawZmtpSubscriber.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace testsupport;

namespace {

constexpr Millis kPeerTimeout(15000);
// Cardd's first beat: under the sanitizers, on two busy cores, its start
// alone may take most of a minute.
constexpr Millis kStartTimeout(60000);
constexpr size_t kFrameBytes = 8 << 20;
constexpr int kFrames = 6;
// What the attack may add to the peak: far below the 48 MiB it sends.
constexpr long kGrowthBoundKb = 16 * 1024;

// A clock reference on an SDI input of the given connector and cage.
std::string ClockRef(const char* connector, int cage)
{
    return std::string(R"({"Type":"SDI","ConnectorType":")") + connector + R"(","Cage":)" + std::to_string(cage) +
           R"(,"Slot":1,"InputNo":1,"Pair":1})";
}

class CarddPeerMemoryTest : public cRunRootTest
{
protected:
    void TearDown() override { mProgram.Stop(); }

    // The fakes, the peer listening where Cardd takes its application
    // server's documents, the board, then Cardd; returns once it beats and
    // connected to the peer.
    void StartCardd()
    {
        UNIT_REQUIRE_SANDBOX();
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        cFakeHbMon::Options hb;
        hb.tcpAddress = mqnames::kMainBoardAddress;
        ASSERT_TRUE(mSupervisor.Start(hb)) << mSupervisor.Error();
        const std::string endpoint = MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kAppServerPort);
        // The previous test's peers may still be releasing the fixed port.
        ASSERT_TRUE(WaitUntil([&] { return mPeer.Listen(endpoint); }, kPeerTimeout)) << endpoint;
        ASSERT_TRUE(mBoard.Create()) << mBoard.Error();
        cProcess::Options options;
        options.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card", MeasuredAsanOptions()};
        ASSERT_TRUE(mProgram.Start({CARDD_PROGRAM, "-i", "unitcard0"}, options)) << mProgram.StartError();
        ASSERT_TRUE(mSupervisor.WaitForBeat("Cardd", kStartTimeout)) << mProgram.Describe();
        ASSERT_TRUE(mPeer.Accept(kPeerTimeout)) << mProgram.Describe();
    }

    uint32_t VideoSelect()
    {
        return static_cast<SimFpgaCardState_t*>(mBoard.Sim().Image().State(mBoard.Slot()))->videoSelect;
    }

    // Sends the clock reference until the logic's video select shows it:
    // Cardd's subscription to the peer carries messages.
    bool Taken(const std::string& clockRef, uint32_t select)
    {
        return ResendUntil([&] { (void)mPeer.Send({mqnames::kTopicAppSysAudioClockRef, clockRef}); },
                           [&] { return VideoSelect() == select; }, kPeerTimeout, Millis(300));
    }

    cFakeLogSink mSink;
    cFakeHbMon mSupervisor;
    cRawZmtpPublisher mPeer;
    cCardBoardImage mBoard;
    cProcess mProgram;
};

TEST_F(CarddPeerMemoryTest, AMessageOfLargeFramesThatNeverEndsIsRefusedAndThePeerHeardAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartCardd());
    ASSERT_TRUE(Taken(ClockRef("SFP", 3), 1)) << mProgram.Describe();

    const long peakBefore = StatusKb(mProgram.Pid(), "VmHWM");
    const size_t beats = mSupervisor.CountBeats("Cardd");
    const int taken = mPeer.SendUnending(mqnames::kTopicAppVolume, kFrameBytes, kFrames);
    const long growth = StatusKb(mProgram.Pid(), "VmHWM") - peakBefore;
    EXPECT_LT(taken, kFrames) << "the connection took every frame";
    EXPECT_LT(growth, kGrowthBoundKb) << "peak resident memory grew by " << growth << " kB";
    ASSERT_TRUE(mPeer.Accept(kPeerTimeout)) << "Cardd did not connect again\n" << mProgram.Describe();
    ASSERT_TRUE(Taken(ClockRef("BNC", 3), 2)) << "the peer is not heard again\n" << mProgram.Describe();
    EXPECT_TRUE(WaitUntil([&] { return mSupervisor.CountBeats("Cardd") >= beats + 2; }, kPeerTimeout));
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
}

// Connections to the states port, each through its handshake or ended in
// it, then closed: a round, and the resident memory it left once Cardd
// holds none of them. One process that connects over and over is served
// at its source's pace and refused past it (MqPeerLedger.h): what a
// refused connection leaves must not stay held either. Each connection is
// served or ended by Cardd, none left waiting, and some are served.
long ChurnRound(const cProcess& program, long descriptors, int connections)
{
    const std::string states = MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kOptionCardStatesPort);
    int served = 0;
    for (int i = 0; i < connections; ++i) {
        cRawZmtpSubscriber peer;
        const auto began = std::chrono::steady_clock::now();
        if (peer.Connect(states, kPeerTimeout))
            ++served;
        else if (std::chrono::steady_clock::now() - began >= kPeerTimeout)
            return -1;
    }
    if (served == 0)
        return -1;
    if (!WaitUntil([&] { return OpenDescriptors(program.Pid()) <= descriptors; }, kPeerTimeout))
        return -1;
    return StatusKb(program.Pid(), "VmRSS");
}

TEST_F(CarddPeerMemoryTest, ConnectionsMadeAndClosedOverAndOverCostNoMoreThanTheFirstRound)
{
    constexpr int kConnections = 1000;
    // About 12 kB a connection stayed held, round after round (12 MB a
    // round of these); what a round may add once the first has run: the
    // allocator's and the sanitizer's own slack.
    constexpr long kRoundGrowthBoundKb = 8 * 1024;
    ASSERT_NO_FATAL_FAILURE(StartCardd());
    const long descriptors = OpenDescriptors(mProgram.Pid());
    const size_t beats = mSupervisor.CountBeats("Cardd");
    const long first = ChurnRound(mProgram, descriptors, kConnections);
    ASSERT_GT(first, 0) << mProgram.Describe();
    long second = ChurnRound(mProgram, descriptors, kConnections);
    ASSERT_GT(second, 0) << mProgram.Describe();
    // Freed pages go back to the system a while after the connections end
    // (the drop watch gives them back, MqDropWatch.h, and a sanitizer's
    // allocator in its own time): the bound holds once they have had that
    // while, not at the moment the last descriptor closed.
    (void)WaitUntil(
        [&] {
            second = StatusKb(mProgram.Pid(), "VmRSS");
            return second - first < kRoundGrowthBoundKb;
        },
        kPeerTimeout, Millis(100));
    EXPECT_LT(second - first, kRoundGrowthBoundKb) << "resident memory " << first << " kB after the first round, "
                                                   << second << " kB after the second";
    EXPECT_TRUE(WaitUntil([&] { return mSupervisor.CountBeats("Cardd") >= beats + 2; }, kPeerTimeout));
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
}

} // namespace
