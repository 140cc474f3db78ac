// Every page of the meter display, in its main states: each text on a
// label, button or picker must be whole and readable where it is drawn
// (fptest::MisfitTexts). Every state is saved as a screenshot
// ("fit-barview-...").

#include "barview/MainWindow.h"
#include "barview/PageAudioMeter.h"

#include "FakeWindowSystem.h"
#include "FpMessagingTest.h"
#include "JsonParseWebRecall.h"
#include "LoudnessRecords.h"
#include "Singleton.h"
#include "SingletonGlobal.h"
#include "TextFitCheck.h"
#include "meters/MeterSoloState.h"
#include "pages/Notification.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using barview::MainWindow;

namespace {

class BarviewTextFitTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        SingletonRegistry::ResetAll();
        cMeterSoloState::GetInstance()->Reset();
        mWindows = fptest::cFakeWindowSystem::Install();
        mWindow = std::make_unique<MainWindow>();
        mWindow->show();
    }
    void TearDown() override
    {
        mWindow.reset();
        SingletonRegistry::ResetAll();
        cFpMessagingTest::TearDown();
    }

    void Check(int index, const QString& state)
    {
        mFound += fptest::CheckStackPage(mWindow->PageStack(), index, QStringLiteral("barview"), state);
    }

    fptest::cFakeWindowSystem* mWindows = nullptr;
    std::unique_ptr<MainWindow> mWindow;
    QString mFound;
};

TEST_F(BarviewTextFitTest, EveryPageInItsMainStatesShowsItsTextsWhole)
{
    Check(MainWindow::PAGE_MENU, QStringLiteral("Menu"));
    Check(MainWindow::PAGE_VIDEO, QStringLiteral("Video"));

    // The meter page of each display (the unit always names the display:
    // the window without one is not a state of the unit): as started, with
    // the longest preset name, with sixteen meters, and in loudness mode
    // with the widest readings.
    for (const char* display : {"LeftMeterDisplay", "RightMeterDisplay"}) {
        cSingletonGlobal::DeleteInstance(); // its first call decides the display
        (void)cSingletonGlobal::GetInstance(QString::fromLatin1(display), 5);
        barview::cPageAudioMeter meters;
        meters.show();
        const auto check = [&](const QString& state) {
            mFound += fptest::CheckPageTexts(&meters, QStringLiteral("barview"),
                                             QString::fromLatin1(display) + QLatin1Char(' ') + state);
        };
        check(QStringLiteral("meters"));
        PresetRecall_s recall{};
        std::strncpy(recall.Group, fptest::kLongestGroupName, sizeof(recall.Group) - 1);
        std::strncpy(recall.Preset, fptest::kLongestPresetName, sizeof(recall.Preset) - 1);
        meters.sltSourceRecalled(&recall);
        check(QStringLiteral("longest preset"));
        meters.sltSetNumMeters(16);
        check(QStringLiteral("sixteen"));
        meters.sltSetLoudnessMode(true);
        const struct
        {
            const char* standard;
            const char* window;
            int16_t reading;
        } readings[] = {{"ITU BS1770-3", "Momentary", -205}, {"EBU R128 (+18)", "Short Term", -231},
                        {"ATSC", "Integrated", -999}};
        for (const auto& r : readings) {
            LoudnessConfig_t config{};
            std::strcpy(config.LoudnessStandard, r.standard);
            std::strcpy(config.LoudnessWindow, r.window);
            meters.sltSetLoudnessConfig(&config);
            LoudnessRawData_t data{};
            data.Momentary = data.ShortTerm = data.Integrated = r.reading;
            meters.sltSetLoudnessData(&data);
            check(QStringLiteral("loudness %1 %2").arg(r.standard, r.window));
        }
    }

    fptest::ForEachNotification(mWindow->findChild<Notification*>(), MainWindow::PAGE_AUDIO_METER,
                                [&](const QString& state) { Check(MainWindow::PAGE_NOTIFICATION, state); });

    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

} // namespace
