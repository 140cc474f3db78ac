// The real Metaview, offscreen, in the network sandbox with a run root of its
// own, among fakes of the programs around it: the Dolby decoder (metadata on
// its local endpoint, frames of the test encoder; presentation data on TCP
// 2004), the hardware manager (the Dolby zoom's video lines), a peer front
// panel, the application server and the heartbeat monitor; a recorder of
// what Metaview publishes on "MetaviewPub.ipc" for the other front panels.
// Metaview's screen probe reports each event with a grab and the texts shown;
// its test input switches pages and taps.

#include "DolbyMetadataEncoder.h"
#include "DolbyPresentationEncoder.h"

#include "FpFakePublisher.h"
#include "FpPeerRecorder.h"
#include "FpProbeReader.h"
#include "MqDolbyDecoderStatus.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FreePort.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include "metaview/RenderArea.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace dolbyproducers;
using testsupport::Millis;

namespace {

const QColor kObject(255, 0, 0);
const std::string kPresentationEndpoint = "tcp://" + std::string(mqnames::kLocalHostAddress) + ":" +
                                          std::to_string(mqnames::kDolbyPersonalizationPort);

using ProbeLine = fptest::FpProbeLine;
using fptest::FpProbeTexts;

std::vector<ProbeLine> ProbeLines(const std::string& out)
{
    return fptest::ParseFpProbeLines(out);
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    for (const std::string& t : texts)
        if (t == text)
            return true;
    return false;
}

// The point beside the number inside an object's circle, for an object at
// room position (x, y, z) (radius 16 z; centre (236 + 207.5 z x, 133 + 117 z y)
// in the picture), where the screen shows it: a render area of the screen's
// size lays the picture out here as in the program (the same fonts and dpi).
QPoint BesideLabel(float x, float y, float z)
{
    metaview::RenderArea area;
    area.resize(320, 240);
    fptest::Grab(&area);
    const QPointF at = area.PictureToArea().map(QPointF(236 + 207.5 * z * x - 9.6 * z, 133 + 117.0 * z * y));
    return QPoint(int(std::lround(at.x())), int(std::lround(at.y())));
}

class MetaviewProcessTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        UNIT_REQUIRE_SANDBOX();
        mProbeDir = mRunRoot.Path() + "/probe";
        ASSERT_EQ(::mkdir(mProbeDir.c_str(), 0700), 0);
        ASSERT_TRUE(mDecoder.BindIpc(mqnames::kDlbMetadataPub));
        ASSERT_TRUE(mPresentations->BindTcp(mqnames::kLocalHostAddress, mqnames::kDolbyPersonalizationPort));
        ASSERT_TRUE(mHardware.BindIpc(mqnames::kHwmStatesIpc));
        ASSERT_TRUE(mCodecview.BindIpc(mqnames::kCodecviewPub));
        ASSERT_TRUE(mLeftMeters.BindIpc(mqnames::kBarviewLeftPub));
        ASSERT_TRUE(mAppServer.BindIpc(mqnames::kAppServer));
        ASSERT_TRUE(mHbMon.Start()) << mHbMon.Error();
        ASSERT_TRUE(mPeers.StartIpc({mqnames::kMetaviewPub}));

