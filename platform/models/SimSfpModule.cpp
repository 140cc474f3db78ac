/*
 * Simulates an SFP module's two I2C areas over one state: read-only serial-ID bytes reached
 * through pointerA, and a diagnostic area reached through pointerB, with lower registers and
 * selectable upper pages. The bus calls of the class serve the first area; DiagWrite(), DiagRead()
 * and DiagEnd() serve the second. Writes change the working pages, FlashControl() saves these to
 * flash or reverts some of them, and PowerUp() loads them from flash again. Delays are a deadline,
 * busyUntilNs, which Status() compares with the clock. Init() and Input() build and alter the same
 * state.
 */
#include "SimSfpModule.h"

#include "Plat.h"
#include "SimContext.h"
#include "SimJson.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using State = SimSfpModuleState_t;

// Upper registers run from 0x80 to 0xFF and a page array starts at 0x80, so register 0x85 is
// element 5. Registers below 0x80 come from lower, whatever page is selected.
constexpr uint8_t kUpper = 0x80;
constexpr uint8_t kRegPageSelect = 0x7F;
constexpr uint8_t kRegStatus = 0x80;
constexpr uint8_t kRegFlash = 0x81;
constexpr uint8_t kRegPageId = 0xFF;
constexpr uint8_t kStatusReady = 0x02;
constexpr uint8_t kStatusBusy = 0x00;
constexpr uint8_t kStatusLoadError = 0x40;
// Indexes into kPageIds.
constexpr int kController = 0, kProgram = 1, kRefClk = 2, kFlashBacked = 3;
// Audio takes four consecutive indexes, 4 to 7, one per flow, and the decoder follows at 8.
constexpr int kVideo = 3, kAudio0 = 4, kDecoder = 8;

struct Identity_t {
    const char* name;
    const char* pn;
    const char* rev;
};

// Modules of the approved lists: a plain SDI module and the two
// software-defined ones.
Identity_t DefaultIdentity(uint8_t kind)
{
    switch (kind) {
    case SimSfp_St2110: return {"EMBRIONIX", "EB22LC2B-SN", "B2"};
    case SimSfp_St2022: return {"EMBRIONIX", "EB22LCSD-SM", "C3"};
    default: return {"EMBRIONIX", "EB30HD1R-LNR-AL", "A1"};
    }
}

uint64_t Now() { return plat::MonotonicNs(); }
// Replaces an earlier deadline, even a later one. The cast comes before the multiplication because
// the longest delay ReadMs() accepts, 600000 ms, is 6e11 ns and does not fit in 32 bits.
void Busy(State& s, uint32_t ms) { s.busyUntilNs = Now() + uint64_t(ms) * 1000000ull; }

// Pads with spaces and adds no terminating zero; text longer than the field is cut at len.
void PutText(uint8_t* field, size_t len, const char* text)
{
    std::memset(field, ' ', len);
    const size_t n = std::min(len, std::strlen(text));
    std::memcpy(field, text, n);
}

// High byte first: 33000 is 0x80E8 and is stored as 0x80, 0xE8.
void PutBe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void PutBe32(uint8_t* p, uint32_t v)
{
    PutBe16(p, uint16_t(v >> 16));
    PutBe16(p + 2, uint16_t(v));
}

void PutIp(uint8_t* p, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    p[0] = a;
    p[1] = b;
    p[2] = c;
    p[3] = d;
}

// Register r of an upper page.
uint8_t& At(uint8_t* page, uint8_t r) { return page[r - kUpper]; }

// With a config this runs twice: Reset() puts in the default texts, then Init() the configured
// ones.
void FillIdentity(State& s, const Identity_t& id)
{
    s.a0[0] = 0x03; // SFP
    s.a0[1] = 0x04; // serial ID defined by two-wire interface
    PutText(s.a0 + 20, 16, id.name);
    PutText(s.a0 + 40, 16, id.pn);
    PutText(s.a0 + 56, 4, id.rev);
    PutText(s.a0 + 68, 16, "SIM0001");
    s.a0[92] = 0x68; // digital diagnostics, internally calibrated
}

