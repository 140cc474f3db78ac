/*
 * Simulates an HDMI transmitter chip together with the monitor plugged into it. All lasting data
 * sits in the slot's state block, reached through the context, so the device object itself keeps
 * none. There is no timer: register accesses, inputs and descriptions call Update, which compares
 * the clock with the time monitor sense is due. An EDID enters through the config or the edid-hex
 * input and is copied to the chip's own memory when a monitor is plugged and the chip is powered
 * up.
 */
#include "SimAdv7511.h"

#include "Plat.h"
#include "SimContext.h"
#include "SimJson.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using State = SimAdv7511State_t;

constexpr uint8_t kRegRevision = 0x00;
constexpr uint8_t kRegEdidAddress = 0x43;
constexpr uint8_t kRegChipIdHigh = 0xF5;
constexpr uint8_t kRegChipIdLow = 0xF6;
constexpr uint8_t kReadOnly[] = {0x00, 0x04, 0x05, 0x06, 0x3D, 0x3E, 0x42, 0xC8, 0xF5, 0xF6};
// Ten minutes. The limit also makes the narrowing of a checked delay to uint32_t lossless.
constexpr uint32_t kMaxSenseMs = 600000;

bool IsReadOnly(uint8_t reg)
{
    for (uint8_t r : kReadOnly)
        if (r == reg)
            return true;
    return false;
}

bool PoweredUp(const State& s) { return (s.regs[cSimAdv7511::kRegPower] & cSimAdv7511::kPowerDown) == 0; }

bool SenseNow(const State& s) { return s.plugged != 0 && plat::MonotonicNs() >= s.senseAtNs; }

// Brings the monitor-sense flag up to date with the plat clock.
void Update(State& s)
{
    const uint8_t sense = SenseNow(s) ? 1 : 0;
    // Flags a change in either direction, and once per change. After a plug with a 200 ms delay,
    // an access at 100 ms finds sense still low, one at 250 ms sets the flag, and later ones leave
    // it alone.
    if (sense != s.senseSeen) {
        s.senseSeen = sense;
        s.regs[cSimAdv7511::kRegInterrupt] |= cSimAdv7511::kIntSense;
    }
}

// The chip reads segment 0 of the EDID over DDC once it is powered up with
// HPD high.
void ReadMonitorEdid(State& s)
{
    // Called after a hot plug and after a power-up, so whichever of the two comes second does the
    // read.
    if (s.plugged == 0 || !PoweredUp(s))
        return;
    // Filled first so that a 128-byte EDID leaves bytes 128 to 255 at 0xFF instead of the previous
    // monitor's data. The copy fits because ParseHex limits edidLen to kEdidMax.
    std::memset(s.memory, 0xFF, sizeof s.memory);
    std::memcpy(s.memory, s.edid, s.edidLen);
    ++s.edidReads;
    s.regs[cSimAdv7511::kRegInterrupt] |= cSimAdv7511::kIntEdidReady;
}

void Plug(State& s, uint32_t senseMs)
{
    s.plugged = 1;
    s.senseMs = senseMs;
    // Widened before multiplying, since 600000 ms is 600000000000 ns and does not fit in 32 bits.
    s.senseAtNs = plat::MonotonicNs() + uint64_t(senseMs) * 1000000ull;
    s.regs[cSimAdv7511::kRegInterrupt] |= cSimAdv7511::kIntHpd;
    // Has to follow the new senseAtNs. Plugging again with a delay while sense is high makes it
    // drop here, which sets the sense flag now and once more when the delay has passed.
    Update(s);
    ReadMonitorEdid(s);
}

// Sense falls at once, without a delay. The chip's EDID memory is left alone and still holds the
// last EDID read.
void Unplug(State& s)
{
    s.plugged = 0;
    s.regs[cSimAdv7511::kRegInterrupt] |= cSimAdv7511::kIntHpd;
    Update(s);
}

// Sets just the fields that need a value, so the state block must arrive zeroed: senseAtNs and the
// interrupt flags, for instance, are not touched here.
bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    s.regs[kRegRevision] = 0x14;
    s.regs[cSimAdv7511::kRegPower] = 0x50; // powered down
    s.regs[kRegEdidAddress] = 0x7E;        // EDID map at 0x3F (8-bit 0x7E)
    s.regs[kRegChipIdHigh] = 0x75;
    s.regs[kRegChipIdLow] = 0x11;
    const rapidjson::Value* monitor = nullptr;
    const rapidjson::Value* edid = nullptr;
    const rapidjson::Value* sense = nullptr;
    if (!SimConfigMember(config, "monitor", &monitor, error) || !SimConfigMember(config, "edid", &edid, error) ||
        !SimConfigMember(config, "senseMs", &sense, error))
        return false;
    // Parses straight into the state. Without an "edid" member edidLen is not set here, and a
    // later EDID read then yields 0xFF bytes.
    if (edid != nullptr && (!edid->IsString() || !cSimAdv7511::ParseHex(edid->GetString(), s.edid, State::kEdidMax,
                                                                         &s.edidLen))) {
        *error = "edid must be hex text of at most 256 bytes";
        return false;
    }
    int64_t ms = 0;
    if (sense != nullptr && (!SimJsonInt(*sense, &ms) || ms < 0 || ms > kMaxSenseMs)) {
        *error = "senseMs must be 0..600000";
        return false;
    }
    s.senseMs = uint32_t(ms);
    if (monitor != nullptr && !monitor->IsBool()) {
        *error = "monitor must be a bool";
        return false;
    }
    // A monitor present at power-on is sensed from the start.
    s.plugged = monitor != nullptr && monitor->GetBool() ? 1 : 0;
    // Matching the two flags keeps the first Update from reporting a sense change for a monitor
    // that was there all along. No EDID is read yet because the chip starts powered down; the
    // write that powers it up does that.
    s.senseSeen = s.plugged;
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimAdv7511>(); }

} // namespace