        testsupport::cProcess::Options options;
        options.env = {"UNIT_FP_PROBE=" + mProbeDir, "UNIT_FP_INPUT=1", "QT_QPA_PLATFORM=offscreen"};
        options.env.insert(options.env.end(), mExtraEnv.begin(), mExtraEnv.end());
        options.stdinPipe = true;
        ASSERT_TRUE(mMetaview.Start({METAVIEW_EXE}, options)) << mMetaview.StartError();
        ASSERT_TRUE(WaitProbe([](const ProbeLine& p) { return p.event == "start"; }, Millis(20000)))
            << mMetaview.Describe();
        // Both ways through (the fake decoder to Metaview, Metaview to the
        // recorder) before a test starts: PCM metadata until a decoder status
        // comes back.
        ASSERT_TRUE(testsupport::ResendUntil([&] { PublishMetadata(EncodeHeaderOnly(0)); },
                                             [&] { return mPeers.Count(mqnames::kTopicDolbyDecoderStatus) > 0; },
                                             Millis(20000), Millis(300)))
            << mMetaview.Describe();
        Drain();
    }

    void TearDown() override
    {
        if (mMetaview.Pid() > 0 && mMetaview.Running()) {
            const auto status = mMetaview.Stop(Millis(10000));
            EXPECT_TRUE(status && status->CleanExit()) << mMetaview.Describe();
        }
        // ZeroMQ lets the fixed port go in its I/O thread, after the close:
        // the next test binds it again.
        mPresentations.reset();
        EXPECT_TRUE(testsupport::WaitTcpReleased({kPresentationEndpoint}));
    }

    // The first probe line after `after` that matches.
    std::optional<ProbeLine> WaitProbe(const std::function<bool(const ProbeLine&)>& match, Millis timeout,
                                       unsigned after = 0)
    {
        std::optional<ProbeLine> found;
        testsupport::WaitUntil(
            [&] {
                for (const ProbeLine& p : ProbeLines(mMetaview.Stdout()))
                    if (p.seq > after && match(p)) {
                        found = p;
                        return true;
                    }
                return false;
            },
            timeout, Millis(10));
        return found;
    }

    unsigned LastSeq()
    {
        const std::vector<ProbeLine> lines = ProbeLines(mMetaview.Stdout());
        return lines.empty() ? 0 : lines.back().seq;
    }

    // Waits until the probe has been quiet for a while (resends that were on
    // their way when their first effect showed have been handled).
    void Drain()
    {
        for (unsigned seen = ~0u; seen != LastSeq();) {
            seen = LastSeq();
            testsupport::WaitUntil([&] { return LastSeq() != seen; }, Millis(400));
        }
    }

    // Resends until Metaview's probe reports the event after the last line
    // seen so far (ZeroMQ's slow joiners), then lets the resends settle.
    std::optional<ProbeLine> SendUntilProbe(const std::function<void()>& send, const std::string& event,
                                            Millis timeout = Millis(15000))
    {
        const unsigned after = LastSeq();
        std::optional<ProbeLine> found;
        testsupport::ResendUntil(
            send,
            [&] {
                found = WaitProbe([&](const ProbeLine& p) { return p.event == event; }, Millis(0), after);
                return found.has_value();
            },
            timeout, Millis(300));
        Drain();
        return found;
    }

    // Sends once and waits for the event.
    std::optional<ProbeLine> SendOnce(const std::function<void()>& send, const std::string& event,
                                      Millis timeout = Millis(10000))
    {
        const unsigned after = LastSeq();
        send();
        return WaitProbe([&](const ProbeLine& p) { return p.event == event; }, timeout, after);
    }

    // A peer's "Switch" that tells Metaview to step aside, resent until it
    // minimises.
    std::optional<ProbeLine> StepAsideOnASwitch()
    {
        return SendUntilProbe(
            [&] {
                mLeftMeters.Publish(mqnames::kTopicSwitch,
                                    R"({"AppName":"Metaview","Show":false,"SourceAppName":"Barview"})");
            },
            "minimise");
    }

    void Input(const std::string& command) { ASSERT_TRUE(mMetaview.WriteStdin(command + "\n")); }

    void PublishMetadata(const std::string& frame) { mDecoder.Publish({mqnames::kTopicDolbyMetadataEvent, frame}); }

    // The decoder status records Metaview published, decoded as the peers do.
    std::vector<DecoderStatus_t> Statuses() const
    {
        std::vector<DecoderStatus_t> statuses;
        for (const fptest::FpRecordedMessage& m : mPeers.Messages()) {
            if (m.topic != mqnames::kTopicDolbyDecoderStatus)
                continue;
            DecoderStatus_t s{};
            EXPECT_EQ(m.frames.size(), 2u);
            EXPECT_TRUE(m.formOk) << m.formWhy;
            EXPECT_TRUE(DecodeDecoderStatus(m.body.data(), m.body.size(), &s)) << m.body.size();
            statuses.push_back(s);
        }
        return statuses;
    }

    std::vector<std::string> mExtraEnv; // added to Metaview's environment (set before SetUp)
    std::string mProbeDir;
    fptest::cFpFakePublisher mDecoder;
    std::unique_ptr<fptest::cFpFakePublisher> mPresentations = std::make_unique<fptest::cFpFakePublisher>();
    fptest::cFpFakePublisher mHardware;
    fptest::cFpFakePublisher mCodecview;
    fptest::cFpFakePublisher mLeftMeters;
    fptest::cFpFakePublisher mAppServer;
    testsupport::cFakeHbMon mHbMon;
    fptest::cFpPeerRecorder mPeers;
    testsupport::cProcess mMetaview;
};

