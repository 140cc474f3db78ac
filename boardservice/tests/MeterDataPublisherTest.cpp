// The meter-data messages from the simulated logic's meters, received on
// real sockets and decoded from their little-endian frames: levels in
// hundredths of a dB by 20 x log10(word / 32767) through the display-to-logic
// meter map, meters without a source silent, a pair with a quiet channel not
// reported in negative correlation, the clock-locked word, the preset count,
// and the probe's message only while enabled and without the analysis card.

#include "DispatcherFixture.h"
#include "FpgaMatrix.h"
#include "FpgaMeters.h"
#include "FpgaPhaseReader.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/FreePort.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include <zmq.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace rackd;
using testsupport::cRawZmqSocket;
using testsupport::Millis;

constexpr Millis kTimeout(5000);
constexpr int16_t kNoSignal = -9900;

struct Decoded
{
    std::string topic;
    int16_t peak[16];
    int16_t average[16];
    uint32_t words[4]; // PhaseIndicator, ClockSrcLockStatus, MetersValidSrcBits, PresetCount
};

Decoded Decode(const std::vector<std::string>& f)
{
    Decoded d{};
    EXPECT_EQ(f.size(), 7u);
    if (f.size() != 7 || f[1].size() != 32 || f[2].size() != 32)
        return d;
    d.topic = f[0];
    auto u8 = [](const std::string& s, size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
    for (size_t i = 0; i < 16; ++i) {
        d.peak[i] = static_cast<int16_t>(u8(f[1], 2 * i) | (u8(f[1], 2 * i + 1) << 8));
        d.average[i] = static_cast<int16_t>(u8(f[2], 2 * i) | (u8(f[2], 2 * i + 1) << 8));
    }
    for (size_t w = 0; w < 4; ++w) {
        EXPECT_EQ(f[3 + w].size(), 4u);
        d.words[w] = u8(f[3 + w], 0) | u8(f[3 + w], 1) << 8 | u8(f[3 + w], 2) << 16 | u8(f[3 + w], 3) << 24;
    }
    return d;
}

// The level of a 16-bit meter word in hundredths of a dB (full scale 32767).
double Hundredths(uint32_t word) { return 2000.0 * std::log10(word / 32767.0); }

class MeterDataPublisherTest : public cDispatcherFixture
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        mbSandbox = true;
        cDispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(cPubHandler::GetInstance()->Init(mqnames::kMainBoardAddress));
        std::fill(std::begin(DispMtrs2FpgaMtrs()), std::end(DispMtrs2FpgaMtrs()), -1);
    }
    void TearDown() override
    {
        // The publisher's ports are released before the process-wide reset:
        // the reset also ends the messaging core's drop watch (made after the
        // publisher, by its first socket, so it would go first), and a socket
        // whose monitor goes while it closes keeps its port.
        cPubHandler::DeleteInstance();
        if (mbSandbox) {
            EXPECT_TRUE(testsupport::WaitTcpReleased({MqTcpEndpoint(mqnames::kMainBoardAddress, 2000),
                                                      MqTcpEndpoint(mqnames::kMainBoardAddress, 2101)}));
        }
        cDispatcherFixture::TearDown();
    }

    // Steps read and publish until the subscriber has a message.
    Decoded Receive(cRawZmqSocket& sub)
    {
        std::vector<std::string> frames;
        cMeterDataPublisher* p = cMeterDataPublisher::Existing();
        EXPECT_TRUE(testsupport::ResendUntil(
            [&] {
                p->ReadMeters();
                p->PublishMeterData();
            },
            [&] { return !(frames = sub.Recv(Millis(20))).empty(); }, kTimeout, Millis(20)));
        return Decode(frames);
    }

    // Display meter `slot` of programme `program` measured by logic meter
    // `logic`, with a source.
    static void Route(int program, int slot, int logic)
    {
        DispMtrs2FpgaMtrs()[16 * program + slot] = logic;
        cFpgaMeters::GetInstance()->muSlotEnabled[program][slot] = 1;
    }

    bool mbSandbox = false;
};

TEST_F(MeterDataPublisherTest, BeforeTheClockLocksEveryMeterIsSilentWithThePresetCount)
{
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(7, "")), 0);
    Input({"meters", "32767", "32767"});
    Route(0, 0, 0);
    cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Subscribe(""));
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint(mqnames::kHwmMeterDataPub)));
    const Decoded d = Receive(sub);
    EXPECT_EQ(d.topic, "MeterData");
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(d.peak[i], kNoSignal) << i;
        EXPECT_EQ(d.average[i], kNoSignal) << i;
    }
    EXPECT_EQ(d.words[0], 0u);
    EXPECT_EQ(d.words[1], 0u) << "not built from live meters";
    EXPECT_EQ(d.words[2], 0u);
    EXPECT_EQ(d.words[3], 7u);
}

