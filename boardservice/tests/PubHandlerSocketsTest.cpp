// The publisher's binary sockets on real endpoints: Init binds the states
// socket twice, the meter-data and programme-loudness sockets and the
// probe's two; the meter-data and raw loudness messages arrive with their
// frames little-endian in the published order; only probe 0 exists; a
// destroyed socket sends nothing; a word on the states socket is one
// 4-byte little-endian frame.

#include "MqEndpoint.h"
#include "MqNames.h"
#include "ServiceFixture.h"
#include "testsupport/FreePort.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include <zmq.h>

#include <cstring>

namespace {

using rackd::cPubHandler;
using testsupport::cRawZmqSocket;
using testsupport::Millis;

// Limit on a whole Receive, across its resends; a single wait inside it lasts only 20 ms.
constexpr Millis kSocketTimeout(5000);

// Takes a word index, not a byte index, so the caller must first check that the frame holds 2 * i
// + 2 bytes. Going through uint8_t keeps a low byte of 0x80 or more from sign-extending over the
// high one: bytes 54 D9 give 0xD954, which is -9900.
int16_t Le16(const std::string& f, size_t i)
{
    return static_cast<int16_t>(static_cast<uint8_t>(f[2 * i]) | (static_cast<uint8_t>(f[2 * i + 1]) << 8));
}

// Walks from the last byte to the first, shifting earlier ones up, so EF BE gives 0xBEEF. The
// frame's own length sets the width, up to 8 bytes; an empty frame gives 0, so a zero result alone
// does not prove that a word arrived.
uint64_t Le(const std::string& f)
{
    uint64_t v = 0;
    for (size_t i = f.size(); i-- > 0;)
        v = (v << 8) | static_cast<uint8_t>(f[i]);
    return v;
}

class PubHandlerSocketsTest : public cServiceFixture
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        // Set only once the sandbox check has let SetUp go on. GoogleTest calls TearDown even
        // after a skipped SetUp, and the flag then keeps it from waiting on ports this test never
        // had.
        mbSandbox = true;
        cServiceFixture::SetUp();
        // Borrowed from the singleton: TearDown deletes the object, so the pointer must not be
        // used after that. Nothing is bound yet; each test calls Init itself.
        pub = cPubHandler::GetInstance();
        ASSERT_NE(pub, nullptr);
    }
    void TearDown() override
    {
        // ZeroMQ lets go of the fixed ports in its own thread; the next test
        // binds them again. Waited for before the process-wide reset: the
        // reset also ends the messaging core's drop watch (made after the
        // publisher, by its first socket, so it would go first), and a socket
        // whose monitor goes while it closes keeps its port.
        cPubHandler::DeleteInstance();
        if (mbSandbox) {
            EXPECT_TRUE(testsupport::WaitTcpReleased({MqTcpEndpoint(mqnames::kMainBoardAddress, 2000),
                                                      MqTcpEndpoint(mqnames::kMainBoardAddress, 2101)}));
        }
        cServiceFixture::TearDown();
    }

    // Sends until the subscriber has one message.
    std::vector<std::string> Receive(cRawZmqSocket& sub, const std::function<void()>& send)
    {
        // A PUB socket drops messages until the subscription has reached it, so a single send
        // could be lost. The send callback may therefore run several times and must be repeatable.
        // On timeout the failure is not fatal and the result is empty, which is why callers assert
        // the frame count before indexing.
        std::vector<std::string> frames;
        EXPECT_TRUE(testsupport::ResendUntil(send, [&] { return !(frames = sub.Recv(Millis(20))).empty(); },
                                             kSocketTimeout, Millis(50)));
        return frames;
    }

    cPubHandler* pub = nullptr;
    bool mbSandbox = false;
};