// Metaview's resident memory is measured: a small sanitizer quarantine.
class MetaviewPeerMemoryTest : public MetaviewProcessTest
{
protected:
    MetaviewPeerMemoryTest() { mExtraEnv = {testsupport::MeasuredAsanOptions()}; }
};

TEST_F(MetaviewProcessTest, LivePageShowsTheProgrammesValuesAndThePeersGetTheStatus)
{
    DigitalFields ddPlus;
    ddPlus.dataRate = 640;
    ddPlus.programs = 2;
    ddPlus.fscod = 1;
    ddPlus.acmod = 2;
    ddPlus.dialnorm = 24;
    const size_t primed = Statuses().size();
    const auto shown = SendOnce([&] { PublishMetadata(EncodeDigital(16, ddPlus)); }, "metadata");
    ASSERT_TRUE(shown) << mMetaview.Describe();
    EXPECT_EQ(shown->page, 2);
    const std::vector<std::string> texts = FpProbeTexts(*shown);
    EXPECT_TRUE(Contains(texts, "Dolby Digital Plus")) << "title";
    EXPECT_TRUE(Contains(texts, "Data rate (kbps) \\n 640"));
    EXPECT_TRUE(Contains(texts, "No. of program/s \\n 2"));
    EXPECT_TRUE(Contains(texts, "Sample Rate (kHz) \\n44.1"));
    EXPECT_TRUE(Contains(texts, "Coding Mode\\n2/0 (stereo) [L, R]"));
    EXPECT_TRUE(Contains(texts, "Dialnorm (dB)\\n-24"));
    fptest::SaveScreenshot(QImage(QString::fromStdString(shown->grab)), QStringLiteral("metaview-process-live-ddplus"));

    // What the other front panels read from "MetaviewPub.ipc".
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Statuses().size() > primed; }, Millis(5000)));
    const auto source = mPeers.WaitFor(mqnames::kTopicParamSourceName, Millis(5000));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->body, R"({"SourceAppName":"Dolby Digital Plus"})");
    EXPECT_TRUE(source->formOk) << source->formWhy;
    const DecoderStatus_t first = Statuses().at(primed);
    EXPECT_STREQ(first.DecoderState, "Decoding");
    EXPECT_STREQ(first.Codec, "DPlus");
    EXPECT_EQ(first.CodecMode, 4);
    EXPECT_EQ(first.NumPrograms, 2);
    EXPECT_EQ(first.IsDdPlus, 1);
    EXPECT_EQ(first.Changed, 1);

    // Dolby E, program 2 of 3, with the Dolby zoom's video lines.
    DolbyEFields dolbyE;
    dolbyE.programConfig = 12; // "4+2"
    dolbyE.programs = 3;
    dolbyE.currentProgram = 2;
    dolbyE.records[1].dataRate = 448;
    dolbyE.records[1].mixLevel = 82;
    const size_t before = Statuses().size();
    const auto dolbyEShown = SendOnce([&] { PublishMetadata(EncodeDolbyE(dolbyE)); }, "metadata");
    ASSERT_TRUE(dolbyEShown);
    const auto lines = SendUntilProbe(
        [&] { mHardware.Publish({mqnames::kTopicHwmDlbZoomVideoLinesBin, std::string("\x38\x04\0\0", 4)}); },
        "videolines");
    ASSERT_TRUE(lines);
    const std::vector<std::string> eTexts = FpProbeTexts(*lines);
    EXPECT_TRUE(Contains(eTexts, "Dolby E"));
    EXPECT_TRUE(Contains(eTexts, "Program configuration \\n4+2"));
    EXPECT_TRUE(Contains(eTexts, "Data Rate \\n448 (kbps)"));
    EXPECT_TRUE(Contains(eTexts, "Mixing Level \\n82 dBSPL"));
    EXPECT_TRUE(Contains(eTexts, "Video Lines\\n1080"));
    fptest::SaveScreenshot(QImage(QString::fromStdString(lines->grab)), QStringLiteral("metaview-process-live-dolbye"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Statuses().size() > before; }, Millis(5000)));
    const DecoderStatus_t e = Statuses().back();
    EXPECT_STREQ(e.Codec, "E");
    EXPECT_EQ(e.CodecMode, 1);
    EXPECT_EQ(e.IsDdPlus, 0);
    EXPECT_EQ(e.NumPrograms, 3);
    EXPECT_EQ(e.CurrentProgram, 2);
    EXPECT_EQ(e.ProgramConfig, 12);
    EXPECT_EQ(e.Changed, 1);

    // A message of another protocol version, then a PCM one: only the PCM
    // message gives a status (without a stream name).
    const size_t sources = mPeers.Count(mqnames::kTopicParamSourceName);
    const size_t statuses = Statuses().size();
    PublishMetadata(EncodeDolbyE(dolbyE, 4));
    ASSERT_TRUE(SendOnce([&] { PublishMetadata(EncodeHeaderOnly(0)); }, "metadata"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Statuses().size() == statuses + 1; }, Millis(5000)));
    EXPECT_EQ(Statuses().back().CodecMode, 0);
    EXPECT_NE(mMetaview.Stdout().find("ZEV_ERROR : Dolby MetaData - Protocol version mismatched 4, 3"),
              std::string::npos);
    EXPECT_EQ(mPeers.Count(mqnames::kTopicParamSourceName), sources);

    // Metaview's heartbeat.
    EXPECT_TRUE(mHbMon.WaitForBeat("Metaview", Millis(10000)));
}

