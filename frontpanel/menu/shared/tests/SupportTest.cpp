// The program support of the front panels: the display identity, the stop
// signals through the event loop and the page probe.

#include "PageProbe.h"
#include "QtStopSignals.h"
#include "SingletonGlobal.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "Singleton.h"

#include <QImage>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using fptest::Ms;

namespace {

TEST(SingletonGlobal, FirstCallDecides)
{
    const struct {
        const char* first;
        int value;
        int display;
    } rows[] = {{"RightMeterDisplay", 5, 2}, {"LeftMeterDisplay", 5, 1}, {"", 6, 0},
                {"leftmeterdisplay", 6, 0}, {"LeftMeterDisplay ", 6, 0}};
    for (const auto& row : rows) {
        cSingletonGlobal::DeleteInstance();
        cSingletonGlobal* first = cSingletonGlobal::GetInstance(QString::fromLatin1(row.first), row.value);
        EXPECT_EQ(first->GetDisplay(), row.display) << row.first;
        EXPECT_EQ(first->GetValue(), row.value);
        cSingletonGlobal* again = cSingletonGlobal::GetInstance(QStringLiteral("LeftMeterDisplay"), 99);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->GetDisplay(), row.display);
        EXPECT_EQ(again->GetValue(), row.value);
    }
    cSingletonGlobal::DeleteInstance();
    cSingletonGlobal::DeleteInstance(); // twice is harmless
}

TEST(QtStopSignals, SigtermAndSigintArriveInTheEventLoop)
{
    std::vector<int> received;
    {
        cQtStopSignals stop;
        ASSERT_TRUE(stop.Install());
        QObject::connect(&stop, &cQtStopSignals::sigStop, [&](int n) { received.push_back(n); });
        ASSERT_EQ(raise(SIGTERM), 0); // the process lives: the handler only writes the pipe
        ASSERT_EQ(kill(getpid(), SIGINT), 0);
        EXPECT_TRUE(fptest::WaitWithEvents([&] { return received.size() == 2; }, Ms(2000)));
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL); // the default action is back
}

class PageProbeTest : public fptest::cFpMessagingTest
{
protected:
    void TearDown() override { unsetenv(cPageProbe::kEnvironment); }

    void Pages(QStackedWidget& stack)
    {
        for (const char* colour : {"red", "blue"}) {
            auto* page = new QLabel(&stack);
            page->setStyleSheet(QStringLiteral("background:%1").arg(QLatin1String(colour)));
            stack.addWidget(page);
        }
        stack.resize(320, 240);
    }
};

TEST_F(PageProbeTest, OffByDefault)
{
    unsetenv(cPageProbe::kEnvironment);
    QStackedWidget stack;
    Pages(stack);
    cPageProbe probe;
    probe.Attach(&stack, mqnames::kTouchdeckProbe);
    EXPECT_FALSE(probe.IsOn());
    // Nothing is bound: the endpoint is still free for another publisher.
    cZmqQtPublisher other;
    other.InitSocket(mqnames::kTouchdeckProbe);
    EXPECT_TRUE(other.IsBound());
}

TEST_F(PageProbeTest, PublishesEachPageChangeWithAGrab)
{
    const std::string folder = mRunRoot.Path();
    setenv(cPageProbe::kEnvironment, folder.c_str(), 1);
    QStackedWidget stack;
    Pages(stack);
    stack.show();
    cPageProbe probe;
    ASSERT_TRUE(probe.IsOn());
    probe.Attach(&stack, mqnames::kTouchdeckProbe);
    fptest::cFpPeerRecorder recorder;
    ASSERT_TRUE(recorder.StartIpc({mqnames::kTouchdeckProbe}));
    // Against the slow joiner: flip pages until a change is seen.
    ASSERT_TRUE(fptest::ResendWithEvents([&] { stack.setCurrentIndex(1 - stack.currentIndex()); },
                                         [&] { return recorder.Count(mqnames::kTopicPageShown) > 0; }));
    const size_t from = recorder.Size();
    stack.setCurrentIndex(1 - stack.currentIndex());
    const int shown = stack.currentIndex();
    probe.sltNote(QStringLiteral("knob"));
    const auto page = recorder.WaitFor(mqnames::kTopicPageShown, Ms(3000), from);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->formOk) << page->formWhy;
    EXPECT_NE(page->body.find("\"Page\":" + std::to_string(shown) + ","), std::string::npos) << page->body;
    const size_t at = page->body.find("\"Grab\":\"") + 8;
    const std::string grab = page->body.substr(at, page->body.find('"', at) - at);
    QImage image(QString::fromStdString(grab));
    ASSERT_FALSE(image.isNull()) << grab;
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_EQ(QColor(image.pixel(160, 120)), shown == 0 ? QColor(Qt::red) : QColor(Qt::blue));
    const auto note = recorder.WaitFor(mqnames::kTopicPageNote, Ms(3000), from);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->body, "{\"Page\":" + std::to_string(shown) + ",\"Note\":\"knob\"}");
    EXPECT_TRUE(note->formOk) << note->formWhy;
}

} // namespace
