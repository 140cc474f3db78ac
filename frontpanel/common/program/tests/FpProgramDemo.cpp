// The smallest front-panel program on the skeleton: a window of two pages,
// red and blue, each named in the application font and titled like a page
// (the panels' italic title font), with the probe watching them. The
// skeleton's process test runs it. With FP_DEMO_CLOSE_STALL_MS set, the
// window takes that long to go, as a page whose socket cannot close would,
// whatever signals come meanwhile.

#include "FpProbe.h"
#include "FpProgram.h"

#include "widgets/FontFit.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

class DemoWindow : public QWidget
{
public:
    // A hang the stop tests rely on: a signal the program handles (a stray
    // SIGPIPE or SIGALRM) must not end it early, as it would a bare sleep.
    ~DemoWindow() override
    {
        const char* stall = std::getenv("FP_DEMO_CLOSE_STALL_MS");
        if (stall == nullptr)
            return;
        const unsigned long ms = std::strtoul(stall, nullptr, 10);
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        const long ns = until.tv_nsec + static_cast<long>(ms % 1000) * 1000000;
        until.tv_sec += static_cast<time_t>(ms / 1000 + ns / 1000000000);
        until.tv_nsec = ns % 1000000000;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }

    DemoWindow()
    {
        resize(320, 240);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        mpStack = new QStackedWidget(this);
        layout->addWidget(mpStack);
        for (const char* colour : {"red", "blue"}) {
            auto* page = new QWidget;
            page->setStyleSheet(QStringLiteral("background:%1").arg(QLatin1String(colour)));
            (new QLabel(QString::fromLatin1(colour), page))->setGeometry(10, 10, 100, 30);
            auto* title = new QLabel(QStringLiteral("Loudness Settings"), page);
            title->setGeometry(10, 50, 300, 30);
            SetPanelFont(title, 16, true);
            mpStack->addWidget(page);
        }
        mpProbe = new cFpProbe(this);
    }

    void Init() { mpProbe->Watch(this, mpStack); }
    void sltSwitchPage(int page) { mpStack->setCurrentIndex(page); }
    cFpProbe* Probe() const { return mpProbe; }

private:
    QStackedWidget* mpStack = nullptr;
    cFpProbe* mpProbe = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    FpProgramSettings settings;
    settings.name = "FpDemo";
    settings.banner = "DovEvuZira: Front panel demo starting.";
    settings.announceWindow = true;
    settings.makeWindow = [](int, char**) {
        return FpWindowOf(std::make_unique<DemoWindow>(), [](DemoWindow& w) { w.show(); });
    };
    return cFpProgram(std::move(settings)).Run(argc, argv);
}
