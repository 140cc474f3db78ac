/*
 * Models the EEPROM's write path in stages: WriteBytes gathers data in a page buffer, End copies
 * it to mem and starts the write cycle, and Begin refuses the chip's address until Busy reports
 * the cycle over. Reads come straight from mem at the address counter that writes also use. All
 * stages share the slot's state block, so their order within a transfer matters.
 */
#include "SimM24512.h"

#include "Plat.h"
#include "SimContext.h"
#include "SimGpioSysfs.h"
#include "SimJson.h"
#include "SimPromIdentity.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using State = SimM24512State_t;

constexpr uint64_t kDefaultCycleUs = 5000; // tW, the datasheet's maximum

// Starts from an erased chip with WC unwired and the default cycle time, then lets each config
// member override its part.
bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    std::memset(s.mem, 0xFF, sizeof s.mem);
    s.wcGpio = -1;
    s.cycleNs = kDefaultCycleUs * 1000;
    if (config == nullptr)
        return true;
    if (!config->IsObject()) {
        *error = "config is not an object";
        return false;
    }
    int64_t v = 0;
    if (config->HasMember("wcGpio")) {
        if (!SimJsonMemberInt(*config, "wcGpio", &v) || v < 0) {
            *error = "wcGpio is not a line number";
            return false;
        }
        s.wcGpio = int32_t(v);
    }
    if (config->HasMember("writeCycleUs")) {
        if (!SimJsonMemberInt(*config, "writeCycleUs", &v) || v < 0 || v > 1000000) {
            *error = "writeCycleUs must be 0..1000000";
            return false;
        }
        s.cycleNs = uint64_t(v) * 1000;
    }
    if (!config->HasMember("identity"))
        return true;
    std::string note;
    if (!cSimPromIdentity::Provision(s.mem, (*config)["identity"], &note, error))
        return false;
    // Kept in the state so that Describe can show it later; text beyond 127 characters is cut.
    std::snprintf(s.note, sizeof s.note, "%s", note.c_str());
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimM24512>(); }

// Clearing the dirty marks is enough to drop the data: bytes left in page are ignored, and the
// address counter stays where it is.
void Abandon(State& s)
{
    std::memset(s.dirty, 0, sizeof s.dirty);
    s.received = 0;
}

} // namespace

const SimModelInfo_t& cSimM24512::Info()
{
    static const SimModelInfo_t info{"m24512", sizeof(State), &Init, &Create};
    return info;
}

bool cSimM24512::Busy(State& s)
{
    if (s.busyFromNs == 0)
        return false;
    // A writer on another clock (a fake clock in another process) may have
    // started the cycle at a time this clock has not reached: not busy then.
    const uint64_t now = plat::MonotonicNs();
    // With the default cycle of 5,000,000 ns the chip is busy 4,999,999 ns after the start and
    // free at 5,000,000.
    if (now >= s.busyFromNs && now - s.busyFromNs < s.cycleNs)
        return true;
    s.busyFromNs = 0;
    return false;
}

// Only a line level of exactly 1 counts as high; without a wired line or a GPIO slot on the board,
// writes stay enabled.
bool cSimM24512::WriteControlHigh(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    if (s.wcGpio < 0)
        return false;
    const int slot = cSimGpioSysfs::FindSlot(ctx.Image());
    if (slot < 0)
        return false;
    cSimContext gpio = ctx.For(slot);
    return cSimGpioSysfs::LineLevel(gpio, s.wcGpio) == 1;
}

int cSimM24512::Begin(cSimContext& ctx, bool read)
{
    State& s = *ctx.State<State>();
    if (Busy(s)) {
        ++s.busyNacks;
        return ENXIO;
    }
    Abandon(s); // a START before the STOP: no write cycle for earlier data
    // A read keeps the address counter, so writing two address bytes and then reading after a
    // repeated START gives a random read.
    if (!read)
        s.phase = 0;
    return 0;
}