// A decoder that pads its record to a fixed size, on a Dolby E stream that
// claims twelve programmes: the page shows the message, with the eight
// programmes the message holds records for, and the peers get its status.
TEST_F(MetaviewProcessTest, APaddedDolbyEFrameOfTwelveProgrammesShowsTheFirstEight)
{
    DolbyEFields dolbyE;
    dolbyE.programConfig = 10; // "8x1"
    dolbyE.programs = 12;
    dolbyE.currentProgram = 5;
    dolbyE.records[4].dataRate = 192;
    std::string frame = EncodeDolbyE(dolbyE);
    frame.resize(4096, '\0');
    const size_t before = Statuses().size();
    const auto shown = SendOnce([&] { PublishMetadata(frame); }, "metadata");
    ASSERT_TRUE(shown) << mMetaview.Describe();
    const std::vector<std::string> texts = FpProbeTexts(*shown);
    EXPECT_TRUE(Contains(texts, "Program configuration \\n8x1"));
    EXPECT_TRUE(Contains(texts, "No. of program/s \\n 8"));
    EXPECT_TRUE(Contains(texts, "Data Rate \\n192 (kbps)"));
    fptest::SaveScreenshot(QImage(QString::fromStdString(shown->grab)),
                           QStringLiteral("metaview-process-live-dolbye-padded-twelve-programmes"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Statuses().size() > before; }, Millis(5000)));
    const DecoderStatus_t e = Statuses().back();
    EXPECT_STREQ(e.Codec, "E");
    EXPECT_EQ(e.NumPrograms, 8);
    EXPECT_EQ(e.CurrentProgram, 5);
    EXPECT_EQ(mMetaview.Stdout().find("dropped"), std::string::npos) << mMetaview.Stdout();
}