TEST_F(MeterDataPublisherTest, LockedMetersCarryTheLogicLevelsSourcesAndPhasePairs)
{
    // Display meters 0-5 on logic meters 10-15; meter 3 near -60 dB; meter
    // 5 peaks at -20 dB over a -50.3 dB average.
    const uint32_t peaks[6] = {32767, 16384, 8192, 33, 3277, 3277};
    const uint32_t averages[6] = {30000, 12000, 4096, 33, 2000, 100};
    for (int i = 0; i < 6; ++i) {
        Input({"meter", std::to_string(10 + i), std::to_string(peaks[i]), std::to_string(averages[i])});
        Route(0, i, 10 + i);
    }
    cFpgaMeters::GetInstance()->mbValid = true; // the player's clock-locked flag
    cFpgaPhaseReader::GetInstance()->muPhaseMask[0] = 0xFF;
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(21, "")), 0);

    cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Subscribe("MeterData"));
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint(mqnames::kHwmMeterDataPub)));
    const Decoded d = Receive(sub);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(d.peak[i], Hundredths(peaks[i]), 1.0) << i;
        EXPECT_NEAR(d.average[i], Hundredths(averages[i]), 1.0) << i;
    }
    for (int i = 6; i < 16; ++i) {
        EXPECT_EQ(d.peak[i], kNoSignal) << i;
        EXPECT_EQ(d.average[i], kNoSignal) << i;
    }
    // Pair (0,1) is loud; (2,3) and (4,5) each have a channel averaging
    // below -50 dB (the peak does not count); pairs without sources are
    // cleared.
    EXPECT_EQ(d.words[0], 0x1u);
    EXPECT_EQ(d.words[1], 1u);
    EXPECT_EQ(d.words[2], 0x3Fu);
    EXPECT_EQ(d.words[3], 21u);
}

TEST_F(MeterDataPublisherTest, TheProbesMessageNeedsProbeDataAndNoAnalysisCard)
{
    Route(1, 0, 20);
    Input({"meter", "20", "16384", "16384"});
    cFpgaMeters::GetInstance()->mbValid = true;
    cRawZmqSocket unit(ZMQ_SUB);
    cRawZmqSocket probe(ZMQ_SUB);
    ASSERT_TRUE(unit.Subscribe("") && probe.Subscribe(""));
    ASSERT_TRUE(unit.Connect(MqIpcEndpoint(mqnames::kHwmMeterDataPub)));
    ASSERT_TRUE(probe.Connect(MqTcpEndpoint(mqnames::kMainBoardAddress, 2101)));

    // The default board carries the analysis card: the unit's message only.
    ASSERT_EQ(Dispatch("MXProbeInputDataCmd", R"({"Enable":true})"), 0);
    (void)Receive(unit);
    for (int step = 0; step < 20; ++step) {
        cMeterDataPublisher::Existing()->PublishMeterData();
        EXPECT_TRUE(probe.Recv(Millis(10)).empty());
    }
}

class MeterDataWithoutAnalysisCardTest : public MeterDataPublisherTest
{
protected:
    void SetUp() override
    {
        MeterDataPublisherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The publisher's ports first, as in TearDown; the new board then
        // starts every object afresh.
        cPubHandler::DeleteInstance();
        ASSERT_TRUE(testsupport::WaitTcpReleased({MqTcpEndpoint(mqnames::kMainBoardAddress, 2000),
                                                  MqTcpEndpoint(mqnames::kMainBoardAddress, 2101)}));
        UseBoard(Board("", 2)); // the analogue card
        ASSERT_TRUE(cPubHandler::GetInstance()->Init(mqnames::kMainBoardAddress));
        ASSERT_NE(MakeDispatcher(), nullptr);
    }
};

TEST_F(MeterDataWithoutAnalysisCardTest, TheProbesMeterDataFollowsWhileEnabled)
{
    Route(1, 0, 20);
    Input({"meter", "20", "16384", "8192"});
    cFpgaMeters::GetInstance()->mbValid = true;
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", Preset(33, "")), 0);
    cRawZmqSocket probe(ZMQ_SUB);
    ASSERT_TRUE(probe.Subscribe(""));
    ASSERT_TRUE(probe.Connect(MqTcpEndpoint(mqnames::kMainBoardAddress, 2101)));

    ASSERT_EQ(Dispatch("MXProbeInputDataCmd", R"({"Enable":"true"})"), 0);
    const Decoded d = Receive(probe);
    EXPECT_EQ(d.topic, "ProbeMeterData-1");
    EXPECT_NEAR(d.peak[0], Hundredths(16384), 1.0);
    EXPECT_NEAR(d.average[0], Hundredths(8192), 1.0);
    EXPECT_EQ(d.words[2], 1u);
    EXPECT_EQ(d.words[3], 33u) << "the input matrix's count";

    ASSERT_EQ(Dispatch("MXProbeInputDataCmd", R"({"Enable":false})"), 0);
    while (!probe.Recv(Millis(50)).empty()) {
    } // what was already sent
    for (int step = 0; step < 20; ++step) {
        cMeterDataPublisher::Existing()->PublishMeterData();
        EXPECT_TRUE(probe.Recv(Millis(10)).empty());
    }
}

} // namespace
