/*
 * Simulates the register file of the main programmable logic behind /dev/zynq_fpga. Driver calls
 * reach Ioctl, which checks the record and passes it to ReadRegister or WriteRegister; these apply
 * the read-only masks, strobes and indexed memories to the slot's shared state. SetInput plays the
 * signal side on the same state and writes registers directly, past the masks. Delayed events have
 * no timer: a deadline is stored, and the bit appears when ReadRegister next serves that register
 * after the deadline. Init must run first, since it fills the masks and the starting words.
 */
#include "SimFpgaMain.h"

#include "SimContext.h"
#include "SimJson.h"
#include "Plat.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using State = SimFpgaMainState_t;

constexpr uint32_t kMapVersion = 1;
constexpr uint32_t kMapSourceStatus = 11;
constexpr uint32_t kMapRamAddress = 32;
constexpr uint32_t kMapRamData = 34;
constexpr uint32_t kMapSampleWp = 35;
constexpr uint32_t kMapPhaseWp = 36;
constexpr uint32_t kMapControl = 48;
constexpr uint32_t kMapMeterIndex = 54;
constexpr uint32_t kMapMeterPeak = 55;
constexpr uint32_t kMapMeterAverage = 56;
constexpr uint32_t kMapGpioIrq = 81;
constexpr uint32_t kMapEncoderPosition = 82;
constexpr uint32_t kMapEncoderCounts = 86;
constexpr uint32_t kMapVolume = 90;
constexpr uint32_t kMapBalance = 91;
constexpr uint32_t kMapSfpDetect = 96;
constexpr uint32_t kMapMixerAddress = 101;
constexpr uint32_t kMapMixerData = 102;
constexpr uint32_t kMapHdr = 104;
// Bit 31 has two roles: in the volume, balance and mixer address registers its rising edge
// triggers a request, while in the control register it reports that the SDI clocks are ready.
constexpr uint32_t kStrobe = 0x80000000u;
constexpr uint32_t kMapSdiStatus = 50;
constexpr double kWordClockHz = 48000.0;
constexpr const char* kNode = "/dev/zynq_fpga";

// The driver's register record as the kernel reads it (map, value).
struct Record_t {
    // Signed, so Ioctl has to reject negative values before it uses the map as an array index.
    int32_t map;
    uint32_t value;
};

// A set bit in readOnly is one that WriteRegister keeps from the old word. SetInput and the
// configured registers bypass these masks.
void MarkReadOnly(State& s)
{
    // Both ends are included, so the call for kMapRamData to kMapPhaseWp covers maps 34, 35 and
    // 36.
    auto all = [&](uint32_t first, uint32_t last) {
        for (uint32_t m = first; m <= last; ++m)
            s.readOnly[m] = 0xFFFFFFFFu;
    };
    all(kMapVersion, kMapVersion);
    all(kMapSourceStatus, kMapSourceStatus);
    all(kMapRamData, kMapPhaseWp);
    all(kMapSdiStatus, kMapSdiStatus + 3); // SDI status words
    all(kMapMeterPeak, kMapMeterAverage);
    all(80, 89);                 // interrupt counts, encoder positions and counts
    all(92, 92);
    all(94, 94);                 // Dolby detect status and word, set 0
    all(108, 108);
    all(110, 110);               // set 1
    all(kMapHdr, kMapHdr);
    all(112, 131);               // SDI input words
    // Only bit 31 and bits 12-13 are protected; the clock-select code in bits 22-26 must stay
    // writable, because PllInputHz follows it.
    s.readOnly[kMapControl] = 0x80003000u; // SDI clock ready, hardware revision
    // Bits 0-9 belong to the logic. The requested level in bits 16-25 and the strobe in bit 31
    // remain writable, which is how a driver asks for a new level.
    s.readOnly[kMapVolume] = 0x000003FFu;  // current volume
    s.readOnly[kMapBalance] = 0x000003FFu; // current balance
    s.readOnly[kMapSfpDetect] = 0x00010000u; // module detect
}

