/*
 * Simulates three memory-mapped register windows of an FPGA card, with a measurement memory in
 * which loudness and phase results appear block by block. CompleteBlock writes the next page of
 * each ring and then moves its write pointer; it is driven by elapsed time, by a reader polling
 * the loudness pointer, or by the "block" input. The time clock has no thread: window accesses and
 * SetInput call AdvanceClock, which makes up the blocks that have fallen due. A reader stores a
 * word index in one register and fetches that word through another.
 */
#include "SimFpgaCard.h"

#include "Plat.h"
#include "SimContext.h"
#include "SimJson.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using State = SimFpgaCardState_t;

// Must stay a power of two, since addresses are split into base and offset by masking with
// kWindowSize - 1.
constexpr uint32_t kWindowSize = 4096;
constexpr uint32_t kLockBit = 1u << 9; // the SDI receiver's lock in its status word

// Measurement window registers.
constexpr uint32_t kIndex = 0x0;
constexpr uint32_t kLoudnessWp = 0x4;
constexpr uint32_t kPhaseWp = 0x8;
constexpr uint32_t kData = 0xC;
constexpr uint32_t kStreamIndices = 0x10; // and 0x14
// SDI window registers.
constexpr uint32_t kVideoSelect = 0x4;
constexpr uint32_t kSdiStatus = 0x14; // input 0, 0x18 input 1
constexpr uint32_t kSdiWord2 = 0x20;  // input 0, 0x24 input 1
// Stream window register.
constexpr uint32_t kStreamWord = 0x20;

// Measurement memory areas.
constexpr uint32_t kPowerArea = 0x000;
// The areas are 0x800 words apart, room for 8 pages of 256 words or 16 pages of 128; more pages
// would run into the next area.
constexpr uint32_t kPeakArea = 0x800;
constexpr uint32_t kPhaseArea = 0x1000;
constexpr uint32_t kMeterArea = 0x1800;
// A channel takes two power words, so channel 79 ends at word 159 of its page and the rest stays
// unused.
constexpr uint32_t kPageWords = 256;
constexpr uint32_t kPhasePageWords = 128;

// At most this many blocks are made up after a long pause of the time
// clock: older pages are overwritten anyway.
constexpr uint64_t kMaxCatchUp = 16;

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimFpgaCard>(); }

// Leaves *clock untouched for an unknown word; SetInput depends on that, as it passes the live
// state field.
bool ParseClock(const std::string& text, uint32_t* clock)
{
    if (text == "off")
        *clock = SimCardClock_Off;
    else if (text == "100ms")
        *clock = SimCardClock_Time;
    else if (text == "reader")
        *clock = SimCardClock_Reader;
    else
        return false;
    return true;
}

const char* ClockName(uint32_t clock)
{
    return clock == SimCardClock_Time ? "100ms" : clock == SimCardClock_Reader ? "reader" : "off";
}

// As though the ring had just completed its last pages: the first block
// moves both pointers.
void ResetRing(State& s)
{
    s.nextLuPage = 0;
    s.nextPhPage = 0;
    // The pointers stand on the last page while the next page is 0, so a reader sees a change as
    // soon as one block is complete.
    s.luWp = cSimFpgaCard::LoudnessPointerOf(State::kLoudnessPages - 1);
    s.phWp = (State::kPhasePages - 1) * kPhasePageWords;
}

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    ResetRing(s);
    s.clock = SimCardClock_Time;
    // Counting starts now, so the first block falls due one full block length after creation.
    s.lastBlockNs = plat::MonotonicNs();
    // A locked HD 1080i/59.94 signal on input 0, nothing on input 1.
    s.sdiStatus[0] = kLockBit | 1u << 12 | 6u;
    const rapidjson::Value* clock = nullptr;
    const rapidjson::Value* sdi = nullptr;
    if (!SimConfigMember(config, "clock", &clock, error) || !SimConfigMember(config, "sdi", &sdi, error))
        return false;
    if (clock != nullptr && (!clock->IsString() || !ParseClock(clock->GetString(), &s.clock))) {
        *error = "clock must be \"off\", \"100ms\" or \"reader\"";
        return false;
    }
    if (sdi != nullptr) {
        int64_t word = 0;
        if (!sdi->IsArray() || sdi->Size() != 2 || !SimJsonInt((*sdi)[0], &word) || word < 0 || word > UINT32_MAX) {
            *error = "sdi must hold the two inputs' status words";
            return false;
        }
        s.sdiStatus[0] = uint32_t(word);
        if (!SimJsonInt((*sdi)[1], &word) || word < 0 || word > UINT32_MAX) {
            *error = "sdi must hold the two inputs' status words";
            return false;
        }
        s.sdiStatus[1] = uint32_t(word);
    }
    return true;
}