TEST_F(MetaviewProcessTest, VisualiserPlacesObjectsAtTheCoordinatesSent)
{
    Input("page 1");
    const auto page = WaitProbe([](const ProbeLine& p) { return p.event == "page" && p.page == 1; }, Millis(10000));
    ASSERT_TRUE(page) << mMetaview.Describe();
    ASSERT_TRUE(SendUntilProbe(
        [&] { mCodecview.Publish(mqnames::kTopicFpSetDolbyVisualView, R"({"VisualiserView":"Front View"})"); },
        "view"));

    // One object moving from the back left to the front right; a fixed
    // second one. Front view: room position (x, 1 - 2 z, 0.75 - 0.25 y).
    const struct
    {
        float x, y, z;
    } steps[] = {{-0.6f, 0.6f, 0.3f}, {-0.2f, 0.2f, 0.4f}, {0.2f, -0.2f, 0.5f}, {0.4f, -0.4f, 0.6f}};
    QPoint previous;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EncodedPresentations data;
        data.presentations.resize(1);
        data.presentations[0].name = "Sport";
        data.presentations[0].speakers = {1, 2, 3};
        data.presentations[0].objects = {{steps[i].x, steps[i].y, steps[i].z}, {0.3f, 0.5f, 0.6f}};
        const std::vector<std::string> frames = EncodePresentationMessage(data);
        const auto shown = i == 0 ? SendUntilProbe([&] { mPresentations->Publish(frames); }, "presentation")
                                  : SendOnce([&] { mPresentations->Publish(frames); }, "presentation");
        ASSERT_TRUE(shown) << mMetaview.Describe();
        EXPECT_EQ(shown->page, 1);
        const QImage grab(QString::fromStdString(shown->grab));
        ASSERT_EQ(grab.size(), QSize(320, 240));
        const float rx = steps[i].x, ry = 1 - 2 * steps[i].z, rz = 0.75f - 0.25f * steps[i].y;
        const QPoint at = BesideLabel(rx, ry, rz);
        EXPECT_TRUE(fptest::IsColour(grab, at.x(), at.y(), kObject, 8))
            << "(" << at.x() << ", " << at.y() << "): " << fptest::Describe(grab, at.x(), at.y()).toStdString();
        if (i > 0) {
            EXPECT_FALSE(fptest::IsColour(grab, previous.x(), previous.y(), kObject, 40))
                << "the object left " << previous.x() << ", " << previous.y();
        }
        previous = at;
        fptest::SaveScreenshot(grab, QStringLiteral("metaview-process-visualiser-%1").arg(i));
    }
}