// Prepares a slot's state from the optional config. On a bad member it returns false with the
// reason in error, and the state may already be partly filled by then.
bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    MarkReadOnly(s);
    // These defaults stand when there is no config or the member is absent.
    int64_t version = 0x24031500, revision = 1;
    bool clockReady = true;
    if (config != nullptr) {
        if (!config->IsObject()) {
            *error = "config is not an object";
            return false;
        }
        if (config->HasMember("version") && !SimJsonMemberInt(*config, "version", &version)) {
            *error = "version is not a number";
            return false;
        }
        // The limit of 3 comes from the register: the revision occupies just bits 12-13 of the
        // control word.
        if (config->HasMember("hwRevision") &&
            (!SimJsonMemberInt(*config, "hwRevision", &revision) || revision < 0 || revision > 3)) {
            *error = "hwRevision must be 0..3";
            return false;
        }
        int64_t delay = 0;
        if (config->HasMember("lockDelayMs") &&
            (!SimJsonMemberInt(*config, "lockDelayMs", &delay) || delay < 0 || delay > 600000)) {
            *error = "lockDelayMs must be 0..600000";
            return false;
        }
        // 0, the default, makes SetLock raise locks at once instead of queuing them.
        s.lockDelayMs = uint32_t(delay);
        auto ready = config->FindMember("sdiClockReady");
        if (ready != config->MemberEnd()) {
            if (!ready->value.IsBool()) {
                *error = "sdiClockReady is not a bool";
                return false;
            }
            clockReady = ready->value.GetBool();
        }
        if (config->HasMember("sdiClockReadyAfterMs")) {
            int64_t after = 0;
            if (!SimJsonMemberInt(*config, "sdiClockReadyAfterMs", &after) || after < 0 || after > 600000) {
                *error = "sdiClockReadyAfterMs must be 0..600000";
                return false;
            }
            if (!clockReady) {
                *error = "sdiClockReady false never lets the clocks come up: no sdiClockReadyAfterMs with it";
                return false;
            }
            // A delay of 0 means ready from the start. It must not set a deadline, since
            // clockReadyAtNs uses 0 for "nothing pending".
            if (after > 0) {
                clockReady = false;
                s.clockReadyAtNs = plat::MonotonicNs() + uint64_t(after) * 1000000ull;
            }
        }
    }
    // These words are set before the configured registers are applied, so an entry under
    // "registers" can replace any of them, read-only bits included.
    s.regs[kMapVersion] = uint32_t(version);
    s.regs[kMapControl] = uint32_t(revision) << 12 | (clockReady ? kStrobe : 0);
    s.regs[kMapSfpDetect] = 0x00010000u; // no SFP module
    // Register words are taken as given: any integer, its low 32 bits kept.
    auto set = [&s](size_t map, int64_t value) { s.regs[map] = uint32_t(value); };
    return config == nullptr || !config->HasMember("registers") ||
           SimJsonRegisters((*config)["registers"], State::kRegisters, INT64_MIN, INT64_MAX, set, error);
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimFpgaMain>(); }

// Range check with both limits included. A missing, unparsable or out-of-range argument gives
// false, which lets SetInput fall through to its common error.
bool Arg(const std::vector<std::string>& args, size_t i, int64_t lo, int64_t hi, int64_t* out)
{
    return i < args.size() && SimParseInt(args[i], out) && *out >= lo && *out <= hi;
}

void SetBits(State& s, uint32_t map, uint32_t mask, bool on)
{
    s.regs[map] = on ? (s.regs[map] | mask) : (s.regs[map] & ~mask);
}

// Any number other than the volume knob maps to balance, so callers must pass one of the two
// knobs; TurnEncoder checks with IsKnob first.
uint32_t KnobMap(int knob) { return knob == cSimFpgaMain::kVolumeKnob ? kMapVolume : kMapBalance; }

// The current field (bits 0-9) of a knob's register moved by delta, held in 0..1023.
void MoveKnobLevel(State& s, int knob, int64_t delta)
{
    const uint32_t map = KnobMap(knob);
    int64_t level = int64_t(s.regs[map] & 0x3FFu) + delta;
    // Clamping in signed 64-bit keeps a turn below zero from wrapping: level 5 moved by -8 becomes
    // 0, and 1020 moved by +8 becomes 1023. The bits above the field, with the request and strobe,
    // are kept.
    level = level < 0 ? 0 : level > 0x3FF ? 0x3FF : level;
    s.regs[map] = (s.regs[map] & ~0x3FFu) | uint32_t(level);
}

bool IsKnob(int n) { return n == cSimFpgaMain::kVolumeKnob || n == cSimFpgaMain::kBalanceKnob; }

