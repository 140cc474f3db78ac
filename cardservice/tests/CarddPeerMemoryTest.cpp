// A peer Cardd connects to tries to make it hold memory: whoever binds the
// main board's application server address (TCP 7000 of 169.254.2.2) writes
// the wire itself and sends one message whose frames never end, each of
// 8 MiB. libzmq keeps every frame of a message until its last arrives,
// before Cardd or its subscriptions see any; the connection's frame limit
// (the application server's largest documents, presets, stay far below a
// megabyte) makes it refuse the first frame and end the connection. Cardd's
// peak resident memory stays where it was, it beats on, and it takes the
// same peer's clock reference again on the connection it makes again.

#include "CardBoardImage.h"

#include "SimFpgaCard.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <string>

using namespace testsupport;

namespace {

constexpr Millis kTimeout(15000);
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

    uint32_t VideoSelect()
    {
        return static_cast<SimFpgaCardState_t*>(mBoard.Sim().Image().State(mBoard.Slot()))->videoSelect;
    }

    // Sends the clock reference until the logic's video select shows it:
    // Cardd's subscription to the peer carries messages.
    bool Taken(const std::string& clockRef, uint32_t select)
    {
        return ResendUntil([&] { (void)mPeer.Send({mqnames::kTopicAppSysAudioClockRef, clockRef}); },
                           [&] { return VideoSelect() == select; }, kTimeout, Millis(300));
    }

    cFakeLogSink mSink;
    cFakeHbMon mSupervisor;
    cRawZmtpPublisher mPeer;
    cCardBoardImage mBoard;
    cProcess mProgram;
};

TEST_F(CarddPeerMemoryTest, AMessageOfLargeFramesThatNeverEndsIsRefusedAndThePeerHeardAgain)
{
    UNIT_REQUIRE_SANDBOX();
    ASSERT_TRUE(mSink.Start()) << mSink.Error();
    cFakeHbMon::Options hb;
    hb.tcpAddress = mqnames::kMainBoardAddress;
    ASSERT_TRUE(mSupervisor.Start(hb)) << mSupervisor.Error();
    const std::string endpoint = MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kAppServerPort);
    // The previous test's peers may still be releasing the fixed port.
    ASSERT_TRUE(WaitUntil([&] { return mPeer.Listen(endpoint); }, kTimeout)) << endpoint;
    ASSERT_TRUE(mBoard.Create()) << mBoard.Error();
    cProcess::Options options;
    options.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card", MeasuredAsanOptions()};
    ASSERT_TRUE(mProgram.Start({CARDD_PROGRAM, "-i", "unitcard0"}, options)) << mProgram.StartError();
    ASSERT_TRUE(mSupervisor.WaitForBeat("Cardd", kTimeout)) << mProgram.Describe();
    ASSERT_TRUE(mPeer.Accept(kTimeout)) << mProgram.Describe();
    ASSERT_TRUE(Taken(ClockRef("SFP", 3), 1)) << mProgram.Describe();

    const long peakBefore = StatusKb(mProgram.Pid(), "VmHWM");
    const size_t beats = mSupervisor.CountBeats("Cardd");
    const int taken = mPeer.SendUnending(mqnames::kTopicAppVolume, kFrameBytes, kFrames);
    const long growth = StatusKb(mProgram.Pid(), "VmHWM") - peakBefore;
    EXPECT_LT(taken, kFrames) << "the connection took every frame";
    EXPECT_LT(growth, kGrowthBoundKb) << "peak resident memory grew by " << growth << " kB";
    ASSERT_TRUE(mPeer.Accept(kTimeout)) << "Cardd did not connect again\n" << mProgram.Describe();
    ASSERT_TRUE(Taken(ClockRef("BNC", 3), 2)) << "the peer is not heard again\n" << mProgram.Describe();
    EXPECT_TRUE(WaitUntil([&] { return mSupervisor.CountBeats("Cardd") >= beats + 2; }, kTimeout));
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
}

} // namespace