TEST_F(PubHandlerSocketsTest, InitBindsEverySocket)
{
    ASSERT_TRUE(pub->Init(mqnames::kMainBoardAddress));
    EXPECT_TRUE(pub->IsIpcBound());
    EXPECT_TRUE(pub->IsTcpBound());
    EXPECT_TRUE(pub->HasMeterDataSocket());
    EXPECT_TRUE(pub->HasProg1LoudnessSocket());
    EXPECT_TRUE(pub->HasProbeTcpSocket(0));
    EXPECT_TRUE(pub->HasProbeIpcSocket(0));
    // The handler has room for kProbes probes, but Init gives sockets to index 0 alone.
    for (int probe = 1; probe < cPubHandler::kProbes; ++probe) {
        EXPECT_FALSE(pub->HasProbeTcpSocket(probe));
        EXPECT_FALSE(pub->HasProbeIpcSocket(probe));
    }
}

TEST_F(PubHandlerSocketsTest, AnAddressThatCannotBeBoundFailsInitAndKeepsTheLocalEndpoints)
{
    // A false return does not mean that nothing is bound: the local endpoints and the probe's TCP
    // port stay up, so TearDown still has a port to wait for.
    EXPECT_FALSE(pub->Init("192.0.2.1")); // no interface here has it
    EXPECT_TRUE(pub->IsIpcBound());
    EXPECT_FALSE(pub->IsTcpBound());
    EXPECT_TRUE(pub->HasMeterDataSocket());
    EXPECT_TRUE(pub->HasProg1LoudnessSocket());
    EXPECT_TRUE(pub->HasProbeTcpSocket(0)) << "the probe's meter data is bound on 169.254.2.2 whatever the address";
}

TEST_F(PubHandlerSocketsTest, MeterDataFramesArePeakThenAverageThenFourWordsLittleEndian)
{
    ASSERT_TRUE(pub->Init(mqnames::kMainBoardAddress));
    FpgaMeterData_t r{};
    for (int i = 0; i < 16; ++i) {
        // Peaks run -1, -101 ... -1501 and averages -9900 ... -9885. No value repeats and all are
        // negative, so swapped arrays, shifted indices, wrong byte order or a lost sign would each
        // show.
        r.peak[i] = static_cast<int16_t>(-100 * i - 1);
        r.average[i] = static_cast<int16_t>(-9900 + i);
    }
    r.pairMask = 0x000000A5u;
    r.one = 1;
    r.channelMask = 0x0000F00Fu;
    r.presetCount = 0x01020304u;

    cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Subscribe(""));
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint(mqnames::kHwmMeterDataPub)));
    // With a null topic the message goes out as "MeterData". The return value is 1 when sent and 0
    // when there is no socket.
    const auto frames = Receive(sub, [&] { EXPECT_EQ(pub->SendMeterData(r, nullptr), 1); });
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[0], "MeterData");
    ASSERT_EQ(frames[1].size(), 32u);
    ASSERT_EQ(frames[2].size(), 32u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(Le16(frames[1], i), -100 * static_cast<int>(i) - 1) << i;
        EXPECT_EQ(Le16(frames[2], i), -9900 + static_cast<int>(i)) << i;
    }
    for (size_t i = 3; i < 7; ++i)
        ASSERT_EQ(frames[i].size(), 4u);
    // The explicit length is needed because the literal holds zero bytes; without it the string
    // would end after the first byte.
    EXPECT_EQ(frames[3], std::string("\xA5\0\0\0", 4));
    EXPECT_EQ(frames[4], std::string("\x01\0\0\0", 4));
    EXPECT_EQ(frames[5], std::string("\x0F\xF0\0\0", 4));
    EXPECT_EQ(frames[6], std::string("\x04\x03\x02\x01", 4));

    cRawZmqSocket probe(ZMQ_SUB);
    ASSERT_TRUE(probe.Subscribe(""));
    ASSERT_TRUE(probe.Connect(MqTcpEndpoint(mqnames::kMainBoardAddress, 2101)));
    // Same record under a different topic, so the frames must match those of the unit's message
    // byte for byte.
    const auto probeFrames = Receive(probe, [&] { EXPECT_EQ(pub->SendProbeMeterData(0, r, "ProbeMeterData-1"), 1); });
    ASSERT_EQ(probeFrames.size(), 7u);
    EXPECT_EQ(probeFrames[0], "ProbeMeterData-1");
    EXPECT_EQ(probeFrames[1], frames[1]);
    EXPECT_EQ(probeFrames[6], frames[6]);
    // Both sides of the valid range: an index without a socket, and a negative one that must be
    // refused before it selects anything.
    EXPECT_EQ(pub->SendProbeMeterData(1, r, "ProbeMeterData-2"), 0);
    EXPECT_EQ(pub->SendProbeMeterData(-1, r, "ProbeMeterData-0"), 0);

    pub->DestroyMeterDataPubMq();
    EXPECT_EQ(pub->SendMeterData(r, nullptr), 0);
}

