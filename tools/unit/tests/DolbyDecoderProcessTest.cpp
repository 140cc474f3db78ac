// The Dolby decoder stand-in with the real Dolby displays, offscreen, in the
// network sandbox with a run root of their own: unit-dolbydecoder on its own
// cycle (a new programme item every few seconds), Metaview reading its
// metadata and presentation data, Codecview laying its meters out by the
// status Metaview passes on. What they show is read from Metaview's screen
// probe (the texts and a grab of each event) and from what both programs
// publish for the other front panels.

#include "FpPeerRecorder.h"
#include "FpProbeReader.h"
#include "MqDolbyDecoderStatus.h"
#include "MqNames.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#include <QFile>
#include <QImage>
#include <QPointF>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

using testsupport::Millis;

namespace {

// The decoder's item length on its own cycle, in seconds.
constexpr int kCycleSeconds = 4;

// What Metaview's probe noted for one event: the texts file and the grab.
struct Shown
{
    std::string event;
    std::string texts; // every text on the page, "\n" for line breaks
    std::string grab;
};

std::string FileText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The probe's lines (cFpProbe), each with the text of its texts file.
std::vector<Shown> ProbeEvents(const std::string& out)
{
    std::vector<Shown> events;
    for (const fptest::FpProbeLine& line : fptest::ParseFpProbeLines(out))
        events.push_back({line.event, FileText(line.texts), line.grab});
    return events;
}

bool HasLine(const std::string& texts, const std::string& line)
{
    return ("\n" + texts + "\n").find("\n" + line + "\n") != std::string::npos;
}

DecoderStatus_t StatusOf(const fptest::FpRecordedMessage& m)
{
    DecoderStatus_t s{};
    EXPECT_TRUE(DecodeDecoderStatus(m.body.data(), m.body.size(), &s)) << m.body.size();
    return s;
}

QPointF RedCentre(const QImage& grab, int* count)
{
    double x = 0, y = 0;
    *count = 0;
    for (int j = 0; j < grab.height(); ++j)
        for (int i = 0; i < grab.width(); ++i)
            if (fptest::IsColour(grab, i, j, QColor(255, 0, 0), 8)) {
                x += i;
                y += j;
                ++*count;
            }
    return *count > 0 ? QPointF(x / *count, y / *count) : QPointF();
}

class DolbyDecoderProcessTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        UNIT_REQUIRE_SANDBOX();
        mProbeDir = mRunRoot.Path() + "/probe";
        ASSERT_EQ(::mkdir(mProbeDir.c_str(), 0700), 0);
        ASSERT_TRUE(mMetaviewOut.StartIpc({mqnames::kMetaviewPub}));
        ASSERT_TRUE(mCodecviewOut.StartIpc({mqnames::kCodecviewPub}));
        testsupport::cProcess::Options panel;
        panel.stdinPipe = true;
        panel.env = {"UNIT_FP_PROBE=" + mProbeDir, "UNIT_FP_INPUT=1", "QT_QPA_PLATFORM=offscreen"};
        ASSERT_TRUE(mMetaview.Start({METAVIEW_EXE, "Dual"}, panel)) << mMetaview.StartError();
        panel.env = {"QT_QPA_PLATFORM=offscreen"};
        ASSERT_TRUE(mCodecview.Start({CODECVIEW_EXE, "Dual"}, panel)) << mCodecview.StartError();
        ASSERT_TRUE(mMetaview.WaitForOutput("DovEvuZira: Starting event loop.", Millis(30000)))
            << mMetaview.Describe();
        ASSERT_TRUE(mCodecview.WaitForOutput("DovEvuZira: Starting event loop.", Millis(30000)))
            << mCodecview.Describe();
        ASSERT_TRUE(mDecoder.Start({DECODER_EXE, "--cycle", std::to_string(kCycleSeconds)}))
            << mDecoder.StartError();
    }

    void TearDown() override
    {
        for (testsupport::cProcess* p : {&mDecoder, &mCodecview, &mMetaview}) {
            if (p->Pid() > 0 && p->Running()) {
                const auto status = p->Stop(Millis(10000));
                EXPECT_TRUE(status && status->CleanExit()) << p->Describe();
            }
        }
    }

    // The first Metaview event of that kind whose texts hold every line.
    std::optional<Shown> WaitShown(const std::string& event, const std::vector<std::string>& lines, Millis timeout)
    {
        std::optional<Shown> found;
        testsupport::WaitUntil(
            [&] {
                for (const Shown& s : ProbeEvents(mMetaview.Stdout())) {
                    bool all = s.event == event;
                    for (const std::string& line : lines)
                        all = all && HasLine(s.texts, line);
                    if (all) {
                        found = s;
                        return true;
                    }
                }
                return false;
            },
            timeout, Millis(50));
        return found;
    }

    // The first decoder status of that codec a recorder got.
    static std::optional<DecoderStatus_t> WaitStatus(const fptest::cFpPeerRecorder& from, const std::string& codec,
                                                     Millis timeout)
    {
        const auto m = from.WaitFor(
            [&](const fptest::FpRecordedMessage& r) {
                return r.topic == mqnames::kTopicDolbyDecoderStatus && r.body.size() >= kDecoderStatusSize &&
                       std::string(r.body.c_str() + 16) == codec;
            },
            timeout);
        if (!m)
            return std::nullopt;
        return StatusOf(*m);
    }

    std::string mProbeDir;
    fptest::cFpPeerRecorder mMetaviewOut;
    fptest::cFpPeerRecorder mCodecviewOut;
    testsupport::cProcess mMetaview;
    testsupport::cProcess mCodecview;
    testsupport::cProcess mDecoder;
};