// The limits are inclusive and a missing argument fails. *out may be overwritten even when the
// result is false, so callers may use it only after success.
bool Arg(const std::vector<std::string>& args, size_t i, int64_t lo, int64_t hi, int64_t* out)
{
    return i < args.size() && SimParseInt(args[i], out) && *out >= lo && *out <= hi;
}

// An unsigned 64-bit decimal or 0x-hex number, the whole text.
bool ParseU64(const std::string& text, uint64_t* out)
{
    // strtoull would accept a minus sign and wrap the value, turning -1 into the largest number,
    // so signs are refused first.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    // strtoull reports overflow through errno but does not clear it on success, so an old error
    // would look like a new one.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return false;
    *out = v;
    return true;
}

// "CH:POWER:PEAK"
bool ParseLane(const std::string& text, State::Lane_t* lane)
{
    const size_t a = text.find(':');
    // With no first colon b becomes npos as well, and the test below stops before any substr uses
    // the positions.
    const size_t b = a == std::string::npos ? a : text.find(':', a + 1);
    int64_t channel = 0, peak = 0;
    uint64_t power = 0;
    // "3:1000:50" gives channel 3, power 1000 and peak 50. Note that Lane_t is filled in the order
    // channel, peak, power, unlike the text.
    if (b == std::string::npos || !SimParseInt(text.substr(0, a), &channel) || channel < 0 ||
        channel >= int64_t(State::kChannels) || !ParseU64(text.substr(a + 1, b - a - 1), &power) ||
        !SimParseInt(text.substr(b + 1), &peak) || peak < 0 || peak > int64_t(UINT32_MAX))
        return false;
    *lane = State::Lane_t{uint32_t(channel), uint32_t(peak), power};
    return true;
}

// The 64-bit power goes in high word first. Page 1, channel 3 puts it at words 262 and 263 and the
// peak at 0x800 + 259. Page and channel are not checked here; callers keep them in range.
void WritePower(State& s, uint32_t page, uint32_t channel, uint64_t power, uint32_t peak)
{
    s.measure[kPowerArea + page * kPageWords + 2 * channel] = uint32_t(power >> 32);
    s.measure[kPowerArea + page * kPageWords + 2 * channel + 1] = uint32_t(power);
    s.measure[kPeakArea + page * kPageWords + channel] = peak;
}

void AdvanceClock(State& s, uint64_t nowNs)
{
    if (s.clock != SimCardClock_Time)
        return;
    // Without this test the unsigned subtraction below would wrap and report a huge number of
    // blocks due.
    if (nowNs < s.lastBlockNs) { // another process's clock: start over from now
        s.lastBlockNs = nowNs;
        return;
    }
    const uint64_t due = (nowNs - s.lastBlockNs) / cSimFpgaCard::kBlockNs;
    // Moves by whole blocks, so a remainder carries over: after 2.5 block lengths two blocks are
    // due and the half counts towards the next. Blocks the loop below skips are included, so they
    // are not made up on a later call.
    s.lastBlockNs += due * cSimFpgaCard::kBlockNs;
    for (uint64_t n = 0; n < due && n < kMaxCatchUp + s.queueCount; ++n)
        cSimFpgaCard::CompleteBlock(s);
}

// Which window a base is, or -1.
int WindowOf(uint64_t physBase)
{
    if (physBase == cSimFpgaCard::kMeasureBase)
        return 0;
    if (physBase == cSimFpgaCard::kSdiBase)
        return 1;
    if (physBase == cSimFpgaCard::kStreamBase)
        return 2;
    return -1;
}

} // namespace

const SimModelInfo_t& cSimFpgaCard::Info()
{
    static const SimModelInfo_t info{"zynq-card", sizeof(State), &Init, &Create};
    return info;
}

