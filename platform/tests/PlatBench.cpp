// Cost of one logic register read through the seam on the simulated board,
// against a plain memory read and a plain system call (the floor under one
// real ioctl on the board), and of a whole 100 ms meter+phase poll. The
// ratios to the system-call floor are printed after the table.
#include "BoardImage.h"
#include "Plat.h"
#include "SimBackend.h"
#include "SimProfile.h"
#include "testsupport/RatioReporter.h"
#include "testsupport/TestRunRoot.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct Record_t {
    int32_t map;
    uint32_t value;
    uint32_t mask;
};

struct Board {
    Board()
    {
        cSimProfile profile;
        cSimProfile::Default("main", &profile);
        std::string error;
        auto image = root.Ok() ? cBoardImage::Create(root.Under("/main.board"), profile, true, &error) : nullptr;
        if (image == nullptr) {
            std::fprintf(stderr, "no simulated board: %s\n", root.Ok() ? error.c_str() : root.Error().c_str());
            std::exit(1);
        }
        plat::InstallBackend(std::make_unique<cSimBackend>(std::move(image)));
        fd = plat::Open("/dev/zynq_fpga", O_RDWR);
    }
    ~Board()
    {
        plat::Close(fd);
        plat::InstallBackend(nullptr);
    }
    testsupport::cTestRunRoot root;
    int fd = -1;
};

Board& TheBoard()
{
    static Board board;
    return board;
}

void BM_PlainMemoryRead(benchmark::State& state)
{
    static volatile uint32_t regs[1024] = {};
    uint32_t map = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(regs[map]);
        map = (map + 7) & 1023;
    }
}
BENCHMARK(BM_PlainMemoryRead);

// A real ioctl on the board is one system call into the register driver: the
// cheapest system call here is the floor under it.
void BM_SyscallFloor(benchmark::State& state)
{
    int fd = open("/dev/null", O_RDONLY);
    for (auto _ : state) {
        int n = 0;
        benchmark::DoNotOptimize(ioctl(fd, FIONREAD, &n));
    }
    close(fd);
}
BENCHMARK(BM_SyscallFloor);

void BM_SimRegisterRead(benchmark::State& state)
{
    Board& b = TheBoard();
    Record_t rec{90, 0, 0};
    for (auto _ : state) {
        rec.map = 90;
        benchmark::DoNotOptimize(plat::Ioctl(b.fd, 0ul, &rec));
    }
}
BENCHMARK(BM_SimRegisterRead);

// One 100 ms poll of the meter and phase readers: 80 x (index write + two
// level reads), a sample block (1 + 80 x 6) and a phase block (1 + 40 x 6).
void BM_SimMeterPhasePoll(benchmark::State& state)
{
    Board& b = TheBoard();
    Record_t rec{0, 0, 0};
    auto access = [&](int map, unsigned long req, uint32_t v) {
        rec.map = map;
        rec.value = v;
        plat::Ioctl(b.fd, req, &rec);
    };
    for (auto _ : state) {
        for (int i = 0; i < 80; ++i) {
            access(54, 1, uint32_t(i));
            access(55, 0, 0);
            access(56, 0, 0);
        }
        access(35, 0, 0);
        for (int i = 0; i < 80 * 3; ++i) {
            access(32, 1, uint32_t(i));
            access(34, 0, 0);
        }
        access(36, 0, 0);
        for (int i = 0; i < 40 * 3; ++i) {
            access(32, 1, uint32_t(4096 + i));
            access(34, 0, 0);
        }
    }
    state.counters["accesses"] = 80 * 3 + 1 + 480 + 1 + 240;
}
BENCHMARK(BM_SimMeterPhasePoll)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    testsupport::cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("BM_SyscallFloor", {"BM_PlainMemoryRead", "BM_SimRegisterRead", "BM_SimMeterPhasePoll"});
    benchmark::Shutdown();
    return 0;
}
