// How long a meter reading takes from the hardware manager's publish to the
// front panel: to the meter-data subscriber's signal (it polls every 5 ms),
// and on to the end of the meter page's repaint of a 16-meter audio meter.
// The baseline, measured in the same run, is the transport itself: a plain
// libzmq subscriber waiting on the same kind of local endpoint. Each reading
// is published at a pseudo-random moment within the poll period, so the
// figures cover every phase of the poll timer. Reported per benchmark: the
// mean as the iteration time, the 50th and 99th percentiles and the largest
// latency, the mean as a multiple of the baseline's, and the 99th
// percentile as a share of the goal of two 25-frames-a-second paint periods
// (80 ms).

#include "FpFakePublisher.h"
#include "JsonParseMeterData.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "meters/AudioMeter.h"
#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "style/SystemColor.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/TestRunRoot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <zmq.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kGoalMs = 80.0;
double gBaselineMeanMs = 0.0;

std::string Le16s(int16_t first)
{
    std::string bytes;
    for (int i = 0; i < 16; ++i) {
        const uint16_t u = static_cast<uint16_t>(i == 0 ? first : int16_t(-1200 - 100 * i));
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// A reading whose first peak level carries the sequence number.
std::vector<std::string> Reading(int16_t sequence)
{
    const std::string four(4, '\0');
    return {mqnames::kTopicMeterData, Le16s(sequence), Le16s(-2000), four, four, four, four};
}

// A meter page as the programs have it: it paints its audio meter.
class MeterPage : public QWidget
{
public:
    MeterPage() : mpMeter(new cAudioMeter(this))
    {
        resize(320, 240);
        std::vector<DisplaySlotConfig_t> slotSet(16);
        for (int i = 0; i < 16; ++i) {
            DisplaySlotConfig_t& s = slotSet[i];
            s = DisplaySlotConfig_t{};
            s.DisplayNumber = uint8_t(i + 1);
            std::strcpy(s.ClusterName, i < 8 ? "PGM1" : "PGM2");
            s.ClusterId = uint8_t(i < 8 ? 1 : 2);
            std::strcpy(s.ChanRoute, i % 2 ? "Right" : "Left");
            s.ChannelNumber = uint8_t(i + 1);
            s.PhaseShow = true;
        }
        mpMeter->SetChanConfig(16, slotSet.data(), 0, 16);
    }

    void Show(const MeterData_s* levels)
    {
        (void)mpMeter->SetMeterData(levels); // the latency is measured to a paint either way
        miPending = levels->Peak[0];
        update();
    }

    int16_t miPainted = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        mpMeter->UpdateDisplayContent(&painter);
        miPainted = miPending;
    }

private:
    cAudioMeter* mpMeter;
    int16_t miPending = -1;
};

struct Latencies
{
    std::vector<double> ms;

    void Report(benchmark::State& state, bool baseline)
    {
        if (ms.empty())
            return;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : sorted)
            sum += v;
        const double mean = sum / sorted.size();
        const auto at = [&](double q) {
            return sorted[std::min(sorted.size() - 1, size_t(q * sorted.size()))];
        };
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = sorted.back();
        if (baseline)
            gBaselineMeanMs = mean;
        else if (gBaselineMeanMs > 0)
            state.counters["x_baseline"] = mean / gBaselineMeanMs;
        state.counters["p99_of_goal"] = at(0.99) / kGoalMs;
    }
};

// Runs the event loop for `ms` milliseconds (the poll timer keeps ticking).
void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds or 1 s has passed.
bool RunEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

void BM_RawTransport(benchmark::State& state)
{
    fptest::cFpFakePublisher pub;
    testsupport::cRawZmqSocket sub(ZMQ_SUB);
    if (!pub.BindIpc("latencyRaw.ipc") || !sub.Connect(MqIpcEndpoint("latencyRaw.ipc")) ||
        !sub.Subscribe(mqnames::kTopicMeterData)) {
        state.SkipWithError("endpoints");
        return;
    }
    // Through the slow joiner.
    while (sub.Recv(std::chrono::milliseconds(0)).empty()) {
        pub.Publish(Reading(0));
        RunEventsFor(10);
    }
    while (!sub.Recv(std::chrono::milliseconds(20)).empty()) {
    }
    Latencies latencies;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        pub.Publish(Reading(1));
        const bool got = !sub.Recv(std::chrono::milliseconds(1000)).empty();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!got) {
            state.SkipWithError("reading lost");
            return;
        }
        latencies.ms.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    latencies.Report(state, true);
}

// Publish -> sigNewMeterData (to_page false) or -> end of the page's repaint.
void MeterPath(benchmark::State& state, bool toPage)
{
    fptest::cFpFakePublisher pub;
    const char* name = toPage ? "latencyPage.ipc" : "latencySignal.ipc";
    if (!pub.BindIpc(name)) {
        state.SkipWithError("bind");
        return;
    }
    cJsonParseMeterData sub;
    MeterPage page;
    int16_t signalled = -1;
    QObject::connect(&sub, &cJsonParseMeterData::sigNewMeterData, &sub, [&](MeterData_s* md) {
        signalled = md->Peak[0];
        if (toPage)
            page.Show(md);
    });
    sub.SetupAndRun(name);
    page.show();
    while (signalled < 0) { // through the slow joiner
        pub.Publish(Reading(0));
        RunEventsFor(20);
    }
    RunEventsFor(50);
    Latencies latencies;
    unsigned random = 12345;
    int16_t sequence = 0;
    for (auto _ : state) {
        sequence = int16_t(sequence % 30000 + 1);
        random = random * 1103515245u + 12345u;
        RunEventsFor(int((random >> 16) % cJsonParseMeterData::kPollMs)); // any phase of the tick
        QElapsedTimer clock;
        clock.start();
        pub.Publish(Reading(sequence));
        const bool done =
            RunEventsUntil([&] { return (toPage ? page.miPainted : signalled) == sequence; });
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!done) {
            state.SkipWithError("reading not shown within 1 s");
            return;
        }
        latencies.ms.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    latencies.Report(state, false);
}

void BM_PublishToSignal(benchmark::State& state)
{
    MeterPath(state, false);
}

void BM_PublishToRepaint(benchmark::State& state)
{
    MeterPath(state, true);
}

BENCHMARK(BM_RawTransport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_PublishToSignal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_PublishToRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_FONT_DPI", "96", 1);
    testsupport::cTestRunRoot root; // private message folder
    if (!root.Ok()) {
        std::fprintf(stderr, "run root: %s\n", root.Error().c_str());
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", root.Path().c_str(), 1); // a private 0700 folder
    QApplication app(argc, argv);
    cSysColor::Init();
    cButtonStyle::Init();
    cLabelStyle::Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
