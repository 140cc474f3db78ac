// Paint cost of a full redraw of 16 meters (EBU scale, every bar, marker,
// header, phase strip, the scale lines, cluster names and frames) onto a
// 320 x 240 page image, against the cheapest full-page paint (one fill)
// measured in the same run. The goal: a redraw under 5 ms, so 25 redraws a
// second cost under 15 % of a core.

#include "MeterHost.h"

#include "style/ButtonStyle.h"
#include "style/LabelStyle.h"
#include "style/SystemColor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

double gBaselineNs = 0.0;

MeterData_s Frame(int step)
{
    MeterData_s data{};
    for (int i = 0; i < 16; ++i) {
        data.Peak[i] = int16_t(-6000 + ((i * 700 + step * 300) % 6000));
        data.Ave[i] = int16_t(data.Peak[i] - 600);
    }
    data.PhaseIndicator = uint32_t(step) & 0xffu;
    return data;
}

void FillPage(QImage& image)
{
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::black);
}

void BM_PageFill(benchmark::State& state)
{
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        FillPage(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PageFill);

void BM_SixteenMeterRedraw(benchmark::State& state)
{
    cMeterHost host;
    const auto slotSet = Clusters({8, 8});
    host.Meter().SetChanConfig(16, slotSet.data(), 0, 16);
    host.Meter().SetMeterScale(SCALE_EBU);
    host.Meter().ParseRotaryEvent(1);
    host.Meter().SetLoudnessCluster(0);
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const MeterData_s data = Frame(step++);
        benchmark::DoNotOptimize(host.Meter().SetMeterData(&data));
        FillPage(image);
        QPainter painter(&image);
        host.Meter().UpdateDisplayContent(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    const double perRedrawNs = double(clock.nsecsElapsed()) / double(state.iterations());
    state.counters["ms_per_redraw"] = perRedrawNs / 1e6;
    state.counters["core_share_at_25Hz_pct"] = perRedrawNs * 25.0 / 1e9 * 100.0;
    if (gBaselineNs > 0.0)
        state.counters["x_page_fill"] = perRedrawNs / gBaselineNs;
}
BENCHMARK(BM_SixteenMeterRedraw)->Unit(benchmark::kMillisecond);

// The page fill measured once before the benchmarks run, for the ratio.
double MeasurePageFillNs()
{
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    constexpr int kRounds = 2000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRounds; ++i)
        FillPage(image);
    return double(clock.nsecsElapsed()) / kRounds;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    cSysColor::Init();
    cButtonStyle::Init();
    cLabelStyle::Init();
    gBaselineNs = MeasurePageFillNs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
