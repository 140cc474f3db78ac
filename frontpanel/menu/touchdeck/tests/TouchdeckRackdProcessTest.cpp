// The real Touchdeck and the real Rackd (on a simulated main board made by
// simboard) in the network sandbox, with a run root of their own: what the
// meter displays ask of the hardware manager goes through Touchdeck to
// Rackd, on FpMeterPub.ipc (mutes, channel gains, speaker routes) and on
// TCP 127.0.0.1:6002 (the Dolby zoom pair). The meter displays and the
// Dolby meter program are faked; Rackd's log lines, read from the log sink,
// show what it took.
//
// Rackd keeps mutes, gains and routes in its request state until its output
// mixers carry them, so taking them shows only as the absence of a refusal.
// Order proves they were read: Touchdeck also relays the Dolby meter
// program's single speaker assignment on the same socket under the same
// topic, which Rackd refuses with one line (it has no "SpeakerRoutes"):
// more refusals than relays published before a request mean a relay
// published after it was refused, so the request was read before; no
// refusal of the request's own topic means it was taken.

#include "FpFakePublisher.h"
#include "FpPeerRecorder.h"
#include "MqNames.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace mqnames;
using testsupport::Millis;

namespace {

// Rackd's start runs the logic's reset sequence (seconds) under the
// sanitizers on a loaded machine.
constexpr Millis kStartWithRackd{60000};
constexpr Millis kEffectWithRackd{15000};

// The Dolby meter program's speaker assignment of one meter, which
// Touchdeck relays unchanged on FpMeterPub.ipc.
const char kSingleAssignment[] = R"({"MeterNumber":2,"SpeakerAssignmentStr":"R","SpeakerAssignment":2})";

class TouchdeckRackdProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        mRoot = std::make_unique<testsupport::cTestRunRoot>();
        ASSERT_TRUE(mRoot->Ok()) << mRoot->Error();
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mSupervisor.Start()) << mSupervisor.Error();
        ASSERT_TRUE(mAppServer.BindIpc(kAppServer));
        ASSERT_TRUE(mLeft.BindIpc(kBarviewLeftPub));
        ASSERT_TRUE(mCodecview.BindIpc(kCodecviewPub));
        ASSERT_TRUE(mForHwm.Start({"ipc://" + mRoot->Under("/run/shm/mq/") + kFpMeterPub,
                                   "tcp://" + std::string(kDolbyZoomAddress) + ":" + std::to_string(kDolbyZoomPort)}));

        testsupport::cProcess simboard;
        ASSERT_TRUE(simboard.Start({SIMBOARD_PATH, "--board", "main", "create"})) << simboard.StartError();
        const auto made = simboard.WaitExit(kStartWithRackd);
        ASSERT_TRUE(made && made->CleanExit()) << simboard.Describe();

        testsupport::cProcess::Options touchdeck;
        touchdeck.env = {"QT_QPA_PLATFORM=offscreen"};
        ASSERT_TRUE(mTouchdeck.Start({TOUCHDECK_PATH}, touchdeck)) << mTouchdeck.StartError();
        testsupport::cProcess::Options rackd;
        // Every refusal is logged (no rate, LogRate.h): the test counts
        // Rackd's refusals against the relays it sent.
        rackd.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD", "UNIT_LOG_INTERVAL_MS=0"};
        ASSERT_TRUE(mRackd.Start({RACKD_PATH}, rackd)) << mRackd.StartError();
        ASSERT_TRUE(mTouchdeck.WaitForOutput("DovEvuZira: Starting event loop.", kStartWithRackd,
                                             testsupport::cProcess::Stream::Stdout))
            << mTouchdeck.Describe();
    }

    void TearDown() override
    {
        for (testsupport::cProcess* p : {&mTouchdeck, &mRackd})
            if (p->Pid() > 0 && p->Running())
                (void)p->Stop(Millis(5000));
    }

    // Rackd's own log lines that contain the text.
    size_t RackdLogged(const std::string& text) const
    {
        return mSink.Count([&](const testsupport::SinkRecord& r) {
            return r.name == "Rackd" && r.message.find(text) != std::string::npos;
        });
    }

    // Sends (again, against slow joiners) until the condition holds.
    bool Until(const std::function<void()>& send, const std::function<bool()>& done, Millis timeout = kEffectWithRackd)
    {
        return testsupport::ResendUntil(send, done, timeout, Millis(300));
    }

    // Touchdeck forwarded a message of the topic whose body contains the text.
    bool Forwarded(const std::string& topic, const std::string& text, size_t from)
    {
        return mForHwm
            .WaitFor([&](const fptest::FpRecordedMessage& m) {
                return m.topic == topic && m.body.find(text) != std::string::npos;
            }, Millis(0), from)
            .has_value();
    }

    static bool IsRelay(const fptest::FpRecordedMessage& m)
    {
        return m.topic == kTopicFpSpeakerAssign && m.body == kSingleAssignment;
    }

    size_t Relays() const
    {
        size_t n = 0;
        for (const fptest::FpRecordedMessage& m : mForHwm.Messages())
            n += IsRelay(m);
        return n;
    }

    // Relays Touchdeck published before its first message of the topic
    // whose body contains the text (all of them when there is none).
    size_t RelaysBefore(const std::string& topic, const std::string& text) const
    {
        size_t n = 0;
        for (const fptest::FpRecordedMessage& m : mForHwm.Messages()) {
            if (m.topic == topic && m.body.find(text) != std::string::npos)
                break;
            n += IsRelay(m);
        }
        return n;
    }

    std::string Describe() { return mTouchdeck.Describe() + "\n" + mRackd.Describe(); }