void FillDiagnostics(State& s)
{
    // Temperature counts in 1/256 degree: 41 * 256 + 128 = 10624, stored as 0x29, 0x80. The supply
    // counts in 0.1 mV. SetLower() uses the same scales.
    PutBe16(s.lower + 0x60, uint16_t(int16_t(41 * 256 + 128))); // 41.5 C
    PutBe16(s.lower + 0x62, 33000);                              // 3.3 V
}

// Controller page: a static address from the documentation range.
void FillController(uint8_t* p, uint8_t function)
{
    At(p, 0x83) = function;
    const uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x10, 0x00, 0x01};
    std::memcpy(&At(p, 0x85), mac, 6);
    PutIp(&At(p, 0x8B), 192, 0, 2, 10);
    PutIp(&At(p, 0x8F), 255, 255, 255, 0);
    PutIp(&At(p, 0x93), 192, 0, 2, 1);
    // The 12 bytes are the three addresses just written. ApplyIp() copies them the other way on a
    // commit, so both groups must keep the same order.
    std::memcpy(&At(p, 0x97), &At(p, 0x8B), 12); // configuration = current
    // Exactly 17 characters, ending at 0xB3: no terminating zero is copied, and 0xB4 stays free
    // for the DHCP byte.
    std::memcpy(&At(p, 0xA3), "sfp-sim-module-01", 17);
    At(p, 0xB4) = 0x00;
}

// An entry takes seven bytes from its slot's offset: id, major, minor and a four-byte tag.
// ApplyProgram() has its own copy of the offsets, and the two tables must agree.
void PutPersonality(uint8_t* p, int slot, uint8_t id, uint8_t major, uint8_t minor, uint32_t tag)
{
    static const uint8_t offsets[4] = {0x88, 0x93, 0x9E, 0xA9};
    uint8_t* d = &At(p, offsets[slot]);
    d[0] = id;
    d[1] = major;
    d[2] = minor;
    PutBe32(d + 3, tag);
}

void FillProgram(uint8_t* p, uint8_t kind)
{
    const bool st2110 = kind == SimSfp_St2110;
    PutPersonality(p, 0, st2110 ? 16 : 2, st2110 ? 2 : 1, st2110 ? 1 : 4, st2110 ? 0x16020100u : 0x02010400u);
    PutPersonality(p, 1, st2110 ? 2 : 16, st2110 ? 1 : 2, st2110 ? 4 : 1, st2110 ? 0x02010400u : 0x16020100u);
    // Id 255 marks the slot as empty, and ApplyProgram() will not select it.
    PutPersonality(p, 2, 255, 0, 0, 0);
    PutPersonality(p, 3, 255, 0, 0, 0);
    At(p, 0x82) = 0; // running
    // 0xFF here and at 0x85 means that no request is pending.
    At(p, 0x83) = 0xFF;
    At(p, 0x84) = 0; // default
    At(p, 0x85) = 0xFF;
}

void FillRefClk(uint8_t* p)
{
    At(p, 0x84) = 0x02; // fine locked
    At(p, 0x85) = 1;    // a master is present
    At(p, 0x86) = 0x00; // multicast, automatic
    At(p, 0x87) = 127;
    At(p, 0x88) = 46;
    const uint8_t gm[8] = {0x00, 0x1b, 0x21, 0xff, 0xfe, 0x5a, 0x01, 0x02};
    // gm[0] lands at 0x90 and gm[7] at 0x89.
    for (int i = 0; i < 8; ++i)
        At(p, uint8_t(0x90 - i)) = gm[i]; // stored reversed
    PutBe16(&At(p, 0x9D), 0);
}

// group becomes the last byte of both the multicast MAC and the multicast IP, so the two match:
// group 1 gives 01:00:5E:01:01:01 and 239.1.1.1.
void FillFlowNet(uint8_t* p, uint8_t index, uint8_t group, uint16_t port)
{
    At(p, 0x82) = index;
    const uint8_t mac[6] = {0x01, 0x00, 0x5E, 0x01, 0x01, group};
    std::memcpy(&At(p, 0x83), mac, 6);
    PutIp(&At(p, 0x8B), 192, 0, 2, 50);
    PutIp(&At(p, 0x8F), 239, 1, 1, group);
    PutBe16(&At(p, 0x93), port);
    PutBe16(&At(p, 0x95), port);
    PutBe32(&At(p, 0x97), 0x1000u + group);
    PutBe32(&At(p, 0x9B), 123456u + group);
    At(p, 0xBE) = 0x18; // destination IP and port
}