// The first page is shorter than the others in pointer terms: pages 0, 1, 2 and 3 give 0, 80, 208
// and 336. The pointer is therefore not the page's offset in the measurement memory, where pages
// lie 256 words apart.
uint32_t cSimFpgaCard::LoudnessPointerOf(uint32_t page)
{
    return page == 0 ? 0 : 80 + 128 * (page - 1);
}

// Completes one loudness page and one phase page together. The two rings keep their own page
// numbers because their lengths are separate constants.
void cSimFpgaCard::CompleteBlock(State& s)
{
    const uint32_t p = s.nextLuPage % State::kLoudnessPages;
    // The standing levels are written for all channels first, so channels a queued block does not
    // name keep theirs in this page.
    for (uint32_t c = 0; c < State::kChannels; ++c)
        WritePower(s, p, c, s.power[c], s.peak[c]);
    if (s.queueCount > 0) {
        const State::QueuedBlock_t& b = s.queue[s.queueHead];
        // Queued lanes overwrite the standing levels in this page only; s.power and s.peak stay as
        // they are, so the next block returns to them. If a channel is named twice, the later lane
        // wins.
        for (uint32_t i = 0; i < b.lanes && i < State::kLanes; ++i)
            WritePower(s, p, b.lane[i].channel, b.lane[i].power, b.lane[i].peak);
        s.queueHead = (s.queueHead + 1) % State::kQueueBlocks;
        --s.queueCount;
    }
    // Set after the data, so the pointer names a page that is already filled.
    s.luWp = LoudnessPointerOf(p);
    s.nextLuPage = (p + 1) % State::kLoudnessPages;

    const uint32_t q = s.nextPhPage % State::kPhasePages;
    // Each pair takes three consecutive words: pair 2 of page 1 lies at 0x1000 + 128 + 6 and the
    // two words after it.
    for (uint32_t i = 0; i < State::kPairs; ++i)
        for (uint32_t k = 0; k < 3; ++k)
            s.measure[kPhaseArea + q * kPhasePageWords + 3 * i + k] = s.phase[i][k];
    s.phWp = q * kPhasePageWords;
    s.nextPhPage = (q + 1) % State::kPhasePages;
    ++s.blocks;
}

uint32_t cSimFpgaCard::ReadRegister(State& s, uint64_t address, uint64_t nowNs)
{
    // Due blocks come first, so pointers and data match the time of this read.
    AdvanceClock(s, nowNs);
    const uint64_t base = address & ~uint64_t(kWindowSize - 1);
    const uint32_t offset = uint32_t(address & (kWindowSize - 1));
    if (base == kMeasureBase) {
        switch (offset) {
        case kIndex: return s.index;
        case kLoudnessWp:
            // In this mode the read has a side effect: each poll of the loudness pointer completes
            // one block before returning it. Reads of the phase pointer do not, so a reader must
            // poll the loudness pointer to make progress.
            if (s.clock == SimCardClock_Reader)
                CompleteBlock(s);
            return s.luWp;
        case kPhaseWp: return s.phWp;
        // The index wraps here and not when written, so kIndex reads back what was stored. Reading
        // data does not advance it; the reader writes the index for each word.
        case kData: return s.measure[s.index % State::kMeasureWords];
        case kStreamIndices:
        case kStreamIndices + 4: return s.streamIndices[(offset - kStreamIndices) / 4];
        default: return 0;
        }
    }
    if (base == kSdiBase) {
        switch (offset) {
        case kVideoSelect: return s.videoSelect;
        case kSdiStatus:
        // Offsets 0x14 and 0x18 become elements 0 and 1.
        case kSdiStatus + 4: return s.sdiStatus[(offset - kSdiStatus) / 4];
        case kSdiWord2:
        case kSdiWord2 + 4: return s.sdiWord2[(offset - kSdiWord2) / 4];
        default: return 0;
        }
    }
    return base == kStreamBase && offset == kStreamWord ? s.streamWord : 0;
}

// Writes to other offsets are dropped without an error, which makes pointers, data and SDI status
// read-only from the bus.
void cSimFpgaCard::WriteRegister(State& s, uint64_t address, uint32_t value)
{
    const uint64_t base = address & ~uint64_t(kWindowSize - 1);
    const uint32_t offset = uint32_t(address & (kWindowSize - 1));
    if (base == kMeasureBase && offset == kIndex)
        s.index = value;
    else if (base == kMeasureBase && (offset == kStreamIndices || offset == kStreamIndices + 4))
        s.streamIndices[(offset - kStreamIndices) / 4] = value;
    else if (base == kSdiBase && offset == kVideoSelect)
        s.videoSelect = value;
    else if (base == kStreamBase && offset == kStreamWord)
        s.streamWord = value;
}