// The whole programme passes within two cycles of four items.
constexpr Millis kProgramme(2 * 4 * kCycleSeconds * 1000 + 20000);

TEST_F(DolbyDecoderProcessTest, MetaviewShowsEachItemAndCodecviewLaysItsMetersOutByIt)
{
    const struct
    {
        std::vector<std::string> lines; // the title first
        const char* codec;
        int32_t acmod;         // -1: not compared
        int32_t programConfig; // -1: not compared
        uint8_t programs;
    } items[] = {
        {{"Dolby Digital Plus", "Data rate (kbps) \\n 384", "Coding Mode\\n3/2 (5.1) [L, C, R, Ls, Rs]",
          "LFE channel status\\nON", "Dialnorm (dB)\\n-23"},
         "DPlus", 7, -1, 1},
        {{"Dolby E", "Program configuration \\n5.1+2", "Frame rate \\n25 fps", "No. of program/s \\n 2",
          "Dialogue Level \\n-23 (dB)"},
         "E", -1, 0, 2},
        {{"Dolby Digital", "Coding Mode\\n2/0 (stereo) [L, R]", "LFE channel status\\nOFF", "Dialnorm (dB)\\n-24"},
         "D", 2, -1, 1},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.lines.front());
        const auto shown = WaitShown("metadata", item.lines, kProgramme);
        ASSERT_TRUE(shown) << mMetaview.Describe() << "\n" << mDecoder.Describe();
        fptest::SaveScreenshot(QImage(QString::fromStdString(shown->grab)),
                               QStringLiteral("unit-dolbydecoder-metaview-%1").arg(item.codec));
        // Codecview passes a status on only after laying its meters out by it.
        const auto relayed = WaitStatus(mCodecviewOut, item.codec, Millis(20000));
        ASSERT_TRUE(relayed) << mCodecview.Describe();
        EXPECT_STREQ(relayed->DecoderState, "Decoding");
        EXPECT_EQ(relayed->NumPrograms, item.programs);
        if (item.acmod >= 0) {
            EXPECT_EQ(relayed->Acmod, item.acmod);
        }
        if (item.programConfig >= 0) {
            EXPECT_EQ(relayed->ProgramConfig, item.programConfig);
        }
    }
    // The stream's name reaches the other front panels (not for PCM).
    const auto source = mMetaviewOut.WaitFor(mqnames::kTopicParamSourceName, Millis(5000));
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->formOk) << source->formWhy;
    EXPECT_NE(mDecoder.Stdout().find("unit-dolbydecoder: decoding Dolby Digital Plus with Atmos 7.1.4"),
              std::string::npos)
        << mDecoder.Describe();
}

TEST_F(DolbyDecoderProcessTest, TheVisualiserShowsTheAtmosObjectsMoving)
{
    ASSERT_TRUE(mMetaview.WriteStdin("page 1\n"));
    // Two pictures of the Atmos item's objects (red circles) a second apart
    // or more: the objects are there and have moved.
    std::optional<Shown> first;
    QPointF firstCentre;
    bool moved = false;
    testsupport::WaitUntil(
        [&] {
            for (const Shown& s : ProbeEvents(mMetaview.Stdout())) {
                if (s.event != "presentation")
                    continue;
                int red = 0;
                const QPointF centre = RedCentre(QImage(QString::fromStdString(s.grab)), &red);
                if (red < 50)
                    continue;
                if (!first) {
                    first = s;
                    firstCentre = centre;
                } else if ((centre - firstCentre).manhattanLength() > 10) {
                    fptest::SaveScreenshot(QImage(QString::fromStdString(s.grab)),
                                           QStringLiteral("unit-dolbydecoder-visualiser"));
                    moved = true;
                    return true;
                }
            }
            return false;
        },
        kProgramme, Millis(200));
    ASSERT_TRUE(first) << "no objects shown\n" << mMetaview.Describe() << "\n" << mDecoder.Describe();
    EXPECT_TRUE(moved) << "the objects stood still";
}

} // namespace