void FillVideo2110(uint8_t* p)
{
    FillFlowNet(p, 0, 1, 5004);
    At(p, 0xA0) = 0x00; // 1080i59.94
    At(p, 0xA1) = 0xA0;
    At(p, 0xAE) = 0x00;
    At(p, 0xAA) = 0; // video
    At(p, 0xAB) = 96;
    At(p, 0xAC) = 0; // narrow
    At(p, 0xAD) = 1;
}

void FillFlow2022(uint8_t* p)
{
    FillFlowNet(p, 0, 9, 5000);
    At(p, 0xAC) = 0x01; // enabled
    At(p, 0xA0) = 0x80; // HD, interlaced
    At(p, 0xA1) = 0xA0; // 59.94, 1920x1080
    At(p, 0xAE) = 0x00;
    // A 20-bit value is stored left-aligned in three bytes: 0x0ABCD becomes 0x0A, 0xBC, 0xD0.
    const uint32_t rate = 0x0ABCD;
    At(p, 0xD1) = uint8_t(rate >> 12);
    At(p, 0xD2) = uint8_t(rate >> 4);
    At(p, 0xD3) = uint8_t(rate << 4);
    At(p, 0xD4) = 0x01; // alive
}

void FillAudio(uint8_t* p, int flow)
{
    // Flow 0 alone gets addresses and a format; flows 1 to 3 keep zeros there and receive just the
    // two values after this block.
    if (flow == 0) {
        FillFlowNet(p, 1, 2, 5006);
        PutBe16(&At(p, 0xA0), 48000);
        At(p, 0xA2) = 8;
        At(p, 0xA4) = 0; // 1 ms
        At(p, 0xAD) = 1;
    }
    At(p, 0xAA) = 1; // audio
    At(p, 0xAB) = 97;
}

void FillDecoder(uint8_t* p)
{
    // Entry i takes three bytes from 0x82 + 3 * i, so the last one, i = 7, covers 0x97 to 0x99.
    for (int i = 0; i < 8; ++i) {
        uint8_t* e = &At(p, uint8_t(0x82 + 3 * i));
        e[0] = 0;
        e[1] = uint8_t(i);
        e[2] = 1;
    }
    At(p, 0xB2) = 0; // microseconds
}

void FillPages(State& s)
{
    std::memset(s.pages, 0, sizeof s.pages);
    // A plain module keeps its pages zeroed, and PageIndex() finds none for this kind.
    if (s.kind == SimSfp_Plain)
        return;
    // Register 0xFF of a page holds its own id, so a reader can confirm which page it has.
    // WriteDiagRegister() ignores writes to it and Poke() stops short of it.
    for (int i = 0; i < State::kPages; ++i)
        s.pages[i][kRegPageId - kUpper] = cSimSfpModule::kPageIds[i];
    FillController(s.pages[kController], s.kind == SimSfp_St2110 ? 4 : 2);
    FillProgram(s.pages[kProgram], s.kind);
    FillRefClk(s.pages[kRefClk]);
    if (s.kind == SimSfp_St2110)
        FillVideo2110(s.pages[kVideo]);
    else
        FillFlow2022(s.pages[kVideo]);
    for (int n = 0; n < 4; ++n)
        FillAudio(s.pages[kAudio0 + n], n);
    FillDecoder(s.pages[kDecoder]);
}

// A module of that kind fresh from the factory, in the cage.
void Reset(State& s, uint8_t kind)
{
    // The delays are settings read by Init(), so they are carried across the wipe. Everything else
    // is cleared, counters and stuckPage included.
    const uint32_t loadMs = s.loadMs, busyMs = s.busyMs;
    std::memset(&s, 0, sizeof s);
    s.kind = kind;
    s.present = 1;
    s.loadMs = loadMs;
    s.busyMs = busyMs;
    FillIdentity(s, DefaultIdentity(kind));
    FillDiagnostics(s);
    FillPages(s);
    // Flash must start equal to the pages, or the next PowerUp() would load zeros.
    std::memcpy(s.flash, s.pages, sizeof s.flash);
}