// Total lines per frame by the status word's format code (bits 4-7).
double TotalLines(uint32_t format)
{
    switch (format) {
    case 0: return 1125.0; // 1920 x 1080, SMPTE ST 274
    case 1: return 750.0;  // 1280 x 720, SMPTE ST 296
    case 2: return 1125.0; // 2048 x 1080, SMPTE ST 2048-2
    case 3: return 1250.0; // 1920 x 1080, SMPTE 295
    case 8: return 525.0;  // NTSC
    case 9: return 625.0;  // PAL
    // An unknown code yields 0, which makes the product in SdiLineRate 0 as well, the same answer
    // as for an unlocked input.
    default: return 0.0;
    }
}

// Frames per second by the SMPTE ST 352 picture-rate code (bits 0-3).
double FrameRate(uint32_t code)
{
    switch (code) {
    case 2: return 24000.0 / 1001.0;
    case 3: return 24.0;
    case 4: return 48000.0 / 1001.0;
    case 5: return 25.0;
    case 6: return 30000.0 / 1001.0;
    case 7: return 30.0;
    case 8: return 48.0;
    case 9: return 50.0;
    case 10: return 60000.0 / 1001.0;
    case 11: return 60.0;
    default: return 0.0;
    }
}

// The source lock bit of MAP 11 a clock-select code needs (0: the clock is
// always there), or kNoClock for a code that selects nothing.
constexpr uint32_t kNoClock = 0xFFFFFFFFu;
// Codes 3-6 map to lock bits 0-3 and codes 7-10 to bits 8-11. Code 9, for example, gives 8 + 9 - 7
// = bit 10, the bit that the input "lock-sdi 2" sets.
uint32_t LockBitOfClockCode(uint32_t code)
{
    switch (code) {
    case 0:
    case 2: return 0;
    case 1: return 1u << 4;
    case 3:
    case 4:
    case 5:
    case 6: return 1u << (code - 3);
    case 7:
    case 8:
    case 9:
    case 10: return 1u << (8 + code - 7);
    case 11: return 1u << 17;
    default: return kNoClock;
    }
}

} // namespace

const SimModelInfo_t& cSimFpgaMain::Info()
{
    static const SimModelInfo_t info{"zynq-main", sizeof(State), &Init, &Create};
    return info;
}

// Returns null when the node has no slot, or when the slot's model name or state size differs from
// this model's. Both must match before the raw state is cast to State.
SimFpgaMainState_t* cSimFpgaMain::Find(cBoardImage& image)
{
    const int slot = image.FindSlot(kNode);
    if (slot < 0)
        return nullptr;
    const SimSlot_t& entry = image.Slot(slot);
    if (std::strncmp(entry.model, Info().name, sizeof entry.model) != 0 || entry.stateSize != sizeof(State))
        return nullptr;
    return static_cast<State*>(image.State(slot));
}

// True for whatever model sits at the node, so Find may still return null afterwards.
bool cSimFpgaMain::HasNode(cBoardImage& image) { return image.FindSlot(kNode) >= 0; }

// Losing a lock takes effect at once and also cancels a pending one. Gaining a lock waits
// lockDelayMs, if that is set.
void cSimFpgaMain::SetLock(State& s, uint32_t bits, bool locked)
{
    if (!locked) {
        s.regs[kMapSourceStatus] &= ~bits;
        s.pendingLocks &= ~bits;
        return;
    }
    // Without this, asking again for a lock already held would queue it and restart the wait of
    // other sources.
    bits &= ~s.regs[kMapSourceStatus]; // a held lock stays
    if (bits == 0)
        return;
    if (s.lockDelayMs == 0) {
        s.regs[kMapSourceStatus] |= bits;
        return;
    }
    // One wait for every source locking now: the latest restarts it.
    s.pendingLocks |= bits;
    // The pending bits move into MAP 11 when ReadRegister reads that map at or after this time.
    s.pendingLockAtNs = plat::MonotonicNs() + uint64_t(s.lockDelayMs) * 1000000ull;
}