int cSimM24512::WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len)
{
    State& s = *ctx.State<State>();
    for (size_t i = 0; i < len; ++i) {
        if (s.phase == 0) {
            s.addressHigh = data[i];
            s.phase = 1;
        } else if (s.phase == 1) {
            // The counter changes only once both bytes are in: 0x12 then 0x34 gives 0x1234, while
            // a lone first byte leaves it untouched.
            s.pointer = uint16_t(s.addressHigh << 8 | data[i]);
            s.phase = 2;
        } else {
            // WC is sampled for each data byte. A 10-byte message with WC high returns 2, the
            // address bytes, and counts 8 refused; the bus turns the short count into ENXIO.
            if (WriteControlHigh(ctx)) {
                s.refusedBytes += uint32_t(len - i);
                return int(i);
            }
            const uint32_t offset = s.pointer % State::kPage;
            s.page[offset] = data[i];
            s.dirty[offset] = 1;
            ++s.received;
            // Only the low seven bits advance, so after 0x12FF comes 0x1280, not 0x1300.
            s.pointer = uint16_t((s.pointer & ~uint16_t(State::kPage - 1)) | ((offset + 1) % State::kPage));
        }
    }
    return int(len);
}

int cSimM24512::ReadBytes(cSimContext& ctx, uint8_t* data, size_t len)
{
    State& s = *ctx.State<State>();
    for (size_t i = 0; i < len; ++i)
        data[i] = s.mem[s.pointer++]; // the 16-bit counter rolls over to 0
    return 0;
}

void cSimM24512::End(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    s.phase = 0;
    // A read or an address-only write starts no cycle, so acknowledge polling does not make the
    // chip busy again.
    if (s.received == 0)
        return;
    // The counter never left its page while data came in, so its upper bits still name the right
    // page even after a rollover.
    const uint32_t base = s.pointer & ~uint32_t(State::kPage - 1);
    // Copies just the bytes received, so the rest of the page keeps its contents.
    for (uint32_t i = 0; i < State::kPage; ++i)
        if (s.dirty[i] != 0)
            s.mem[base + i] = s.page[i];
    Abandon(s);
    ++s.writeCycles;
    s.busyFromNs = plat::MonotonicNs();
    // 0 stands for no cycle, so a clock reading of 0 is moved to 1 to keep the cycle visible to
    // Busy.
    if (s.busyFromNs == 0)
        s.busyFromNs = 1;
}

int64_t cSimM24512::FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len)
{
    // Bytes 0x01 0x20 give 0x0120. Only the message's start address is offered for matching, not
    // the address of each data byte; a shorter message or a read uses the current counter.
    if (data != nullptr && len >= 2)
        return int64_t(data[0]) << 8 | data[1];
    return ctx.State<State>()->pointer;
}

// Changes mem directly, without page rollover, WC or a write cycle.
int cSimM24512::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    int64_t offset = 0;
    if (args.size() == 1 && args[0] == "blank") {
        std::memset(s.mem, 0xFF, sizeof s.mem);
        return 0;
    }
    // Two digits make one byte, so "AABB" at offset 65534 just fits: 65534 + 2 = 65536.
    if (args.size() == 3 && args[0] == "poke" && SimParseInt(args[1], &offset) && offset >= 0 &&
        args[2].size() % 2 == 0 && offset + int64_t(args[2].size() / 2) <= int64_t(State::kSize)) {
        for (size_t i = 0; i < args[2].size() / 2; ++i) {
            int64_t byte = 0;
            if (!SimParseInt("0x" + args[2].substr(2 * i, 2), &byte)) {
                *message = "poke wants hexadecimal bytes";
                return EINVAL;
            }
            s.mem[offset + int64_t(i)] = uint8_t(byte);
        }
        return 0;
    }
    *message = "inputs: blank | poke OFFSET HEXBYTES";
    return EINVAL;
}

std::string cSimM24512::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "EEPROM 64 KiB: %u write cycles, %u data bytes refused (WC high), %u busy refusals, "
                  "address counter 0x%04x, WC %s%s%s\ninputs: blank | poke OFFSET HEXBYTES\n",
                  s.writeCycles, s.refusedBytes, s.busyNacks, s.pointer,
                  s.wcGpio < 0 ? "not wired" : (WriteControlHigh(ctx) ? "high" : "low"),
                  s.note[0] != 0 ? "\nidentity not provisioned: " : "", s.note);
    return buf;
}