// Power-up of an inserted module: what the flash holds, page 0, locked.
void PowerUp(State& s)
{
    // Page edits that were not committed are lost here.
    std::memcpy(s.pages, s.flash, sizeof s.pages);
    s.present = 1;
    s.pointerA = s.pointerB = 0;
    s.unlocked = 0;
    s.wroteData = 0;
    // Page 0 has no entry in kPageIds, so Status() gives a load error until a known page is
    // selected.
    s.lower[kRegPageSelect] = 0;
    s.busyUntilNs = 0;
}

bool ParseKind(const std::string& text, uint8_t* kind)
{
    if (text == "plain")
        *kind = SimSfp_Plain;
    else if (text == "st2110")
        *kind = SimSfp_St2110;
    else if (text == "st2022")
        *kind = SimSfp_St2022;
    else
        return false;
    return true;
}

const char* KindName(uint8_t kind)
{
    return kind == SimSfp_St2110 ? "st2110" : kind == SimSfp_St2022 ? "st2022" : "plain";
}

uint8_t FunctionOf(uint8_t personality)
{
    // Two ids share function 4: loading id 16 sets the controller's function byte to 4, while id 2
    // leaves it at 2.
    if (personality == 16 || personality == 4)
        return 4;
    return personality; // 2 and 9 name their own function
}

void ApplyIp(State& s)
{
    uint8_t* c = s.pages[kController];
    if (At(c, 0xB4) & 0x08) { // DHCP: a lease from the documentation range
        PutIp(&At(c, 0x8B), 198, 51, 100, 20);
        PutIp(&At(c, 0x8F), 255, 255, 255, 0);
        PutIp(&At(c, 0x93), 198, 51, 100, 1);
        // 0xC8 still has bit 0x08 set, so later commits take the DHCP branch again until a write
        // clears that bit.
        At(c, 0xB4) = 0xC8; // in use, succeeded, requested
    } else {
        std::memcpy(&At(c, 0x8B), &At(c, 0x97), 12);
        At(c, 0xB4) = 0x00;
    }
}

// Carries out the requests on the program page: 0x83 names a slot to run, 0x85 a slot to make the
// default. Values of 4 and above and empty slots are ignored, and both bytes go back to 0xFF so
// that a request acts once. On a fresh st2110 module, 1 in 0x83 picks the slot with id 2: 0x82
// becomes 1 and the controller's function 2.
void ApplyProgram(State& s)
{
    static const uint8_t offsets[4] = {0x88, 0x93, 0x9E, 0xA9};
    uint8_t* p = s.pages[kProgram];
    const uint8_t load = At(p, 0x83);
    if (load < 4 && At(p, offsets[load]) != 0xFF) {
        At(p, 0x82) = load;
        At(s.pages[kController], 0x83) = FunctionOf(At(p, offsets[load]));
    }
    const uint8_t def = At(p, 0x85);
    if (def < 4 && At(p, offsets[def]) != 0xFF)
        At(p, 0x84) = def;
    At(p, 0x83) = 0xFF;
    At(p, 0x85) = 0xFF;
}

void FlashControl(State& s, uint8_t value)
{
    // The low three bits choose: 2 unlocks, 3 commits and locks, 0 reverts and locks; other values
    // do nothing.
    switch (value & 0x07) {
    case 2:
        s.unlocked = 1;
        ++s.unlocks;
        Busy(s, s.busyMs);
        break;
    case 3:
        // Both steps come before the copy, so that flash receives their results and not the
        // pending requests.
        ApplyIp(s);
        ApplyProgram(s);
        std::memcpy(s.flash, s.pages, sizeof s.flash);
        s.unlocked = 0;
        ++s.commits;
        Busy(s, s.busyMs);
        break;
    case 0:
        s.unlocked = 0;
        // Reverts the first three pages, the ones that need unlocking. The stream pages after them
        // keep their edits.
        std::memcpy(s.pages, s.flash, sizeof(s.pages[0]) * kFlashBacked);
        break;
    default: break;
    }
}

