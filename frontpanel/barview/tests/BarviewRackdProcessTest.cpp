// Both meter displays on the real Rackd, which runs on the simulated main
// board in the network sandbox with its other peers faked: what the
// operator does on the board's controls (worked with simboard) reaches the
// displays through Rackd's states. Each display's screen is read through
// its page probe: the test-only input hook turns to the menu page and back,
// and the probe's grab of the meter page is judged by pixel probes.

#include "BarviewTestSupport.h"
#include "FpPeerRecorder.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "harness/RackdPeers.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace mqnames;
using barviewtest::GrabOf;
using barviewtest::PageOf;
using testsupport::Millis;

namespace {

constexpr Millis kStart{60000}; // Rackd runs the logic's reset sequence first
constexpr Millis kEffect{30000};
// The volume slider's background (its colour in the page) and place.
const QColor kSliderColour(255, 204, 204);
const QRect kSliderArea(15, 3, 134, 25);

struct Display
{
    Display(const char* arg, const char* probeName) : argument(arg), probeEndpoint(probeName) {}

    const char* argument;
    const char* probeEndpoint;
    std::string probeFolder;
    testsupport::cProcess process;
    fptest::cFpPeerRecorder probe;
};

class BarviewOnRackd : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        UNIT_REQUIRE_SANDBOX();
        cRunRootTest::SetUp();
        // The healthy main board; simboard names the file it made.
        const std::string made = testsupport::OutputOf({SIMBOARD_PROGRAM, "create"});
        ASSERT_NE(made.find("/run/shm/sim/main.board"), std::string::npos) << made;
        ASSERT_TRUE(mSink.Start()) << mSink.Error();
        ASSERT_TRUE(mPeers.Start()) << mPeers.Error();
        testsupport::cProcess::Options env;
        env.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD"};
        ASSERT_TRUE(mRackd.Start({RACKD_PROGRAM}, env)) << mRackd.StartError();
        ASSERT_TRUE(mPeers.WaitHeard(mSink, kStart)) << mPeers.Error() << "\n" << mRackd.Describe();
        for (Display* d : {&mLeft, &mRight}) {
            d->probeFolder = mRunRoot.Path() + "/probe-" + d->argument;
            ASSERT_EQ(::mkdir(d->probeFolder.c_str(), 0755), 0);
            ASSERT_TRUE(d->probe.StartIpc({d->probeEndpoint}));
            testsupport::cProcess::Options options;
            options.env = {"QT_QPA_PLATFORM=offscreen", "UNIT_PAGE_PROBE=" + d->probeFolder, "UNIT_FP_INPUT=1"};
            options.stdinPipe = true;
            ASSERT_TRUE(d->process.Start({BARVIEW_PATH, d->argument}, options)) << d->process.StartError();
            ASSERT_TRUE(d->process.WaitForOutput("DovEvuZira: Starting event loop.", kStart,
                                                 testsupport::cProcess::Stream::Stdout))
                << d->process.Describe();
        }
    }

    void TearDown() override
    {
        for (Display* d : {&mLeft, &mRight}) {
            if (d->process.Pid() > 0 && d->process.Running())
                d->process.Stop(Millis(5000));
        }
        if (mRackd.Pid() > 0 && mRackd.Running())
            mRackd.Stop(Millis(5000));
    }

    void Simboard(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{SIMBOARD_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(testsupport::OutputOf(argv), "");
    }

    // The display's meter page as it is now: the input hook turns to the
    // menu page and back, and the probe saves a grab of each page shown.
    QImage MeterPage(Display& d)
    {
        const size_t from = d.probe.Size();
        if (!d.process.WriteStdin("page 0\npage 1\n"))
            return {};
        const auto shown = d.probe.WaitFor(
            [](const fptest::FpRecordedMessage& m) { return m.topic == kTopicPageShown && PageOf(m.body) == 1; },
            Millis(10000), from);
        if (!shown)
            return {};
        return QImage(QString::fromStdString(GrabOf(shown->body)));
    }

    testsupport::cFakeLogSink mSink;
    harness::cRackdPeers mPeers;
    testsupport::cProcess mRackd;
    Display mLeft{"LeftMeterDisplay", kBarviewLeftProbe};
    Display mRight{"RightMeterDisplay", kBarviewRightProbe};
};

TEST_F(BarviewOnRackd, TheVolumeKnobShowsOnTheRightDisplayOnly)
{
    // Each turn publishes "HwmVolume"; the right display shows the slider for
    // five seconds. Turn (to and fro) until a grab shows it: the display may
    // still be joining Rackd's states.
    int level = 500;
    QImage right;
    ASSERT_TRUE(testsupport::ResendUntil(
        [&] {
            Simboard({"knob", "volume", std::to_string(level)});
            level = level == 500 ? 700 : 500;
        },
        [&] {
            right = MeterPage(mRight);
            return !right.isNull() && fptest::CountColour(right, kSliderArea, kSliderColour) > 0;
        },
        kEffect, Millis(1000)))
        << mRight.process.Describe() << mRackd.Describe();
    fptest::SaveScreenshot(right, QStringLiteral("barview-on-rackd-right-volume"));
    // The left display ignores volume: its source label is there instead.
    Simboard({"knob", "volume", std::to_string(level)});
    const QImage left = MeterPage(mLeft);
    ASSERT_FALSE(left.isNull()) << mLeft.process.Describe();
    fptest::SaveScreenshot(left, QStringLiteral("barview-on-rackd-left-volume"));
    EXPECT_EQ(fptest::CountColour(left, kSliderArea, kSliderColour), 0);
}

} // namespace
