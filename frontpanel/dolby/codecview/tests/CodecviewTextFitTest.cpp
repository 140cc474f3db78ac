// Every page of the Dolby meter program, in its main states and with what
// the decoder and the hardware manager send (metadata with the Atmos
// button, loudness readings, volume, balance, a notification): each text on
// a label, button, picker or list row must be whole and readable where it
// is drawn, within the screen (fptest::MisfitTexts). Every state is saved
// as a screenshot ("fit-codecview-...").

#include "codecview/DolbyLoudnessRecord.h"
#include "codecview/DolbyMetaData.h"
#include "codecview/DolbyMetaDataRecord.h"
#include "codecview/DolbyPresentationTab.h"
#include "codecview/MainWindow.h"
#include "codecview/PageDolbyMetaData.h"
#include "codecview/PageDolbyMeter.h"

#include "DolbyDecoderSettings.h"
#include "DolbyStatusBytes.h"
#include "FakeWindowSystem.h"
#include "FpMessagingTest.h"
#include "JsonParseNotifMessages.h"
#include "JsonParseWebRecall.h"
#include "PresentationWalk.h"
#include "TextFitCheck.h"
#include "meters/MeterSoloState.h"
#include "pages/Notification.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextSlider.h"
#include "widgets/VolumeSlider.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using cvtest::Decode;

class CodecviewTextFitTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        cMeterSoloState::GetInstance()->Reset();
        mWindowSystem = fptest::cFakeWindowSystem::Install();
        mWindow = std::make_unique<MainWindow>();
        mWindow->Init();
        mWindow->show();
    }
    void TearDown() override { mWindow.reset(); }

    void Check(int index, const QString& state)
    {
        mFound += fptest::CheckStackPage(mWindow->Pages(), index, QStringLiteral("codecview"), state,
                                         [this](const QWidget* w) {
                                             // The meter page's programme label and the volume
                                             // slider's value lie in the meters' painted layer:
                                             // the painted-text check judges them with the bars
                                             // and frames around them.
                                             cPageDolbyMeter* meter = mWindow->DolbyMeterPage();
                                             return w == meter->ProgramLabel() ||
                                                    (w->parentWidget() == meter->Volume() &&
                                                     qobject_cast<const QLabel*>(w) != nullptr);
                                         });
    }

    void Status(const cvtest::StatusFields& f)
    {
        DecoderStatus_t status = Decode(f);
        mWindow->DolbyMeterPage()->sltSetDecoderData(&status);
    }

    fptest::cFakeWindowSystem* mWindowSystem = nullptr;
    std::unique_ptr<MainWindow> mWindow;
    QString mFound;
};

TEST_F(CodecviewTextFitTest, EveryPageInItsMainStatesShowsItsTextsWhole)
{
    Check(MainWindow::kPageMenu, QStringLiteral("Menu"));
    Check(MainWindow::kPageAudioMeters, QStringLiteral("Audio Meters"));
    Check(MainWindow::kPageDolbyGrid, QStringLiteral("Dolby Grid"));

    // The meter page: as started, a preset of the longest names, then each
    // layout of the decoder's statuses.
    Check(MainWindow::kPageDolbyMeter, QStringLiteral("Dolby Meter"));
    PresetRecall_s recall{};
    std::strncpy(recall.Group, fptest::kLongestGroupName, sizeof(recall.Group) - 1);
    std::strncpy(recall.Preset, fptest::kLongestPresetName, sizeof(recall.Preset) - 1);
    mWindow->DolbyMeterPage()->sltPresetRecalled(&recall);
    Check(MainWindow::kPageDolbyMeter, QStringLiteral("Dolby Meter long preset"));
    const struct
    {
        const char* name;
        cvtest::StatusFields fields;
    } layouts[] = {
        {"Dolby E 4 programs", cvtest::DolbyE(4, 3)},
        {"Dolby E 2 programs", cvtest::DolbyE(2, 19)},
        {"Dolby Digital Plus", cvtest::DolbyDigital("DPlus", 4, 7, 1)},
    };
    for (const auto& l : layouts) {
        Status(l.fields);
        Check(MainWindow::kPageDolbyMeter, QStringLiteral("Dolby Meter ") + QString::fromLatin1(l.name));
    }

    // The metadata page: each tab, the presentation tab of an ED2 stream
    // with both of its choices.
    cPageDolbyMetaData* metadata = mWindow->MetaDataPage();
    DolbyMetaData_s ed2{};
    std::strcpy(ed2.StreamType, kDolbyEd2StreamText);
    metadata->sltSetDolbyData(&ed2);
    QTabWidget* tabs = metadata->Tabs();
    for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        Check(MainWindow::kPageDolbyMetaData, QStringLiteral("Metadata ") + tabs->tabText(t));
    }

    fptest::ForEachNotification(mWindow->NotificationPage(), MainWindow::kPageDolbyMeter,
                                [&](const QString& state) { Check(MainWindow::kPageNotification, state); });

    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