uint8_t Status(const State& s)
{
    const uint8_t page = s.lower[kRegPageSelect];
    // Comes before the deadline test, so a page that cannot load reports its error at once.
    // Setting stuckPage to 0 ends the simulated fault, since page 0 has no index and gives the
    // error anyway.
    if (cSimSfpModule::PageIndex(s, page) < 0 || page == s.stuckPage)
        return kStatusLoadError;
    return Now() < s.busyUntilNs ? kStatusBusy : kStatusReady;
}

// One register of the diagnostic area; false when the module does not
// acknowledge the byte.
bool WriteDiagRegister(State& s, uint8_t reg, uint8_t value)
{
    // Page select lies below kUpper, so it has to be handled before the read-only test. An unknown
    // page is stored as well, which lets Status() report it, but it starts no load time.
    if (reg == kRegPageSelect) {
        s.lower[kRegPageSelect] = value;
        if (cSimSfpModule::PageIndex(s, value) >= 0)
            Busy(s, s.loadMs);
        return true;
    }
    if (reg < kUpper || reg == kRegStatus || reg == kRegPageId)
        return true; // read-only, ignored
    if (reg == kRegFlash) {
        FlashControl(s, value);
        return true;
    }
    const int index = cSimSfpModule::PageIndex(s, s.lower[kRegPageSelect]);
    // Refuses data when no known page is selected, and on the first three pages while flash is
    // locked. DiagWrite() stops at the refused byte.
    if (index < 0 || (index < kFlashBacked && !s.unlocked))
        return false;
    At(s.pages[index], reg) = value;
    // Leaves the busy period to DiagEnd(), so a transfer of many bytes starts one and not one per
    // byte.
    s.wroteData = 1;
    return true;
}

uint8_t ReadDiagRegister(const State& s, uint8_t reg)
{
    if (reg < kUpper)
        return s.lower[reg];
    // Comes after the lower registers because a plain module still reports temperature and supply.
    if (s.kind == SimSfp_Plain)
        return 0; // no upper pages, no page registers
    if (reg == kRegStatus)
        return Status(s);
    if (reg == kRegFlash)
        return s.unlocked ? 2 : 0;
    // The busy time shows in the status register alone: page bytes can be read before the deadline
    // has passed.
    const int index = cSimSfpModule::PageIndex(s, s.lower[kRegPageSelect]);
    return index < 0 ? 0 : s.pages[index][reg - kUpper];
}

bool Init(void* state, const rapidjson::Value* config, std::string* error);

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimSfpModule>(); }

bool ReadText(const rapidjson::Value& config, const char* name, std::string* out, std::string* error)
{
    auto it = config.FindMember(name);
    if (it == config.MemberEnd())
        return true;
    if (!it->value.IsString() || it->value.GetStringLength() > 16) {
        *error = std::string(name) + " must be a text of at most 16 characters";
        return false;
    }
    *out = it->value.GetString();
    return true;
}

bool ReadMs(const rapidjson::Value& config, const char* name, uint32_t* out, std::string* error)
{
    if (!config.HasMember(name))
        return true;
    int64_t v = 0;
    if (!SimJsonMemberInt(config, name, &v) || v < 0 || v > 600000) {
        *error = std::string(name) + " must be 0..600000";
        return false;
    }
    *out = uint32_t(v);
    return true;
}

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    // The defaults, and any values from the config, must be in place before Reset(), which carries
    // them over.
    s.loadMs = 200;
    s.busyMs = 20;
    if (config == nullptr) {
        Reset(s, SimSfp_St2110);
        return true;
    }
    if (!config->IsObject()) {
        *error = "config is not an object";
        return false;
    }
    uint8_t kind = SimSfp_St2110;
    if (config->HasMember("kind") &&
        (!(*config)["kind"].IsString() || !ParseKind((*config)["kind"].GetString(), &kind))) {
        *error = "kind must be \"plain\", \"st2110\" or \"st2022\"";
        return false;
    }
    if (!ReadMs(*config, "loadMs", &s.loadMs, error) || !ReadMs(*config, "busyMs", &s.busyMs, error))
        return false;
    Reset(s, kind);
    Identity_t id = DefaultIdentity(kind);
    std::string name = id.name, pn = id.pn, rev = id.rev;
    if (!ReadText(*config, "vendorName", &name, error) || !ReadText(*config, "vendorPn", &pn, error) ||
        !ReadText(*config, "vendorRev", &rev, error))
        return false;
    // The struct holds pointers into the three strings. FillIdentity() copies the characters, so
    // the strings need to live only until it returns.
    FillIdentity(s, {name.c_str(), pn.c_str(), rev.c_str()});
    if (config->HasMember("present")) {
        if (!(*config)["present"].IsBool()) {
            *error = "present must be a bool";
            return false;
        }
        // Has to follow Reset(), which marks the module as present.
        s.present = (*config)["present"].GetBool() ? 1 : 0;
    }
    return true;
}

