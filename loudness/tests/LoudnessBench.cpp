// Cost of the loudness engine per 100 ms, beside libebur128's cost for the
// same 100 ms of audio (48 kHz stereo), in the same run:
//   EngineBlockUpdate      one block into the engine, averaged over its
//                          one-second cycle (momentary, short-term, the
//                          gated readings and the range once a second);
//   EnginePublishedReading the 12-frame "LoudnessData" of one reading onto
//                          a PUB socket;
//   Libebur128Block        4800 frames into libebur128 and its momentary,
//                          short-term, integrated, range and true-peak readings.
// The engine does not filter: the logic delivers K-weighted block powers.
// The ratios are printed after the table.

#include "LoudCalcBase.h"
#include "LoudConfigUser.h"
#include "LoudnessFrames.h"
#include "PowerScale.h"
#include "conformance/LogicStandIn.h"
#include "conformance/TestSignal.h"
#include "testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <czmq.h>
#include <ebur128.h>

#include <string>

namespace {

cTestSignal& Programme()
{
    static cTestSignal signal = [] {
        cTestSignal s(2);
        s.Programme(20, -24.0, 11).Silence(2).Programme(20, -30.0, 12);
        return s;
    }();
    return signal;
}

std::vector<LogicBlock_t> Blocks()
{
    cLogicStandIn logic(cPowerScale::Card(), {1.0, 1.0}, true);
    std::vector<LogicBlock_t> blocks;
    logic.AddFrames(Programme().Samples().data(), Programme().Frames(), blocks);
    return blocks;
}

void EngineBlockUpdate(benchmark::State& state)
{
    const std::vector<LogicBlock_t> blocks = Blocks();
    LoudConfigUser_t config;
    config.IntegWinSecs = kIntegWinSecsMax;
    config.LraWinTime = kLraWinTimeMax;
    cLoudCalcBase engine(cPowerScale::Card(), config);
    if (engine.LoudCalcInit() != 0) {
        state.SkipWithError("no memory for the engine");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        const LogicBlock_t& b = blocks[i];
        engine.LoudCalcUpdate(b.power == 0 ? 1 : b.power, b.truePeak == 0 ? 1 : b.truePeak);
        benchmark::DoNotOptimize(engine.GetLuData());
        i = i + 1 == blocks.size() ? 0 : i + 1;
    }
}
BENCHMARK(EngineBlockUpdate);

void EnginePublishedReading(benchmark::State& state)
{
    // The benchmark runs this more than once: each run its own endpoint.
    static int run = 0;
    const std::string endpoint = "inproc://loudness-bench-" + std::to_string(++run);
    zsock_t* pub = zsock_new_pub(endpoint.c_str());
    zsock_t* sub = zsock_new_sub(endpoint.c_str(), "LoudnessData");
    if (pub == nullptr || sub == nullptr) {
        state.SkipWithError("no sockets");
        zsock_destroy(&sub);
        zsock_destroy(&pub);
        return;
    }
    zsock_set_rcvtimeo(sub, 10);
    LoudnessData_t data = kLuDataInvalid;
    data.Momentary = -230;
    // Until the subscription has reached the publisher, messages are dropped.
    bool joined = false;
    for (int attempt = 0; attempt < 500 && !joined; ++attempt) {
        const int16_t probe[] = {0};
        SendLoudnessFrames(pub, probe, 1);
        zmsg_t* msg = zmsg_recv(sub);
        joined = msg != nullptr;
        zmsg_destroy(&msg);
    }
    if (!joined)
        state.SkipWithError("the subscriber never joined");
    for (auto _ : state) {
        const int16_t values[] = {data.MaxMomentary, data.Momentary, data.ShortTerm, data.Integrated,
                                  data.Lra,          data.Program,   data.MaxTruePeak, data.TruePeak,
                                  1,                 3,              1};
        SendLoudnessFrames(pub, values, 11);
        zmsg_t* msg = zmsg_recv(sub);
        zmsg_destroy(&msg);
    }
    zsock_destroy(&sub);
    zsock_destroy(&pub);
}
BENCHMARK(EnginePublishedReading);

void Libebur128Block(benchmark::State& state)
{
    // Histogram mode keeps libebur128's integrated and range readings at a
    // constant cost however long the programme (as the engine's bins do).
    ebur128_state* st = ebur128_init(2, 48000,
                                     EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM);
    const float* samples = Programme().Samples().data();
    const size_t blocks = Programme().Frames() / cLogicStandIn::kBlockFrames;
    size_t i = 0;
    double out = 0.0;
    for (auto _ : state) {
        ebur128_add_frames_float(st, samples + i * cLogicStandIn::kBlockFrames * 2, cLogicStandIn::kBlockFrames);
        ebur128_loudness_momentary(st, &out);
        ebur128_loudness_shortterm(st, &out);
        ebur128_loudness_global(st, &out);
        ebur128_loudness_range(st, &out);
        ebur128_true_peak(st, 0, &out);
        benchmark::DoNotOptimize(out);
        i = i + 1 == blocks ? 0 : i + 1;
    }
    ebur128_destroy(&st);
}
BENCHMARK(Libebur128Block);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    testsupport::cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("Libebur128Block", {"EngineBlockUpdate", "EnginePublishedReading"});
    benchmark::Shutdown();
    return 0;
}
