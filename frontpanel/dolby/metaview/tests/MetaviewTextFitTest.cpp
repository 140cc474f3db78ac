// Every page of the Dolby metadata visualiser, in its main states and with
// the decoder's metadata (each table's longest value): each text on a label,
// button, picker or list row must be whole and readable where it is drawn,
// within the screen (fptest::MisfitTexts). Every state is saved as a
// screenshot ("fit-metaview-...").

#include "metaview/DolbyMetadataMessage.h"
#include "metaview/DolbyMetadataText.h"
#include "metaview/MainWindow.h"
#include "metaview/PageDolbyMetaData.h"

#include "DolbyMetadataEncoder.h"

#include "FakeWindowSystem.h"
#include "MqDolbyDecoderStatus.h"
#include "Singleton.h"
#include "TextFitCheck.h"
#include "pages/Notification.h"
#include "testsupport/RunRootTest.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using metaview::MainWindow;

namespace {

// Fixture that gives each test its own MainWindow on a fake window system. The tests bring a page
// into a state and call Check, which only collects findings in mFound, and they assert once at the
// end that nothing was collected. One run therefore reports the misfits of all the states it went
// through.
class MetaviewTextFitTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        // The fake has to be in place before MainWindow is constructed, so that the window meets
        // it from its constructor onwards.
        mWindows = fptest::cFakeWindowSystem::Install();
        mWindow = std::make_unique<MainWindow>();
        mWindow->Init();
        mWindow->show();
    }
    void TearDown() override
    {
        // The window is destroyed before the singletons are reset, so its destructor still runs
        // with them in place.
        mWindow.reset();
        SingletonRegistry::ResetAll();
    }

    // Appends what the page check returns and does not fail by itself, so a misfit in one state
    // does not stop the states after it. The state text tells the cases apart, so each call needs
    // its own.
    void Check(int index, const QString& state)
    {
        mFound += fptest::CheckStackPage(mWindow->Pages(), index, QStringLiteral("metaview"), state);
    }

    fptest::cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<MainWindow> mWindow;
    QString mFound;
};

TEST_F(MetaviewTextFitTest, EveryPageInItsMainStatesShowsItsTextsWhole)
{
    Check(MainWindow::kMenuPage, QStringLiteral("Menu"));
    Check(MainWindow::kVisualiserPage, QStringLiteral("Visualiser"));
    Check(MainWindow::kMetadataPage, QStringLiteral("Metadata"));
    // The codec title of each decoder mode, and a codec name as long as the
    // status record holds.
    const struct
    {
        int mode;
        const char* codec;
    } codecs[] = {{0, "PCM"}, {1, "E"}, {2, "D"}, {4, "DPlus"}, {5, "DOLBYDIGITALPLUS"}};
    for (const auto& c : codecs) {
        DecoderStatus_t status{};
        std::strncpy(status.DecoderState, "Decoding", sizeof(status.DecoderState));
        // The record was zeroed above, so a shorter name such as "PCM" is still followed by a
        // null. The 16-letter name is cut at the field's size, and when it fills the field no
        // terminator follows. strcpy would write its null past the end there.
        std::memcpy(status.Codec, c.codec, std::min(std::strlen(c.codec), sizeof(status.Codec)));
        status.CodecMode = c.mode;
        status.NumPrograms = 1;
        mWindow->MetadataPage()->sltKespSDobytatus(&status);
        Check(MainWindow::kMetadataPage, QStringLiteral("Metadata codec mode %1").arg(c.mode));
    }
    // The helper steps through the notification states and calls back for each, so the page is
    // checked while that state is showing.
    fptest::ForEachNotification(mWindow->NotificationPage(), MainWindow::kMetadataPage,
                                [&](const QString& state) { Check(MainWindow::kNotificationPage, state); });

    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

// The code in [first, last] whose text is the longest.
int32_t Widest(int32_t first, int32_t last, const std::function<const char*(int32_t)>& text)
{
    // Starting at first gives a valid code even when each text is null or empty. Length is counted
    // in bytes by strlen, not in drawn pixels.
    int32_t widest = first;
    size_t length = 0;
    for (int32_t code = first; code <= last; ++code) {
        const char* t = text(code);
        // Codes without a text are skipped. The strict comparison keeps the lowest code on a tie:
        // with lengths 4, 9, 9 for codes 0, 1, 2 the result is 1.
        if (t != nullptr && std::strlen(t) > length) {
            length = std::strlen(t);
            widest = code;
        }
    }
    return widest;
}

// Sends an encoded frame through the parser and the line formatter, so the page gets lines built
// from a message and not hand-written ones.
QList<QString> LinesOf(const std::string& frame)
{
    const std::optional<metaview::DolbyMetadata_t> message =
        metaview::ParseDolbyMetadataMessage(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    // ASSERT_TRUE cannot be used in a function that returns a value. A frame that fails to parse
    // is recorded here, and value_or below then formats a default message instead of reading an
    // empty optional.
    EXPECT_TRUE(message.has_value());
    QList<QString> lines;
    for (const std::string& line : metaview::DolbyMetadataLines(message.value_or(metaview::DolbyMetadata_t{})))
        lines << QString::fromStdString(line);
    return lines;
}

// The metadata page with the decoder's metadata of each stream kind, every
// field at its table's longest text.
TEST_F(MetaviewTextFitTest, MetadataShowsItsTextsWhole)
{
    using namespace dolbyproducers;
    DigitalFields digital;
    digital.acmod = Widest(0, 7, metaview::AudioCodingModeText);
    // The text of a bsmod code depends on the coding mode as well, so acmod must be chosen first
    // and is captured here.
    digital.bsmod = Widest(0, 7, [&](int32_t code) { return metaview::BitStreamModeText(code, digital.acmod); });
    digital.numblkscod = Widest(0, 3, metaview::BlocksPerFrameText);
    digital.dataRate = 6144;
    digital.dialnorm = 31;
    DolbyEFields e;
    e.programConfig = Widest(0, 23, metaview::ProgramConfigText);
    e.frameRate = e.originalFrameRate = Widest(0, 5, metaview::FrameRateText);
    // Taken by reference, because the values must land in e.records before EncodeDolbyE(e) reads
    // them below.
    for (ProgramFields& p : e.records) {
        p.acmod = digital.acmod;
        p.bsmod = digital.bsmod;
        p.dsurmod = Widest(0, 3, metaview::DolbySurroundModeText);
        p.roomType = Widest(0, 3, metaview::RoomTypeText);
        p.dsurexmod = Widest(0, 3, metaview::SurroundExModeText);
        p.rfProfile = p.lineProfile = Widest(0, 5, metaview::CompressionProfileText);
    }
    const struct
    {
        const char* name;
        std::string frame;
    } streams[] = {{"Dolby Digital Plus", EncodeDigital(16, digital)},
                   {"Dolby Digital", EncodeDigital(1, digital)},
                   {"Dolby E", EncodeDolbyE(e)}};
    metaview::cPageDolbyMetaData* page = mWindow->MetadataPage();
    for (const auto& s : streams) {
        // The stream type is set before the lines, since the page decides by it whether a Video
        // Lines entry is added to them.
        page->sltSetDolbyStreamType(s.name);
        QList<QString> lines = LinesOf(s.frame);
        page->sltSetDolbyMetaData(&lines);
        Check(MainWindow::kMetadataPage, QStringLiteral("Metadata data %1").arg(QString::fromLatin1(s.name)));
    }

    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

} // namespace