public:
    // The fakes the request table names.
    fptest::cFpFakePublisher mAppServer, mLeft, mCodecview;

protected:
    std::unique_ptr<testsupport::cTestRunRoot> mRoot;
    testsupport::cFakeLogSink mSink;
    testsupport::cFakeHbMon mSupervisor;
    fptest::cFpPeerRecorder mForHwm;
    testsupport::cProcess mTouchdeck;
    testsupport::cProcess mRackd;
};

TEST_F(TouchdeckRackdProcess, ZoomPairReachesRackdOverTcp6002)
{
    ASSERT_TRUE(Until([&] { mLeft.Publish("DolbyZoomPair", R"({"Pair":3})"); },
                      [&] { return RackdLogged("Dolby Zoom pair 3") > 0; }, kStartWithRackd))
        << Describe();
    EXPECT_EQ(RackdLogged("DolbyZoomPair refused"), 0u);
}

TEST_F(TouchdeckRackdProcess, MutesGainsAndSpeakerRoutesAreReadByRackdWithoutARefusal)
{
    // The recorder hears Touchdeck's FpMeterPub.ipc before the first relay
    // (so it counts every relay), Rackd once a relay comes back refused.
    ASSERT_TRUE(Until([&] { mLeft.Publish("FpReqMuteSettings", R"({"MuteSettings":[0],"StartIndex":0,"EndIndex":1})"); },
                      [&] { return Forwarded("FpReqMuteSettings", "MuteSettings", 0); }, kStartWithRackd))
        << Describe();
    ASSERT_TRUE(Until([&] { mCodecview.Publish("FpSpeakerAssign", kSingleAssignment); },
                      [&] { return RackdLogged("FpSpeakerAssign refused") > 0; }, kStartWithRackd))
        << Describe();

    const struct {
        fptest::cFpFakePublisher TouchdeckRackdProcess::*fake;
        const char* topic;
        const char* body;
        const char* forwardedTopic;
        const char* forwarded; // part of the body Touchdeck sends on
    } requests[] = {
        {&TouchdeckRackdProcess::mLeft, "FpReqMuteSettings",
         R"({"MuteSettings":[1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0],"StartIndex":0,"EndIndex":8})",
         "FpReqMuteSettings", R"("MuteSettings":[1,0,1,0,0,0,0,0,)"},
        {&TouchdeckRackdProcess::mLeft, "FpChannelGainDb",
         R"({"ChannelGain":[-6,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"StartIndex":0,"EndIndex":8,"DoPublish":true})",
         "FpChannelGainDb", R"("ChannelGain":[-6,3,0,)"},
        {&TouchdeckRackdProcess::mCodecview, "FpSpeakerRoute",
         R"({"SpeakerRoutes":[1,2,3,4,0,0,0,0,0,0,0,0,0,0,0,0],"IsDolbySpkrAssgn":true,"DoPublish":true})",
         "FpSpeakerAssign", R"("SpeakerRoutes":[1,2,3,4,)"},
    };
    for (const auto& r : requests) {
        fptest::cFpFakePublisher& fake = this->*r.fake;
        const size_t from = mForHwm.Size();
        ASSERT_TRUE(Until([&] { fake.Publish(r.topic, r.body); },
                          [&] { return Forwarded(r.forwardedTopic, r.forwarded, from); }))
            << r.topic << "\n" << Describe();
    }

    // More refusals than relays published before the last request: a relay
    // published after it was refused, so Rackd read every request.
    const size_t before = RelaysBefore(kTopicFpSpeakerAssign, R"("SpeakerRoutes":[1,2,3,4,)");
    ASSERT_TRUE(Until([&] { mCodecview.Publish("FpSpeakerAssign", kSingleAssignment); },
                      [&] { return RackdLogged("FpSpeakerAssign refused") > before; }))
        << Describe();
    // A refused route request would be one refusal more than the relays.
    EXPECT_TRUE(
        testsupport::WaitUntil([&] { return Relays() >= RackdLogged("FpSpeakerAssign refused"); }, kEffectWithRackd))
        << "a speaker-route request was refused";
    EXPECT_EQ(RackdLogged("FpReqMuteSettings refused"), 0u);
    EXPECT_EQ(RackdLogged("FpChannelGainDb refused"), 0u);
    EXPECT_TRUE(mRackd.Running()) << Describe();
}

} // namespace