bool ToInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out)
{
    return SimParseInt(text, out) && *out >= lo && *out <= hi;
}

int Poke(State& s, const std::vector<std::string>& args, std::string* message)
{
    int64_t page = 0, offset = 0;
    if (args.size() < 4 || !ToInt(args[1], 0, 255, &page) || !ToInt(args[2], 0x80, 0xFE, &offset)) {
        *message = "poke <page> <offset 0x80..0xfe> <byte>...";
        return EINVAL;
    }
    const int index = cSimSfpModule::PageIndex(s, uint8_t(page));
    // args.size() - 3 is the number of bytes, and the last may go to 0xFE at most, which protects
    // the page id at 0xFF. From offset 0xFE one byte passes (0xFF) and two do not (0x100).
    if (index < 0 || offset + int64_t(args.size()) - 3 > 0xFF) {
        *message = "the module has no such page, or the bytes run past it";
        return EINVAL;
    }
    for (size_t i = 3; i < args.size(); ++i) {
        int64_t v = 0;
        if (!ToInt(args[i], 0, 255, &v)) {
            *message = "bad byte " + args[i];
            return EINVAL;
        }
        // Written to the working page and to flash, so the value survives both a revert and a new
        // insertion.
        s.pages[index][offset - kUpper + int64_t(i) - 3] = uint8_t(v);
        s.flash[index][offset - kUpper + int64_t(i) - 3] = uint8_t(v);
    }
    return 0;
}

int SetLower(State& s, const std::string& name, const std::string& value, std::string* message)
{
    if (name == "temperature" || name == "supply") {
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        const double raw = name == "temperature" ? v * 256.0 : v * 10.0;
        const double lo = name == "temperature" ? -32768 : 0, hi = name == "temperature" ? 32767 : 65535;
        // The tests on end reject text without a number and text with trailing characters; the
        // limits are those of a signed or unsigned 16-bit register.
        if (end == value.c_str() || *end != '\0' || raw < lo || raw > hi) {
            *message = name + " out of range";
            return EINVAL;
        }
        const long r = std::lround(raw);
        // A negative temperature is stored in two's complement: -0.5 gives raw -128, which becomes
        // 0xFF80.
        PutBe16(s.lower + (name == "temperature" ? 0x60 : 0x62), uint16_t(r));
        return 0;
    }
    int64_t v = 0;
    if (!ToInt(value, 0, 255, &v)) {
        *message = name + " takes a byte";
        return EINVAL;
    }
    s.lower[name == "alarm" ? 0x70 : 0x74] = uint8_t(v);
    return 0;
}

} // namespace

// The order is fixed by the index constants: controller, program, reference clock, video, four
// audio flows, decoder. The first kFlashBacked entries are the ones that need unlocking, so a new
// page of that sort must go in front and the constants must move with it.
const uint8_t cSimSfpModule::kPageIds[SimSfpModuleState_t::kPages] = {0x84, 0xFA, 0xF0, 0x90, 0xA0,
                                                                      0xA1, 0xA2, 0xA3, 0xC0};

const SimModelInfo_t& cSimSfpModule::Info()
{
    static const SimModelInfo_t info{"sfp", sizeof(State), &Init, &Create};
    return info;
}

// Turns a page id into an index for pages and flash, or -1 when the module has no such page;
// callers must test for -1 before indexing.
int cSimSfpModule::PageIndex(const State& s, uint8_t page)
{
    if (s.kind == SimSfp_Plain)
        return -1;
    for (int i = 0; i < State::kPages; ++i)
        if (kPageIds[i] == page)
            return i;
    return -1;
}

int cSimSfpModule::Begin(cSimContext& ctx, bool)
{
    return ctx.State<State>()->present ? 0 : ENXIO; // a removed module does not acknowledge
}