// The metadata list as the knob scrolls it, line by line from the first to
// the last and one step past: whole rows at every stop, none cut by the
// list's edge.
TEST_F(CodecviewTextFitTest, TheMetadataListShowsWholeRowsAtEveryScroll)
{
    cPageDolbyMetaData* metadata = mWindow->MetaDataPage();
    metadata->Tabs()->setCurrentWidget(metadata->MetaDataTab());
    QScrollBar* bar = metadata->MetaDataTab()->View()->verticalScrollBar();
    Check(MainWindow::kPageDolbyMetaData, QStringLiteral("Metadata list top"));
    ASSERT_GT(bar->maximum(), 0) << "the sample lines fill more than the list";
    for (int step = 1; step <= bar->maximum() + 1; ++step) {
        metadata->MetaDataTab()->ScrollBy(-1);
        Check(MainWindow::kPageDolbyMetaData, QStringLiteral("Metadata list scrolled %1").arg(step));
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

// The presentation tab of an ED2 stream (cvtest::WalkPresentations): every
// table whole at every pick and scroll.
TEST_F(CodecviewTextFitTest, ThePresentationTabShowsItsTablesWhole)
{
    cvtest::WalkPresentations(mWindow->MetaDataPage(),
                              [&](const QString& state) { Check(MainWindow::kPageDolbyMetaData, state); });
    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

// What the decoder and the hardware manager send: an Atmos stream's
// metadata with the Atmos button (both its texts), the loudness tab with the
// widest readings, the meter page's volume and balance and its notification
// line with the longest title.
TEST_F(CodecviewTextFitTest, ReceivedDataShowsItsTextsWhole)
{
    cPageDolbyMetaData* metadata = mWindow->MetaDataPage();
    DolbyDecoderSettings_s settings{};
    std::strcpy(settings.VisualiserMode, "Front View");
    settings.AtmosDecode = true;
    metadata->sltSetDolbyDecoderMode(&settings);
    DolbyMetaData_s ed2{};
    ed2.ProgramCount = 8;
    ed2.CurrentProgram = 8;
    std::strcpy(ed2.StreamType, kDolbyEd2StreamText);
    metadata->sltSetDolbyData(&ed2);
    dlb_pwk_m_loud_meter_callback_data readings{};
    readings.integrated_ungated = readings.short_term_10s_ungated = readings.integrated_level_gated = -99.99f;
    readings.short_term_10s_gated = readings.integrated_speech_gated = readings.short_term_3s_ungated = -99.99f;
    readings.loudness_range = readings.momentary = readings.sample_peak = readings.true_peak = -99.99f;
    readings.speech_percentage = 100.0f;
    readings.dialnorm = -31;
    metadata->sltSetDolbyLoudnessData(&readings);
    QTabWidget* tabs = metadata->Tabs();
    for (const char* button : {"Atmos 3D", "Show Video"}) {
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            Check(MainWindow::kPageDolbyMetaData,
                  QStringLiteral("Metadata data %1 %2").arg(tabs->tabText(t), QString::fromLatin1(button)));
        }
        metadata->sltShowHideVideo();
    }

    cPageDolbyMeter* meter = mWindow->DolbyMeterPage();
    Status(cvtest::DolbyE(8, 3));
    meter->sltSetVolume(100, 1023);
    Check(MainWindow::kPageDolbyMeter, QStringLiteral("Dolby Meter volume"));
    meter->sltSetBalance(100, 0);
    Check(MainWindow::kPageDolbyMeter, QStringLiteral("Dolby Meter balance"));
    meter->sltShowLblPresets();
    Notification_s note{};
    note.Level = 20; // the page shows information in its header
    std::memcpy(note.Title, fptest::kLongestTitle, sizeof(note.Title));
    std::memcpy(note.Msg, fptest::kLongestMessage, sizeof(note.Msg));
    meter->sltSetShowNotification(&note);
    Check(MainWindow::kPageDolbyMeter, QStringLiteral("Dolby Meter notification"));

    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

} // namespace