TEST_F(MetaviewProcessTest, ShowsAndStepsAsideAsThePeersAndTheServerSay)
{
    // Metaview raises its window at start. The probe notes each request to
    // the window system ("raise", "minimise"); front= says what the window
    // system made of it.
    ASSERT_TRUE(WaitProbe([](const ProbeLine& p) { return p.front; }, Millis(10000))) << "Metaview starts in front";

    // "Switch" for another program: no reaction; for Metaview: it steps aside.
    mLeftMeters.Publish(mqnames::kTopicSwitch, R"({"AppName":"Codecview","Show":false,"SourceAppName":"Barview"})");
    const auto hidden = StepAsideOnASwitch();
    ASSERT_TRUE(hidden) << mMetaview.Describe();
    for (const ProbeLine& p : ProbeLines(mMetaview.Stdout()))
        EXPECT_FALSE(p.seq < hidden->seq && (p.event == "switch" || p.event == "minimise"))
            << "acted on a switch for Codecview: " << p.seq << " " << p.event;

    // Shown again; a recalled preset while in front: it steps aside.
    const auto RaiseAndWaitInFront = [&] {
        const auto raised = SendOnce(
            [&] {
                mLeftMeters.Publish(mqnames::kTopicSwitch,
                                    R"({"AppName":"Metaview","Show":true,"SourceAppName":"Barview"})");
            },
            "raise");
        ASSERT_TRUE(raised) << mMetaview.Describe();
        ASSERT_TRUE(WaitProbe([](const ProbeLine& p) { return p.front; }, Millis(10000), raised->seq - 1))
            << mMetaview.Describe();
    };
    RaiseAndWaitInFront();
    const unsigned beforeRecall = LastSeq();
    const std::string preset =
        R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"M"}],)"
        R"("MeterSet":{"1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI"}},"2":{"Speaker":"Right",)"
        R"("Source":{"Channel":2,"Type":"SDI"}}},"SystemClockSource":{"Type":"AES","ConnectorType":"XLR","Pair":1,)"
        R"("InputNo":1,"Cage":0,"Slot":0},"Name":{"Preset":"News","Program":"P","Group":"G"}})";
    const auto recalled = SendUntilProbe([&] { mAppServer.Publish("AppPresetConfiguration", preset); }, "recall");
    ASSERT_TRUE(recalled) << mMetaview.Describe();
    EXPECT_TRUE(WaitProbe([](const ProbeLine& p) { return p.event == "minimise"; }, Millis(0), beforeRecall))
        << mMetaview.Describe();

    // The exit button, touched: "DolbyExit" to the peers, the list emptied,
    // the window minimised on the metadata page.
    RaiseAndWaitInFront();
    const size_t exits = mPeers.Count(mqnames::kTopicDolbyExit);
    const unsigned beforeTap = LastSeq();
    Input("tap 250 21"); // the "Exit Dolby" button at the top right
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mPeers.Count(mqnames::kTopicDolbyExit) == exits + 1; },
                                       Millis(5000)));
    const auto exit = mPeers.WaitFor(mqnames::kTopicDolbyExit, Millis(0));
    EXPECT_TRUE(exit && exit->formOk);
    const auto minimised =
        WaitProbe([](const ProbeLine& p) { return p.event == "minimise"; }, Millis(5000), beforeTap);
    ASSERT_TRUE(minimised) << mMetaview.Describe();
    EXPECT_EQ(minimised->page, 2);
    const std::vector<std::string> texts = FpProbeTexts(*minimised);
    EXPECT_EQ(texts, (std::vector<std::string>{"PCM", "Exit Dolby"})) << "the title, the button, no lines";

    // The heartbeat monitor's software-upgrade command ends the program.
    testsupport::ResendUntil([&] { mHbMon.PublishAppCmd(100); }, [&] { return !mMetaview.Running(); },
                             Millis(15000), Millis(500));
    const auto status = mMetaview.WaitExit(Millis(5000));
    ASSERT_TRUE(status) << mMetaview.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe();
    EXPECT_NE(mMetaview.Stdout().find("DovEvuZira: Event loop exited."), std::string::npos);
}

// A peer floods "Switch" documents that name no program (no "AppName", an
// empty one, one that is no text) for 3 s, as fast as it sends: each is
// refused, its trace line at the rate gate's pace, so the console grows by
// a few lines whatever the flood (it took "Got Parse ZMT MESSAGE to show"
// and an empty "Showing App : " per document). A switch for Metaview sent
// after them is still taken.
TEST_F(MetaviewProcessTest, SwitchesThatNameNoProgramAreRefusedAndBuyNoConsoleLines)
{
    constexpr auto kFlood = std::chrono::seconds(3);
    constexpr size_t kMostConsoleBytes = 4096;
    ASSERT_TRUE(WaitProbe([](const ProbeLine& p) { return p.front; }, Millis(10000))) << "Metaview starts in front";
    ASSERT_TRUE(mLeftMeters.WaitForSubscriber(mqnames::kTopicSwitch, Millis(10000)));
    const std::vector<std::string> garbage = {
        "{}",
        R"({"Show":false})",
        R"({"AppName":"","Show":false,"SourceAppName":"Barview"})",
        R"({"AppName":5,"Show":false})",
    };
    auto console = [&] { return mMetaview.Stdout().size() + mMetaview.Stderr().size(); };

    const size_t before = console();
    size_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    auto lastRead = start;
    while (std::chrono::steady_clock::now() - start < kFlood && mMetaview.Running()) {
        for (const std::string& g : garbage)
            sent += mLeftMeters.Publish(mqnames::kTopicSwitch, g);
        if (std::chrono::steady_clock::now() - lastRead > std::chrono::milliseconds(50)) {
            (void)console();
            lastRead = std::chrono::steady_clock::now();
        }
    }
    // What is on its way still counts: two beats, then a quiet console.
    const size_t beats = mHbMon.CountBeats("Metaview");
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            (void)console();
            return mHbMon.CountBeats("Metaview") >= beats + 2;
        },
        Millis(60000)))
        << mMetaview.Describe();
    for (size_t seen = 0; seen != console();) {
        seen = console();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(mMetaview.Running()) << mMetaview.Describe();
    const size_t grown = console() - before;
    std::printf("Metaview: %zu switches naming no program in %.1f s: console +%zu bytes (%.0f bytes/s)\n", sent,
                seconds, grown, grown / seconds);
    const std::string err = mMetaview.Stderr();
    EXPECT_LE(grown, kMostConsoleBytes) << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);

    const auto hidden = StepAsideOnASwitch();
    EXPECT_TRUE(hidden) << mMetaview.Describe();
}

