// The program probe: off without UNIT_FP_PROBE; when on, one line per
// event on standard output with the page, the place in front, a picture of
// the page stack and the texts of the page, and notes with their text
// (without a picture); the picture is what the screen shows, and taking it
// leaves the screen as it would have been.

#include "FpProbe.h"

#include "testsupport/CaptureStd.h"
#include "testsupport/TestRunRoot.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A page that paints itself in full once after it is shown and keeps its
// pixels afterwards, as the loudness bar and the scales preview do.
class cOncePainted : public QWidget
{
public:
    cOncePainted() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void showEvent(QShowEvent*) override
    {
        mbFull = true;
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (mbFull)
            QPainter(this).fillRect(rect(), Qt::green);
        mbFull = false;
    }

private:
    bool mbFull = false;
};

class FpProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.Ok()) << mRoot.Error();
        mFolder = mRoot.Path() + "/probe";
        mWindow.resize(320, 240);
        auto* layout = new QVBoxLayout(&mWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        mpStack = new QStackedWidget(&mWindow);
        layout->addWidget(mpStack);
        // Page 0 red with a two-line label, page 1 blue with a button.
        auto* red = new QWidget;
        red->setStyleSheet(QStringLiteral("background:red"));
        (new QLabel(QStringLiteral("Line one\nLine two"), red))->setGeometry(0, 0, 100, 40);
        mpStack->addWidget(red);
        auto* blue = new QWidget;
        blue->setStyleSheet(QStringLiteral("background:blue"));
        auto* button = new QPushButton(QStringLiteral("Exit"), blue);
        button->setGeometry(0, 0, 60, 30);
        mpStack->addWidget(blue);
        mpStack->setFixedSize(320, 240);
    }
    void TearDown() override { ::unsetenv(cFpProbe::kVariable); }

    std::string Texts(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<unreadable>");
    }

    testsupport::cTestRunRoot mRoot;
    std::string mFolder;
    QWidget mWindow;
    QStackedWidget* mpStack = nullptr;
};

TEST_F(FpProbeTest, OffWithoutTheVariableItPrintsAndWritesNothing)
{
    ::unsetenv(cFpProbe::kVariable);
    cFpProbe probe;
    probe.Watch(&mWindow, mpStack);
    EXPECT_FALSE(probe.IsOn());
    const std::string out = testsupport::StdoutOf([&] {
        mWindow.show();
        mpStack->setCurrentIndex(1);
        probe.Note("start");
        probe.sltNote(QStringLiteral("asked"));
    });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(QDir(QString::fromStdString(mFolder)).exists());
}

TEST_F(FpProbeTest, EachEventIsOneLineWithTheGrabAndTheTextsOfThePage)
{
    ::setenv(cFpProbe::kVariable, mFolder.c_str(), 1);
    cFpProbe probe;
    ASSERT_TRUE(probe.IsOn());
    probe.Watch(&mWindow, mpStack);
    const std::string g1 = mFolder + "/grab-1.png", t1 = mFolder + "/texts-1.txt";
    const std::string g2 = mFolder + "/grab-2.png", t2 = mFolder + "/texts-2.txt";
    const std::string out = testsupport::StdoutOf([&] {
        probe.Note("start");
        mpStack->setCurrentIndex(1);
        probe.sltNote(QStringLiteral("cPage::sltAsked two words"));
    });
    EXPECT_EQ(out, "FpProbe 1 start page=0 front=0 grab=" + g1 + " texts=" + t1 + "\n" +
                       "FpProbe 2 page page=1 front=0 grab=" + g2 + " texts=" + t2 + "\n" +
                       "FpProbe 3 note page=1 front=0 grab=- texts=- note=cPage::sltAsked two words\n");
    const QImage red(QString::fromStdString(g1));
    ASSERT_EQ(red.size(), QSize(320, 240));
    EXPECT_EQ(QColor(red.pixel(160, 200)), QColor(Qt::red));
    EXPECT_EQ(QColor(QImage(QString::fromStdString(g2)).pixel(160, 200)), QColor(Qt::blue));
    EXPECT_EQ(Texts(t1), "Line one\\nLine two\n");
    EXPECT_EQ(Texts(t2), "Exit\n");
}

TEST_F(FpProbeTest, TheWindowComingToTheFrontIsAnEvent)
{
    ::setenv(cFpProbe::kVariable, mFolder.c_str(), 1);
    cFpProbe probe;
    probe.Watch(&mWindow, mpStack);
    const std::string out = testsupport::StdoutOf([&] {
        mWindow.show();
        mWindow.raise();
        mWindow.activateWindow();
        QCoreApplication::processEvents();
    });
    EXPECT_NE(out.find("FpProbe 1 front page=0 front=1 "), std::string::npos) << out;
}

// On the screen, a page that paints in full once after it is shown shows
// whole after the probe pictured it: the probe reads the screen instead of
// painting the page elsewhere (which spent that paint and left the page
// before showing through), and its picture is the same.
TEST_F(FpProbeTest, ThePictureIsTheScreenAndLeavesItAsItWouldHaveBeen)
{
    ::setenv(cFpProbe::kVariable, mFolder.c_str(), 1);
    cFpProbe probe;
    probe.Watch(&mWindow, mpStack);
    mpStack->addWidget(new cOncePainted);
    bool exposed = false;
    const std::string out = testsupport::StdoutOf([&] {
        mWindow.show();
        exposed = QTest::qWaitForWindowExposed(&mWindow);
        QCoreApplication::processEvents(); // the red page on the screen
        mpStack->setCurrentIndex(2);
    });
    ASSERT_TRUE(exposed);
    // The window's coming to the front is an event of its own, before.
    const std::string line = "FpProbe 2 page page=2 front=1 grab=" + mFolder + "/grab-2.png ";
    ASSERT_NE(out.find(line), std::string::npos) << out;
    mWindow.repaint(); // what is left to paint
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(mWindow.winId()).toImage();
    EXPECT_EQ(QColor(screen.pixel(160, 200)), QColor(Qt::green)) << "the page before shows through";
    const QImage picture(QString::fromStdString(mFolder + "/grab-2.png"));
    ASSERT_EQ(picture.size(), QSize(320, 240));
    EXPECT_EQ(QColor(picture.pixel(160, 200)), QColor(Qt::green));
}

} // namespace