TEST_F(PubHandlerSocketsTest, RawLoudnessFramesAreTruePeakThenPowerLittleEndian)
{
    ASSERT_TRUE(pub->Init(mqnames::kMainBoardAddress));
    const uint64_t power = 0x0102030405060708ull;
    // The top bit is set in both bytes, so a sign extension while packing or decoding would change
    // the result.
    const uint16_t peak = 0xBEEF;

    cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Subscribe(""));
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint(mqnames::kProg1LoudnessDataPub)));
    // The arguments are power then peak, but the frames carry peak first (2 bytes), then power (8
    // bytes).
    const auto frames = Receive(sub, [&] { EXPECT_TRUE(pub->SendLoudnessData(power, peak, nullptr)); });
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], "LoudnessDspData");
    EXPECT_EQ(frames[1], std::string("\xEF\xBE", 2));
    EXPECT_EQ(frames[2], std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
    EXPECT_EQ(Le(frames[2]), power);

    cRawZmqSocket probe(ZMQ_SUB);
    ASSERT_TRUE(probe.Subscribe(""));
    ASSERT_TRUE(probe.Connect(MqIpcEndpoint("hwmProbeLuDataPub-1.ipc")));
    // Power 7 and peak 3 differ, so exchanged frames would be noticed: frame 1 must decode to 3
    // and frame 2 to 7.
    const auto probeFrames =
        Receive(probe, [&] { EXPECT_TRUE(pub->SendProbeLoudnessData(0, 7, 3, "IOMXLoudnessDspData_1")); });
    ASSERT_EQ(probeFrames.size(), 3u);
    EXPECT_EQ(probeFrames[0], "IOMXLoudnessDspData_1");
    EXPECT_EQ(Le(probeFrames[1]), 3u);
    EXPECT_EQ(Le(probeFrames[2]), 7u);
    EXPECT_FALSE(pub->SendProbeLoudnessData(1, 7, 3, "IOMXLoudnessDspData_2"));

    // The programme's and the probes' loudness sockets are destroyed by separate calls; both are
    // needed before the two sends below must fail.
    pub->DestroyProg1LoudnessPubMq();
    pub->DestroyProbeIpcPubMqs();
    EXPECT_FALSE(pub->SendLoudnessData(power, peak, nullptr));
    EXPECT_FALSE(pub->SendProbeLoudnessData(0, 7, 3, "IOMXLoudnessDspData_1"));
}

TEST_F(PubHandlerSocketsTest, AWordOnTheStatesSocketIsOneFourByteLittleEndianFrame)
{
    ASSERT_TRUE(pub->Init(mqnames::kMainBoardAddress));
    cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Subscribe(mqnames::kTopicHwmDlbZoomVideoLinesBin));
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint(mqnames::kHwmStatesIpc)));
    const auto frames =
        Receive(sub, [&] { EXPECT_TRUE(pub->PublishUint32(mqnames::kTopicHwmDlbZoomVideoLinesBin, 1080)); });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "HwmDlbZoomVideoLinesBin");
    // 1080 is 4 x 256 + 56, hence 38 04 and two zero bytes.
    EXPECT_EQ(frames[1], std::string("\x38\x04\0\0", 4)) << "1080, low byte first";

    pub->DestroyStatesPubMq();
    EXPECT_FALSE(pub->PublishUint32(mqnames::kTopicHwmDlbZoomVideoLinesBin, 1080));
}

} // namespace