// Lines per second from an SDI status word: total lines per frame times frames per second. The
// word 0x205 has lock bit 9 set, format 0 (1125 lines) and rate code 5 (25 frames), giving 28125
// Hz. Unlocked inputs and unknown codes give 0.
double cSimFpgaMain::SdiLineRate(uint32_t word)
{
    constexpr uint32_t kLocked = 1u << 9;
    if ((word & kLocked) == 0)
        return 0.0;
    return TotalLines((word >> 4) & 0xFu) * FrameRate(word & 0xFu);
}

double cSimFpgaMain::PllInputHz(State& s)
{
    // The clock-select code sits in bits 22-26 of the control word; code 8 is 0x02000000.
    const uint32_t code = (s.regs[kMapControl] >> 22) & 0x1Fu;
    const uint32_t lock = LockBitOfClockCode(code);
    // Goes through ReadRegister rather than the stored word so that a pending lock whose wait has
    // ended counts. Codes needing no lock have a zero mask and pass this test.
    if (lock == kNoClock || (ReadRegister(s, kMapSourceStatus) & lock) != lock)
        return 0.0;
    // For the SDI sources the status word must show lock too, since SdiLineRate checks its own
    // bit. Code 8 reads MAP 51, the status word of input 1.
    if (code >= 7 && code <= 10)
        return SdiLineRate(s.regs[kMapSdiStatus + code - 7]);
    return kWordClockHz;
}

// Serves a register as the driver sees it. Reading may change state, because due clock and lock
// events are applied here; maps without a case return their stored word.
uint32_t cSimFpgaMain::ReadRegister(State& s, uint32_t map)
{
    switch (map) {
    case kMapControl:
        if (s.clockReadyAtNs != 0 && plat::MonotonicNs() >= s.clockReadyAtNs) {
            s.regs[kMapControl] |= kStrobe; // bit 31: SDI clocks ready
            s.clockReadyAtNs = 0;
        }
        return s.regs[kMapControl];
    case kMapSourceStatus:
        if (s.pendingLocks != 0 && plat::MonotonicNs() >= s.pendingLockAtNs) {
            s.regs[kMapSourceStatus] |= s.pendingLocks;
            s.pendingLocks = 0;
        }
        return s.regs[kMapSourceStatus];
    case kMapRamData:
        // The modulo keeps any address the driver wrote inside the memory. A read does not advance
        // the address, so each word needs its own address write.
        return s.measure[s.regs[kMapRamAddress] % State::kMeasureWords];
    case kMapMeterPeak:
    case kMapMeterAverage: {
        uint32_t i = s.regs[kMapMeterIndex];
        // The driver can write any meter index, so one past the last meter reads 0 instead of
        // running off the arrays.
        if (i >= State::kMeters)
            return 0;
        return map == kMapMeterPeak ? s.peak[i] : s.average[i];
    }
    case kMapMixerData: {
        // The strobe bit is not part of the address, so after a strobed write the same register
        // value reads back the word just stored. The data comes from the mixer memory, not from
        // the latch.
        uint32_t a = s.regs[kMapMixerAddress] & ~kStrobe;
        return a < State::kMixerWords ? s.mixer[a] : 0;
    }
    default:
        return s.regs[map];
    }
}

// Applies a driver write. Order matters for the mixer: write the data register first, then the
// address with bit 31 rising, otherwise the previously latched value is stored.
void cSimFpgaMain::WriteRegister(State& s, uint32_t map, uint32_t value)
{
    const uint32_t old = s.regs[map];
    uint32_t next = (old & s.readOnly[map]) | (value & ~s.readOnly[map]);
    // Only a 0 to 1 change counts. A driver must write the register with bit 31 clear before its
    // next request, or that request is ignored.
    const bool strobeRises = (value & kStrobe) != 0 && (old & kStrobe) == 0;
    if ((map == kMapVolume || map == kMapBalance) && strobeRises) {
        // The logic takes the request: the current value follows the requested one.
        next = (next & ~0x3FFu) | ((value >> 16) & 0x3FFu);
        // A volume write of 0x82000000 after a clear strobe requests level 0x200, so the register
        // becomes 0x82000200 and one request is counted.
        ++(map == kMapVolume ? s.volumeStrobes : s.balanceStrobes);
    }
    if (map == kMapMixerData)
        s.mixerLatch = value;
    if (map == kMapMixerAddress && strobeRises) {
        uint32_t a = value & ~kStrobe;
        if (a < State::kMixerWords)
            s.mixer[a] = s.mixerLatch;
        // Strobes are counted even when the address lies beyond the mixer memory and nothing is
        // stored.
        ++s.mixerStrobes;
    }
    s.regs[map] = next;
}