bool cSimFpgaCard::ServesWindow(cSimContext&, uint64_t physBase, size_t size)
{
    // A mapping may be smaller than the window but must start at its base.
    return WindowOf(physBase) >= 0 && size <= kWindowSize;
}

int cSimFpgaCard::WindowRead32(cSimContext& ctx, uint64_t physBase, uint32_t offset, uint32_t* value)
{
    const uint64_t address = physBase + offset;
    // An absent card takes precedence and does not consume a fault. After either error the
    // register is not read, so a failed poll completes no block in reader mode, and the caller
    // gets 0 in *value.
    int err = ctx.Absent() ? ENODEV : ctx.TakeFault(int64_t(address), SimFault_Read);
    *value = err == 0 ? ReadRegister(*ctx.State<State>(), address, plat::MonotonicNs()) : 0;
    // Failed accesses are logged as well, with the positive error number; the caller gets it
    // negated.
    ctx.Log(SimOp_Read, uint32_t(address), value, sizeof *value, err);
    return err != 0 ? -err : 0;
}

int cSimFpgaCard::WindowWrite32(cSimContext& ctx, uint64_t physBase, uint32_t offset, uint32_t value)
{
    const uint64_t address = physBase + offset;
    int err = ctx.Absent() ? ENODEV : ctx.TakeFault(int64_t(address), SimFault_Write);
    if (err == 0) {
        State& s = *ctx.State<State>();
        // Blocks due before this write are completed first, as they are for a read.
        AdvanceClock(s, plat::MonotonicNs());
        WriteRegister(s, address, value);
    }
    ctx.Log(SimOp_Write, uint32_t(address), &value, sizeof value, err);
    return err != 0 ? -err : 0;
}