const SimModelInfo_t& cSimAdv7511::Info()
{
    static const SimModelInfo_t info{"adv7511", sizeof(State), &Init, &Create};
    return info;
}

// Joins digits in pairs, with high holding the first digit or -1 when none is waiting: "4a" stores
// 4, then gives 4 << 4 | 10 = 0x4A. Blanks may even split a pair, but an odd number of digits
// fails. On failure *len is unchanged, though out may already hold some bytes.
bool cSimAdv7511::ParseHex(const std::string& text, uint8_t* out, uint32_t max, uint32_t* len)
{
    uint32_t n = 0;
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = v;
            continue;
        }
        // Tested before the store, so exactly max bytes are accepted and one more fails without
        // writing past the buffer.
        if (n >= max)
            return false;
        out[n++] = uint8_t(high << 4 | v);
        high = -1;
    }
    if (high >= 0)
        return false;
    *len = n;
    return true;
}

uint8_t cSimAdv7511::Register(State& s, uint8_t reg)
{
    Update(s);
    // Worked out from the flags, not stored in regs: a plugged monitor reads 0x40 while its sense
    // is pending and 0x60 after that.
    if (reg == kRegStatus)
        return uint8_t((s.plugged != 0 ? kHpd : 0) | (s.senseSeen != 0 ? kSense : 0));
    return s.regs[reg];
}

SimI2cRegPointer_t& cSimAdv7511::Pointer(cSimContext& ctx) { return ctx.State<State>()->pointer; }

bool cSimAdv7511::WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value)
{
    State& s = *ctx.State<State>();
    // Comes before the write so that a sense change already due is flagged first and can be
    // cleared by this write. Otherwise it would show up as a new interrupt right afterwards.
    Update(s);
    if (IsReadOnly(reg))
        return true; // acknowledged, not taken
    if (reg == kRegInterrupt || reg == kRegInterrupt2) {
        // Clears the flags written as 1: 0xC4 with 0x80 written leaves 0x44.
        s.regs[reg] &= uint8_t(~value);
        return true;
    }
    // Noted before the store because just the change from down to up starts an EDID read. From
    // 0x50, writing 0x10 reads the EDID once, and writing 0x10 again does nothing more.
    const bool wasDown = !PoweredUp(s);
    s.regs[reg] = value;
    if (reg == kRegPower && wasDown && PoweredUp(s))
        ReadMonitorEdid(s);
    return true;
}

uint8_t cSimAdv7511::ReadRegister(cSimContext& ctx, uint8_t reg) { return Register(*ctx.State<State>(), reg); }

int cSimAdv7511::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    int64_t ms = 0;
    if (!args.empty() && args[0] == "plug" && args.size() <= 2) {
        if (args.size() == 2 && (!SimParseInt(args[1], &ms) || ms < 0 || ms > kMaxSenseMs)) {
            *message = "plug takes the monitor-sense delay in ms, 0..600000";
            return EINVAL;
        }
        // The delay is 0 when none was given. Plug stores it over the configured one, and a later
        // edid-hex input uses it again.
        Plug(s, uint32_t(ms));
        return 0;
    }
    if (args.size() == 1 && args[0] == "unplug") {
        Unplug(s);
        return 0;
    }
    if (args.size() == 2 && args[0] == "edid-hex") {
        // Parsed into a local buffer because ParseHex can write bytes before it meets an error; a
        // bad text then leaves the current EDID as it was.
        uint8_t bytes[State::kEdidMax];
        uint32_t len = 0;
        if (!ParseHex(args[1], bytes, State::kEdidMax, &len)) {
            *message = "edid-hex takes hex text of at most 256 bytes";
            return EINVAL;
        }
        std::memcpy(s.edid, bytes, len);
        // Marks how much of edid counts. After a shorter EDID, old bytes remain beyond this length
        // but are not copied to the chip.
        s.edidLen = len;
        // A monitor that changes its EDID pulses HPD.
        if (s.plugged != 0)
            Plug(s, s.senseMs);
        return 0;
    }
    *message = "unknown or malformed input; see describe";
    return EINVAL;
}

std::string cSimAdv7511::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    // Lets a sense change that has come due since the last access show in the text, and sets its
    // interrupt flag as a register read would.
    Update(s);
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "ADV7511: monitor %s, sense %s, %s, EDID %u bytes (%u reads), interrupts 0x%02x\n"
                  "inputs: plug [SENSE_MS] | unplug | edid-hex HEX\n",
                  s.plugged != 0 ? "plugged" : "unplugged", s.senseSeen != 0 ? "high" : "low",
                  PoweredUp(s) ? "powered up" : "powered down", s.edidLen, s.edidReads,
                  unsigned(s.regs[kRegInterrupt]));
    return buf;
}