// The encoder number is reduced to 0-3. Turning a knob's encoder also moves its current level.
void cSimFpgaMain::TurnEncoder(State& s, int n, int steps)
{
    uint32_t& position = s.regs[kMapEncoderPosition + uint32_t(n & 3)];
    // Positions are 16 bits and wrap: one step back from 0 gives 0xFFFF, which Describe prints as
    // -1. The position keeps moving even when the knob's level has reached its end.
    position = (position + uint32_t(steps)) & 0xFFFFu;
    if (IsKnob(n & 3))
        MoveKnobLevel(s, n & 3, int64_t(steps) * kKnobStep);
}

void cSimFpgaMain::PressEncoder(State& s, int n)
{
    uint32_t& counts = s.regs[kMapEncoderCounts + uint32_t(n & 3)];
    // Presses are counted in the low half. The mask drops the carry, so 0xFFFF goes to 0 without
    // disturbing the release count above it.
    counts = (counts & 0xFFFF0000u) | ((counts + 1u) & 0xFFFFu);
}

void cSimFpgaMain::ReleaseEncoder(State& s, int n)
{
    uint32_t& counts = s.regs[kMapEncoderCounts + uint32_t(n & 3)];
    // Releases are counted in the high half; on overflow the shift discards the carry and the
    // count returns to 0.
    counts = (counts & 0xFFFFu) | (((counts >> 16) + 1u) << 16);
}

// Turns a knob to an exact level and moves its encoder to match, as if a hand had turned it.
void cSimFpgaMain::TurnKnobTo(State& s, int knob, uint32_t level)
{
    const int64_t from = int64_t(s.regs[KnobMap(knob)] & 0x3FFu);
    const int64_t delta = int64_t(level & 0x3FFu) - from;
    if (delta == 0)
        return;
    int64_t detents = delta / kKnobStep;
    // The division truncates, so a change smaller than one kKnobStep would leave the encoder
    // still; it is reported as one detent in the right direction.
    if (detents == 0)
        detents = delta < 0 ? -1 : 1;
    uint32_t& position = s.regs[kMapEncoderPosition + uint32_t(knob)];
    position = (position + uint32_t(detents)) & 0xFFFFu;
    // Moves by the full difference, not by detents times kKnobStep, so the level lands exactly on
    // the target.
    MoveKnobLevel(s, knob, delta);
}

// Returns 0 or a negative errno. An unknown request or a null argument is turned away before
// anything is logged.
int cSimFpgaMain::Ioctl(cSimContext& ctx, SimFile_t&, unsigned long request, void* arg)
{
    if (request != kRequestRead && request != kRequestWrite)
        return -ENOTTY;
    if (arg == nullptr)
        return -EFAULT;
    Record_t rec;
    std::memcpy(&rec, arg, sizeof rec);
    const bool write = request == kRequestWrite;
    const uint8_t op = write ? SimOp_Write : SimOp_Read;
    int err = 0;
    // The map is checked first, so a bad number neither asks for a fault nor reaches the register
    // arrays.
    if (rec.map < 0 || uint32_t(rec.map) >= State::kRegisters)
        err = EINVAL;
    else if (ctx.Absent())
        err = ENODEV;
    else
        err = ctx.TakeFault(rec.map, write ? SimFault_Write : SimFault_Read);
    State& s = *ctx.State<State>();
    if (err == 0) {
        if (write) {
            WriteRegister(s, uint32_t(rec.map), rec.value);
        } else {
            rec.value = ReadRegister(s, uint32_t(rec.map));
            // Only the value goes back to the caller, and only on success; a failed read leaves
            // the caller's record as it was.
            std::memcpy(static_cast<char*>(arg) + offsetof(Record_t, value), &rec.value, sizeof rec.value);
        }
    }
    // Failed accesses are logged as well. For a failed read the logged value is the one the caller
    // passed in.
    ctx.Log(op, uint32_t(rec.map), &rec.value, sizeof rec.value, err);
    return err != 0 ? -err : 0;
}