int cSimSfpModule::WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len)
{
    if (len > 0)
        ctx.State<State>()->pointerA = data[0];
    return int(len); // the serial-ID area is read-only: data bytes are ignored
}

int cSimSfpModule::ReadBytes(cSimContext& ctx, uint8_t* data, size_t len)
{
    State& s = *ctx.State<State>();
    // pointerA moves on with every byte and is kept, so the next read continues where this one
    // stopped.
    for (size_t i = 0; i < len; ++i)
        data[i] = s.a0[s.pointerA++];
    return 0;
}

int64_t cSimSfpModule::FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len)
{
    return data != nullptr && len > 0 ? data[0] : ctx.State<State>()->pointerA;
}

// The first byte sets the register pointer and the rest go to successive registers. The result
// counts accepted bytes, the pointer byte included: if the first data byte is refused, it is 1 and
// pointerB still names the refused register.
int cSimSfpModule::DiagWrite(State& s, const uint8_t* data, size_t len)
{
    if (len == 0)
        return 0;
    s.pointerB = data[0];
    for (size_t i = 1; i < len; ++i) {
        if (!WriteDiagRegister(s, s.pointerB, data[i]))
            return int(i);
        ++s.pointerB;
    }
    return int(len);
}

void cSimSfpModule::DiagRead(State& s, uint8_t* data, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        data[i] = ReadDiagRegister(s, s.pointerB++);
}

void cSimSfpModule::DiagEnd(State& s)
{
    // A transfer that changed no page byte, such as a read or a page select, starts no write time
    // here.
    if (!s.wroteData)
        return;
    s.wroteData = 0;
    ++s.pageWrites;
    Busy(s, s.busyMs);
}

int cSimSfpModule::Input(State& s, const std::vector<std::string>& args, std::string* message)
{
    if (args.empty()) {
        *message = "inputs: insert [plain|st2110|st2022], remove, temperature <C>, supply <mV>, alarm <byte>, "
                   "warning <byte>, page-stuck <page|0>, poke <page> <offset> <byte>...";
        return EINVAL;
    }
    const std::string& name = args[0];
    if (name == "remove" && args.size() == 1) {
        s.present = 0;
        return 0;
    }
    if (name == "insert" && args.size() <= 2) {
        uint8_t kind = s.kind;
        if (args.size() == 2 && !ParseKind(args[1], &kind)) {
            *message = "unknown kind " + args[1];
            return EINVAL;
        }
        // A named kind puts in a factory-fresh module, even if it is the same kind. Without one
        // the old module returns with its flash, identity and counters intact.
        if (args.size() == 2)
            Reset(s, kind);
        PowerUp(s);
        return 0;
    }
    if ((name == "temperature" || name == "supply" || name == "alarm" || name == "warning") && args.size() == 2)
        return SetLower(s, name, args[1], message);
    int64_t page = 0;
    if (name == "page-stuck" && args.size() == 2 && ToInt(args[1], 0, 255, &page)) {
        s.stuckPage = uint8_t(page);
        return 0;
    }
    if (name == "poke")
        return Poke(s, args, message);
    *message = "unknown input " + name;
    return EINVAL;
}

int cSimSfpModule::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    return Input(*ctx.State<State>(), args, message);
}

std::string cSimSfpModule::Text(const State& s)
{
    // The fields carry no terminating zero, so they are copied into zeroed buffers one byte
    // longer. A field of spaces ends up as an empty string.
    char name[17] = {}, pn[17] = {};
    std::memcpy(name, s.a0 + 20, 16);
    std::memcpy(pn, s.a0 + 40, 16);
    for (char* t : {name, pn}) // the fields are space padded
        for (int i = 15; i >= 0 && t[i] == ' '; --i)
            t[i] = '\0';
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s %s module \"%s\" \"%s\", page 0x%02x, flash %s, %u commits\n",
                  s.present ? "present" : "removed", KindName(s.kind), name, pn, s.lower[kRegPageSelect],
                  s.unlocked ? "unlocked" : "locked", s.commits);
    return buf;
}

std::string cSimSfpModule::Describe(cSimContext& ctx) { return Text(*ctx.State<State>()); }
