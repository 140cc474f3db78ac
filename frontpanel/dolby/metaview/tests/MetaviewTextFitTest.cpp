// Every page of the Dolby metadata visualiser, in its main states: each
// text on a label, button or picker must be whole and readable where it is
// drawn (fptest::MisfitTexts). Every state is saved as a screenshot
// ("fit-metaview-...").

#include "metaview/MainWindow.h"
#include "metaview/PageDolbyMetaData.h"

#include "DecoderStatus.h"
#include "FakeWindowSystem.h"
#include "Singleton.h"
#include "TextFitCheck.h"
#include "pages/Notification.h"
#include "testsupport/RunRootTest.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using metaview::MainWindow;

namespace {

class MetaviewTextFitTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        mWindows = fptest::cFakeWindowSystem::Install();
        mWindow = std::make_unique<MainWindow>();
        mWindow->Init();
        mWindow->show();
    }
    void TearDown() override
    {
        mWindow.reset();
        SingletonRegistry::ResetAll();
    }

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
        std::memcpy(status.Codec, c.codec, std::min(std::strlen(c.codec), sizeof(status.Codec)));
        status.CodecMode = c.mode;
        status.NumPrograms = 1;
        mWindow->MetadataPage()->sltKespSDobytatus(&status);
        Check(MainWindow::kMetadataPage, QStringLiteral("Metadata codec mode %1").arg(c.mode));
    }
    fptest::ForEachNotification(mWindow->NotificationPage(), MainWindow::kMetadataPage,
                                [&](const QString& state) { Check(MainWindow::kNotificationPage, state); });

    EXPECT_TRUE(mFound.isEmpty()) << "\n" << mFound.toStdString();
}

} // namespace