// The first word picks the input and its branch also checks the arguments, so a wrong name and a
// bad argument end in the same message. Errors are positive here, unlike in Ioctl. Extra arguments
// are ignored, except by "knob" and "gpio-irq", which need an exact count.
int cSimFpgaMain::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    const std::string what = args.empty() ? std::string() : args[0];
    int64_t a = 0, b = 0, c = 0;
    const int64_t u32 = 0xFFFFFFFFll;
    if (what == "reg" && Arg(args, 1, 0, State::kRegisters - 1, &a) && Arg(args, 2, 0, u32, &b)) {
        s.regs[a] = uint32_t(b); // the logic's own side: read-only bits too
    } else if (what == "meter" && Arg(args, 1, 0, State::kMeters - 1, &a) && Arg(args, 2, 0, 0xFFFF, &b) &&
               Arg(args, 3, 0, 0xFFFF, &c)) {
        s.peak[a] = uint16_t(b);
        s.average[a] = uint16_t(c);
    } else if (what == "meters" && Arg(args, 1, 0, 0xFFFF, &b) && Arg(args, 2, 0, 0xFFFF, &c)) {
        for (uint32_t i = 0; i < State::kMeters; ++i) {
            s.peak[i] = uint16_t(b);
            s.average[i] = uint16_t(c);
        }
    } else if (what == "mem" && Arg(args, 1, 0, State::kMeasureWords - 1, &a) && Arg(args, 2, 0, u32, &b)) {
        s.measure[a] = uint32_t(b);
    } else if (what == "sample-wp" && Arg(args, 1, 0, u32, &a)) {
        s.regs[kMapSampleWp] = uint32_t(a);
    } else if (what == "phase-wp" && Arg(args, 1, 0, u32, &a)) {
        s.regs[kMapPhaseWp] = uint32_t(a);
    } else if (what == "lock-sdi" && Arg(args, 1, 0, 3, &a) && Arg(args, 2, 0, 1, &b)) {
        SetLock(s, 1u << (8 + a), b != 0);
    } else if (what == "lock-madi" && Arg(args, 1, 0, 1, &a)) {
        SetLock(s, 1u << 4, a != 0);
    } else if (what == "dolby" && Arg(args, 1, 0, 1, &a) && Arg(args, 2, 0, u32, &b)) {
        s.regs[a == 0 ? 92 : 108] = uint32_t(b); // the detection status word of set 0 or 1
    } else if (what == "aes" && Arg(args, 1, 0, 0x2000F, &a)) {
        // The word describes bits 0-3 and 17 together: clear bits unlock at once, set bits lock
        // after any delay. "aes 5" drops bits 1, 3 and 17 and locks 0 and 2, leaving the MADI and
        // SDI locks alone.
        SetLock(s, ~uint32_t(a) & 0x2000Fu, false);
        SetLock(s, uint32_t(a) & 0x2000Fu, true);
    } else if (what == "lock-delay" && Arg(args, 1, 0, 600000, &a)) {
        // Applies to locks requested from now on; a wait already running keeps its deadline.
        s.lockDelayMs = uint32_t(a);
    } else if (what == "sdi-status" && Arg(args, 1, 0, 3, &a) && Arg(args, 2, 0, u32, &b)) {
        s.regs[kMapSdiStatus + a] = uint32_t(b);
    } else if (what == "sdi-word" && Arg(args, 1, 0, 4, &a) && Arg(args, 2, 0, 3, &b) && Arg(args, 3, 0, 0xFFF, &c) &&
               112 + 4 * a + b <= 131) {
        // Four words per group: group 2, word 1 is MAP 112 + 8 + 1 = 121. The last, group 4 word
        // 3, is MAP 131.
        s.regs[112 + 4 * a + b] = uint32_t(c);
    } else if (what == "encoder" && Arg(args, 1, 0, 3, &a) && Arg(args, 2, -32768, 65535, &b)) {
        // Sets the position alone. Unlike "turn", this leaves the knob's level where it is.
        s.regs[kMapEncoderPosition + uint32_t(a)] = uint32_t(b) & 0xFFFFu;
        if (Arg(args, 3, 0, u32, &c))
            s.regs[kMapEncoderCounts + uint32_t(a)] = uint32_t(c);
    } else if (what == "turn" && Arg(args, 1, 0, 3, &a) && Arg(args, 2, -32768, 32767, &b)) {
        TurnEncoder(s, int(a), int(b));
    } else if (what == "press" && Arg(args, 1, 0, 3, &a)) {
        PressEncoder(s, int(a));
    } else if (what == "release" && Arg(args, 1, 0, 3, &a)) {
        ReleaseEncoder(s, int(a));
    } else if (what == "knob" && args.size() == 3 && (args[1] == "volume" || args[1] == "balance") &&
               Arg(args, 2, 0, 0x3FF, &b)) {
        TurnKnobTo(s, args[1] == "volume" ? kVolumeKnob : kBalanceKnob, uint32_t(b));
    } else if (what == "gpio-irq" && args.size() == 1) {
        uint32_t& irq = s.regs[kMapGpioIrq];
        // The interrupt count is nine bits wide and goes from 511 back to 0, with the bits above
        // it kept.
        irq = (irq & ~0x1FFu) | ((irq + 1u) & 0x1FFu);
    } else if (what == "hdr" && Arg(args, 1, 0, u32, &a)) {
        s.regs[kMapHdr] = uint32_t(a);
    } else if (what == "revision" && Arg(args, 1, 0, 3, &a)) {
        s.regs[kMapControl] = (s.regs[kMapControl] & ~0x3000u) | uint32_t(a) << 12;
    } else if (what == "sdi-clock-ready" && Arg(args, 1, 0, 1, &a)) {
        SetBits(s, kMapControl, kStrobe, a != 0);
        // Drops any wait still running; otherwise a later read of the control register could raise
        // the bit again after it was cleared here.
        s.clockReadyAtNs = 0;
    } else if (what == "sdi-clock-ready-in" && Arg(args, 1, 1, 600000, &a)) {
        // The clock generator restarts: not ready now, ready a MS later.
        SetBits(s, kMapControl, kStrobe, false);
        s.clockReadyAtNs = plat::MonotonicNs() + uint64_t(a) * 1000000ull;
    } else if (what == "sfp-present" && Arg(args, 1, 0, 1, &a)) {
        SetBits(s, kMapSfpDetect, 0x10000u, a == 0); // the detect line is low when present
    } else {
        *message = "unknown or malformed input; see describe";
        return EINVAL;
    }
    return 0;
}

