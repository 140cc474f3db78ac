// unit-programme: plays a programme into both simulated boards, as the
// signals at the unit's inputs would reach its logic: every 100 ms each
// meter's peak and RMS word (16 meters per board) and each channel's
// loudness block power and true peak (on the main board in its measurement
// memory, on the analysis card through its channel input). At start both
// boards' first SDI inputs lock (on the main board to a 1080i25 picture,
// whose line rate the logic gives the audio clock); during the last 10 s of
// each music passage the main board's first Dolby detection set reports
// pair 1 as encoded.
//
//   unit-programme [--blocks N] [--card-image PATH]
//
// The boards are the simulated "main" and "card" images under UNIT_ROOT;
// --card-image names the card's image when the card runs under a run root
// of its own (it must exist).
// It prints the passage each time it changes. SIGINT or SIGTERM ends it
// (status 0); a board that cannot be reached ends it with status 1.

#include "Programme.h"

#include "BoardImage.h"
#include "SimBackend.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile sig_atomic_t gStop = 0;

void OnSignal(int)
{
    gStop = 1;
}

constexpr unsigned kMeters = 16;
constexpr uint64_t kDolbyBlocks = 100;

struct Board
{
    std::unique_ptr<cSimBackend> sim;
    int logic = -1;
};

// The board's image under UNIT_ROOT, or the one at path (a board whose
// programs run under another run root).
bool Attach(const char* name, const char* node, const char* path, Board* board)
{
    std::string error;
    if (path == nullptr) {
        board->sim = cSimBackend::ForBoard(name, &error);
    } else if (std::unique_ptr<cBoardImage> image = cBoardImage::Attach(path, &error)) {
        board->sim = std::make_unique<cSimBackend>(std::move(image));
    }
    if (!board->sim) {
        std::fprintf(stderr, "unit-programme: the %s board: %s\n", name, error.c_str());
        return false;
    }
    board->logic = board->sim->Image().FindSlot(node, -1);
    if (board->logic < 0) {
        std::fprintf(stderr, "unit-programme: the %s board has no logic at %s\n", name, node);
        return false;
    }
    return true;
}

bool Input(Board& board, const std::vector<std::string>& args)
{
    std::string message;
    if (board.sim->SetInput(board.logic, args, &message) == 0)
        return true;
    std::fprintf(stderr, "unit-programme: input %s refused: %s\n", args[0].c_str(), message.c_str());
    return false;
}

// The main board's logic keeps its 100 ms loudness blocks in eight banks of
// measurement memory: meter i's block energy (high, then low word) at
// 256 b + 2 i and its true peak at 0x800 + 256 b + i of bank b; having
// filled a bank it moves the sample write pointer (MAP 35) into it (bank 0
// below sample 80, bank b from sample 80 + 128 (b - 1)).
bool PlayMainLoudness(Board& main, uint64_t block, unsigned meter, const ChannelBlock_t& c)
{
    const uint32_t base = 256u * static_cast<uint32_t>(block % 8);
    const uint64_t energy = c.silent ? 0 : cProgramme::MainPower(c.loudness);
    const uint32_t peak = c.silent ? 0 : cProgramme::CardPeak(c.truePeak);
    return Input(main, {"mem", std::to_string(base + 2 * meter), std::to_string(energy >> 32)}) &&
           Input(main, {"mem", std::to_string(base + 2 * meter + 1), std::to_string(energy & 0xFFFFFFFFu)}) &&
           Input(main, {"mem", std::to_string(0x800u + base + meter), std::to_string(peak)});
}

bool PlayBlock(Board& main, Board& card, uint64_t block)
{
    bool ok = true;
    for (unsigned m = 0; m < kMeters && ok; ++m) {
        const ChannelBlock_t c = cProgramme::Channel(block, m);
        const std::string peak = std::to_string(c.silent ? 0 : cProgramme::MeterWord(c.peak));
        const std::string average = std::to_string(c.silent ? 0 : cProgramme::MeterWord(c.average));
        const std::string index = std::to_string(m);
        ok = Input(main, {"meter", index, peak, average}) && PlayMainLoudness(main, block, m, c) &&
             Input(card, {"meter", index, peak, average}) &&
             Input(card, {"channel", index, std::to_string(c.silent ? 0 : cProgramme::CardPower(c.loudness)),
                          std::to_string(c.silent ? 0 : cProgramme::CardPeak(c.truePeak))});
    }
    const uint64_t bank = block % 8;
    ok = ok && Input(main, {"sample-wp", std::to_string(bank == 0 ? 0 : 80 + 128 * (bank - 1))});
    const uint64_t inPassage = block % cProgramme::kPassageBlocks;
    if (ok && cProgramme::PassageOf(block) == Passage_e::Music && inPassage == cProgramme::kPassageBlocks - kDolbyBlocks)
        ok = Input(main, {"dolby", "0", "1"});
    if (ok && cProgramme::PassageOf(block) == Passage_e::Tone && inPassage == 0)
        ok = Input(main, {"dolby", "0", "0"});
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t limit = 0;
    const char* cardImage = nullptr;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 < argc && std::strcmp(argv[i], "--blocks") == 0) {
            limit = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (i + 1 < argc && std::strcmp(argv[i], "--card-image") == 0) {
            cardImage = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: %s [--blocks N] [--card-image PATH]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    Board main, card;
    if (!Attach("main", "/dev/zynq_fpga", nullptr, &main) || !Attach("card", "/dev/mem", cardImage, &card))
        return 1;
    // The main board's receiver status word: 1080-line interlaced picture at
    // 25 frames (ST 352 rate code 5), locked.
    const std::string sdi1080i25 = std::to_string(0x205);
    if (!Input(card, {"clock", "100ms"}) || !Input(card, {"sdi-lock", "0", "1"}) ||
        !Input(main, {"sdi-status", "0", sdi1080i25}) || !Input(main, {"lock-sdi", "0", "1"}))
        return 1;
    std::printf("unit-programme: SDI input 1 locked on both boards (main board: 1080i25)\n");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (uint64_t block = 0; gStop == 0 && (limit == 0 || block < limit); ++block) {
        if (block % cProgramme::kPassageBlocks == 0)
            std::printf("unit-programme: %s\n", cProgramme::NameOf(cProgramme::PassageOf(block)));
        std::fflush(stdout);
        if (!PlayBlock(main, card, block))
            return 1;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * (block + 1)));
    }
    return 0;
}