int cSimFpgaCard::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    // Blocks already due must be completed with the old levels and the old clock before the input
    // changes them.
    AdvanceClock(s, plat::MonotonicNs());
    const std::string what = args.empty() ? std::string() : args[0];
    int64_t a = 0, b = 0, c = 0, d = 0;
    uint64_t power = 0;
    const int64_t u32 = UINT32_MAX;
    const int64_t channels = State::kChannels;
    if (what == "meter" && Arg(args, 1, 0, channels - 1, &a) && Arg(args, 2, 0, 0xFFFF, &b) &&
        Arg(args, 3, 0, 0xFFFF, &c)) {
        // The peak takes the upper half and the average the lower: "meter 0 1 2" stores
        // 0x00010002. CompleteBlock does not write this area, so the value stays until it is set
        // again.
        s.measure[kMeterArea + a] = uint32_t(b) << 16 | uint32_t(c);
    } else if (what == "meters" && Arg(args, 1, 0, 0xFFFF, &b) && Arg(args, 2, 0, 0xFFFF, &c)) {
        for (uint32_t k = 0; k < State::kChannels; ++k)
            s.measure[kMeterArea + k] = uint32_t(b) << 16 | uint32_t(c);
    } else if (what == "channel" && Arg(args, 1, 0, channels - 1, &a) && args.size() > 2 &&
               ParseU64(args[2], &power) && Arg(args, 3, 0, u32, &b)) {
        // Shows up in the measurement memory from the next completed block on; pages already
        // written keep their old values.
        s.power[a] = power;
        s.peak[a] = uint32_t(b);
    } else if (what == "queue" && args.size() >= 2 && args.size() <= 1 + State::kLanes) {
        if (s.queueCount >= State::kQueueBlocks) {
            *message = "the programme queue is full";
            return ENOSPC;
        }
        // The block is built aside and queued only once all lanes have parsed, so a bad lane
        // leaves the queue unchanged. The argument count checked above keeps lanes within the
        // array.
        State::QueuedBlock_t block{};
        for (size_t i = 1; i < args.size(); ++i) {
            if (!ParseLane(args[i], &block.lane[block.lanes++])) {
                *message = "a queued channel is CH:POWER:PEAK (channel 0..79)";
                return EINVAL;
            }
        }
        // The free slot lies queueCount places after the head, wrapping at the end; this relies on
        // the full queue having been refused above.
        s.queue[(s.queueHead + s.queueCount) % State::kQueueBlocks] = block;
        ++s.queueCount;
    } else if (what == "queue-clear" && args.size() == 1) {
        s.queueHead = 0;
        s.queueCount = 0;
    } else if (what == "block" && (args.size() == 1 || Arg(args, 1, 1, State::kQueueBlocks, &a))) {
        // Works with any clock setting, including "off", which allows stepping block by block.
        for (int64_t n = 0; n < (args.size() == 1 ? 1 : a); ++n)
            CompleteBlock(s);
    } else if (what == "clock" && args.size() == 2 && ParseClock(args[1], &s.clock)) {
        // AdvanceClock leaves this time alone while the clock is not "100ms"; without the restart,
        // switching back would make up blocks for the whole pause.
        s.lastBlockNs = plat::MonotonicNs();
    } else if (what == "lu-wp" && Arg(args, 1, 0, u32, &a)) {
        // Overrides just the visible pointer. The ring position is kept, so the next completed
        // block sets the pointer from its page again.
        s.luWp = uint32_t(a);
    } else if (what == "phase-wp" && Arg(args, 1, 0, u32, &a)) {
        s.phWp = uint32_t(a);
    } else if (what == "pair" && Arg(args, 1, 0, State::kPairs - 1, &a) && Arg(args, 2, 0, u32, &b) &&
               Arg(args, 3, INT32_MIN, u32, &c) && Arg(args, 4, 0, u32, &d)) {
        s.phase[a][0] = uint32_t(b);
        s.phase[a][1] = uint32_t(c); // a negative cross sum as the logic's two's complement word
        s.phase[a][2] = uint32_t(d);
    } else if (what == "mem" && Arg(args, 1, 0, State::kMeasureWords - 1, &a) && Arg(args, 2, 0, u32, &b)) {
        // Writes any word of the measurement memory directly; a later block overwrites it if it
        // lies in the page being filled.
        s.measure[a] = uint32_t(b);
    } else if (what == "sdi-status" && Arg(args, 1, 0, 1, &a) && Arg(args, 2, 0, u32, &b)) {
        s.sdiStatus[a] = uint32_t(b);
    } else if (what == "sdi-word2" && Arg(args, 1, 0, 1, &a) && Arg(args, 2, 0, u32, &b)) {
        s.sdiWord2[a] = uint32_t(b);
    } else if (what == "sdi-lock" && Arg(args, 1, 0, 1, &a) && Arg(args, 2, 0, 1, &b)) {
        // Changes bit 9 alone, so the rest of the status word survives a loss of lock: 0x1206
        // becomes 0x1006 and back.
        s.sdiStatus[a] = b != 0 ? (s.sdiStatus[a] | kLockBit) : (s.sdiStatus[a] & ~kLockBit);
    } else {
        *message = "unknown or malformed input; see show";
        return EINVAL;
    }
    return 0;
}

std::string cSimFpgaCard::Describe(cSimContext& ctx)
{
    // Does not advance the clock, so the block count and pointers are those of the last access or
    // input.
    State& s = *ctx.State<State>();
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "clock %s, %llu blocks, %u queued; loudness wp %u, phase wp %u, index 0x%x\n"
                  "video select %u, SDI status 0x%08x 0x%08x, second words 0x%08x 0x%08x\n"
                  "stream indices 0x%08x 0x%08x, stream word 0x%08x\n"
                  "inputs: meter K PEAK AVG | meters PEAK AVG | channel CH POWER PEAK |\n"
                  "  queue CH:POWER:PEAK... (one programme block, up to 8 channels) | queue-clear |\n"
                  "  block [N] | clock off|100ms|reader | lu-wp N | phase-wp N |\n"
                  "  pair I FIRST CROSS SECOND | mem INDEX WORD | sdi-status N WORD | sdi-word2 N WORD |\n"
                  "  sdi-lock N 0/1\n",
                  ClockName(s.clock), static_cast<unsigned long long>(s.blocks), s.queueCount, s.luWp, s.phWp,
                  s.index, s.videoSelect, s.sdiStatus[0], s.sdiStatus[1], s.sdiWord2[0], s.sdiWord2[1],
                  s.streamIndices[0], s.streamIndices[1], s.streamWord);
    return buf;
}