// Reads the stored words directly, so describing changes nothing. A lock or clock whose wait has
// ended shows here only after ReadRegister has served its register.
std::string cSimFpgaMain::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "logic version 0x%08x revision %u control 0x%08x status 0x%08x\n"
                  "volume 0x%08x (%u requests) balance 0x%08x (%u requests) mixer strobes %u\n"
                  "sample wp %u phase wp %u\n"
                  "inputs: reg MAP VALUE | meter I PEAK AVG | meters PEAK AVG | mem ADDR VALUE |\n"
                  "  sample-wp N | phase-wp N | lock-sdi N 0/1 | lock-madi 0/1 | aes WORD | dolby 0/1 WORD |\n"
                  "  sdi-status N WORD | sdi-word GROUP N WORD | encoder N POS [COUNTS] | hdr WORD |\n"
                  "  revision R | sdi-clock-ready 0/1 | sdi-clock-ready-in MS | sfp-present 0/1 | lock-delay MS |\n"
                  "  turn N STEPS | press N | release N | knob volume|balance LEVEL | gpio-irq\n",
                  s.regs[kMapVersion], (s.regs[kMapControl] >> 12) & 3u, s.regs[kMapControl],
                  s.regs[kMapSourceStatus], s.regs[kMapVolume], s.volumeStrobes, s.regs[kMapBalance],
                  s.balanceStrobes, s.mixerStrobes, s.regs[kMapSampleWp], s.regs[kMapPhaseWp]);
    // Copied out now because buf is reused for the encoder lines below.
    std::string text = buf;
    text += "encoders (position, presses, releases):";
    for (uint32_t n = 0; n < 4; ++n) {
        const uint32_t counts = s.regs[kMapEncoderCounts + n];
        // The cast through int16_t shows a position turned backwards past 0 as negative: 0xFFFE
        // prints as -2.
        std::snprintf(buf, sizeof buf, " %d/%u/%u", int(int16_t(s.regs[kMapEncoderPosition + n])),
                      counts & 0xFFFFu, counts >> 16);
        text += buf;
    }
    std::snprintf(buf, sizeof buf, "; gpio interrupts %u\n", s.regs[kMapGpioIrq] & 0x1FFu);
    return text + buf;
}