void ExpectCleanStopOn(testsupport::cProcess& metaview, int signal)
{
    ASSERT_TRUE(metaview.Signal(signal));
    const auto status = metaview.WaitExit(Millis(10000));
    ASSERT_TRUE(status) << metaview.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe();
    EXPECT_NE(metaview.Stderr().find("Bye :)"), std::string::npos);
    EXPECT_NE(metaview.Stdout().find("DovEvuZira: Event loop exited."), std::string::npos);
}

TEST_F(MetaviewProcessTest, TerminateEndsTheLoopCleanly)
{
    ExpectCleanStopOn(mMetaview, SIGTERM);
}

TEST_F(MetaviewProcessTest, InterruptEndsTheLoopCleanly)
{
    ExpectCleanStopOn(mMetaview, SIGINT);
}

// A peer Metaview connects to tries to make it hold memory: whoever binds
// the presentation data's address (TCP 2004 of the local host) writes the
// wire itself and sends one message whose frames never end, each of 8 MiB.
// libzmq keeps every frame of a message until its last arrives, before
// Metaview sees any; the connection's frame limit (the decoder's records are
// a few kilobytes) makes it refuse the first frame and end the connection.
// Metaview's peak resident memory stays where it was, and it shows the same
// peer's presentations again on the connection it makes again.
TEST_F(MetaviewPeerMemoryTest, AMessageOfLargeFramesThatNeverEndsIsRefusedAndThePeerShownAgain)
{
    mPresentations.reset();
    ASSERT_TRUE(testsupport::WaitTcpReleased({kPresentationEndpoint}));
    testsupport::cRawZmtpPublisher peer;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer.Listen(kPresentationEndpoint); }, Millis(10000)));
    ASSERT_TRUE(peer.Accept(Millis(15000))) << mMetaview.Describe();
    EncodedPresentations data;
    data.presentations.resize(1);
    data.presentations[0].name = "Sport";
    data.presentations[0].objects = {{0.2f, -0.2f, 0.5f}};
    const std::vector<std::string> frames = EncodePresentationMessage(data);
    ASSERT_TRUE(SendUntilProbe([&] { peer.Send(frames); }, "presentation")) << mMetaview.Describe();

    const long peakBefore = testsupport::StatusKb(mMetaview.Pid(), "VmHWM");
    const int taken = peer.SendUnending(frames.front(), 8 << 20, 6);
    const long growth = testsupport::StatusKb(mMetaview.Pid(), "VmHWM") - peakBefore;
    EXPECT_LT(taken, 6) << "the connection took every frame";
    EXPECT_LT(growth, 16 * 1024) << "peak resident memory grew by " << growth << " kB";
    ASSERT_TRUE(peer.Accept(Millis(15000))) << "Metaview did not connect again\n" << mMetaview.Describe();
    ASSERT_TRUE(SendUntilProbe([&] { peer.Send(frames); }, "presentation"))
        << "the peer is not shown again\n" << mMetaview.Describe();
}

} // namespace
