/*
 * Simulates a chip with 16-bit registers behind a spidev node. Ioctl splits requests into SPI
 * messages and bus settings; Message feeds each byte of the transfers through a cFrame, which
 * decodes the command word and reads or writes registers as the bytes pass. The settings live in
 * the same state and decide whether the chip understands the bus at all, so a caller must have a
 * usable mode set before its message. Each chip-select period is counted and logged as one frame.
 */
#include "SimGs12150.h"

#include "SimContext.h"
#include "SimJson.h"

#include <linux/spi/spidev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using State = SimGs12150State_t;

// Limits the sum of all transfer lengths in one message, not each transfer.
constexpr uint32_t kMaxMessageBytes = 4096; // the spidev driver's default buffer
constexpr size_t kHeader = 4;
constexpr uint32_t kDefaultSpeedHz = 20000000;

// Sets the default speed and then loads optional register values, each within 0 to 0xFFFF. A
// config without registers is valid.
bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    s.maxSpeedHz = kDefaultSpeedHz;
    const rapidjson::Value* regs = nullptr;
    if (!SimConfigMember(config, "registers", &regs, error))
        return false;
    auto set = [&s](size_t address, int64_t value) { s.regs[address] = uint16_t(value); };
    return regs == nullptr || SimJsonRegisters(*regs, State::kRegisters, 0, 0xFFFF, set, error);
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimGs12150>(); }

// The chip answers in SPI mode 0, with 8-bit words and the most significant bit first. Zero bits
// per word means 8, as in spidev. Mode bits other than CPHA and CPOL are not looked at, nor is the
// speed.
bool SpiModeUsable(const State& s)
{
    return (s.mode & (SPI_CPHA | SPI_CPOL)) == SPI_MODE_0 && (s.bitsPerWord == 0 || s.bitsPerWord == 8) &&
           s.lsbFirst == 0;
}

// One chip-select period: the command word, then the data bytes.
class cFrame
{
public:
    explicit cFrame(State& s) : mState(s), mbUsable(SpiModeUsable(s)) {}

    // Takes one byte from the host and returns the byte the chip sends in the same clocks. Its
    // place in the frame decides its meaning: 00 00 00 14 12 34 writes 0x1234 to register 0x14,
    // and 80 00 00 14 followed by two bytes of any value reads that register.
    uint8_t Shift(uint8_t mosi)
    {
        mWire.push_back(mosi);
        const size_t pos = mWire.size() - 1;
        if (pos < kHeader) {
            // Byte 0 carries the read flag in bit 7 and stays out of the address; bytes 1 to 3
            // form it, high byte first.
            if (pos > 0)
                mAddress = (mAddress << 8) | mosi;
            return mbUsable ? 0x00 : 0xFF;
        }
        // The address moves on by one after every two data bytes, so one frame can cover a run of
        // registers. From address 0x14, byte 4 and 5 belong to 0x14, byte 6 and 7 to 0x15.
        const uint32_t reg = mAddress + uint32_t((pos - kHeader) / 2);
        const bool high = ((pos - kHeader) % 2) == 0;
        if (IsRead()) {
            uint8_t out = 0xFF;
            if (mbUsable) {
                // A register beyond the table reads as 0, whereas an unusable bus mode gives 0xFF
                // for each byte.
                uint16_t v = reg < State::kRegisters ? mState.regs[reg] : 0;
                out = high ? uint8_t(v >> 8) : uint8_t(v);
            }
            mWire.back() = out; // the log shows what the chip returned
            return out;
        }
        if (high) {
            // The high byte waits here until its low byte arrives, so a register changes as a
            // whole; a frame that ends after the high byte leaves it untouched.
            mHigh = mosi;
        } else if (mbUsable && reg < State::kRegisters) {
            mState.regs[reg] = uint16_t(mHigh << 8 | mosi);
            ++mState.writes;
        }
        return 0x00;
    }

    void Reset()
    {
        mWire.clear();
        mAddress = 0;
        mHigh = 0;
    }
    bool Empty() const { return mWire.empty(); }
    bool IsRead() const { return !mWire.empty() && (mWire[0] & 0x80) != 0; }
    uint32_t Address() const { return mAddress; }
    const std::vector<uint8_t>& Wire() const { return mWire; }

private:
    State& mState;
    bool mbUsable;
    std::vector<uint8_t> mWire;
    uint32_t mAddress = 0;
    uint8_t mHigh = 0;
};

void LogFrame(cSimContext& ctx, const cFrame& frame)
{
    ctx.Log(frame.IsRead() ? SimOp_Read : SimOp_Write, frame.Address(), frame.Wire().data(),
            uint32_t(frame.Wire().size()), 0);
}

} // namespace

const SimModelInfo_t& cSimGs12150::Info()
{
    static const SimModelInfo_t info{"gs12150", sizeof(State), &Init, &Create};
    return info;
}

int cSimGs12150::Ioctl(cSimContext& ctx, SimFile_t&, unsigned long request, void* arg)
{
    if (_IOC_TYPE(request) != SPI_IOC_MAGIC)
        return -ENOTTY;
    if (arg == nullptr)
        return -EFAULT;
    // Messages of any number of transfers share request number 0 and differ in the size field, so
    // number and direction are compared here instead of the full request code.
    if (_IOC_NR(request) == 0 && _IOC_DIR(request) == _IOC_WRITE)
        return Message(ctx, arg, _IOC_SIZE(request));
    return Setting(ctx, request, arg);
}

int cSimGs12150::Message(cSimContext& ctx, void* arg, size_t size)
{
    // The size must be a whole number of transfer structures, which then gives their count.
    if (size == 0 || size % sizeof(spi_ioc_transfer) != 0)
        return -EINVAL;
    const size_t count = size / sizeof(spi_ioc_transfer);
    std::vector<spi_ioc_transfer> xfers(count);
    std::memcpy(xfers.data(), arg, size);
    uint64_t total = 0;
    // All lengths are checked before the first byte is shifted, so a message that is too long
    // changes no register. The 64-bit sum cannot wrap on 32-bit lengths. A transfer without
    // buffers is accepted only at length 0.
    for (const spi_ioc_transfer& x : xfers) {
        total += x.len;
        if ((x.len > 0 && x.tx_buf == 0 && x.rx_buf == 0) || total > kMaxMessageBytes)
            return -EMSGSIZE;
    }
    if (int err = ctx.TakeFault(-1, SimFault_Write); err != 0) {
        ctx.Log(SimOp_Ioctl, 0, nullptr, 0, err);
        return -err;
    }
    State& s = *ctx.State<State>();
    // One frame runs across transfers, so a header sent in one transfer and data read in the next
    // form a single register access. Creating a frame per transfer would take the data for a new
    // header.
    cFrame frame(s);
    for (const spi_ioc_transfer& x : xfers) {
        const auto* tx = reinterpret_cast<const uint8_t*>(uintptr_t(x.tx_buf));
        auto* rx = reinterpret_cast<uint8_t*>(uintptr_t(x.rx_buf));
        for (uint32_t i = 0; i < x.len; ++i) {
            // The outgoing byte is fetched before the reply is stored, so tx and rx may be the
            // same buffer. Without a tx buffer zeros go out, as in a transfer that only reads.
            uint8_t in = frame.Shift(tx != nullptr ? tx[i] : 0);
            if (rx != nullptr)
                rx[i] = in;
        }
        // cs_change ends the chip-select period, so the next byte starts a new command word. The
        // frame must be logged before Reset clears its bytes.
        if (x.cs_change != 0 && !frame.Empty()) {
            ++s.frames;
            LogFrame(ctx, frame);
            frame.Reset();
        }
    }
    // Closes the last frame. It is already empty if the last transfer had cs_change set, and is
    // then not counted twice.
    if (!frame.Empty()) {
        ++s.frames;
        LogFrame(ctx, frame);
    }
    return int(total);
}

int cSimGs12150::Setting(cSimContext& ctx, unsigned long request, void* arg)
{
    State& s = *ctx.State<State>();
    const bool write = _IOC_DIR(request) == _IOC_WRITE;
    uint32_t value = 0;
    if (write)
        std::memcpy(&value, arg, _IOC_SIZE(request) == 1 ? 1 : sizeof value);
    switch (request) {
    // The 8-bit request replaces the low byte and keeps the upper mode bits: 0x100 with a written
    // 3 becomes 0x103. SPI_IOC_WR_MODE32 replaces them all.
    case SPI_IOC_WR_MODE: s.mode = (s.mode & ~0xFFu) | (value & 0xFFu); break;
    case SPI_IOC_WR_MODE32: s.mode = value; break;
    case SPI_IOC_WR_LSB_FIRST: s.lsbFirst = uint8_t(value != 0); break;
    case SPI_IOC_WR_BITS_PER_WORD: s.bitsPerWord = uint8_t(value); break;
    case SPI_IOC_WR_MAX_SPEED_HZ: s.maxSpeedHz = value; break;
    case SPI_IOC_RD_MODE: value = s.mode & 0xFFu; break;
    case SPI_IOC_RD_MODE32: value = s.mode; break;
    case SPI_IOC_RD_LSB_FIRST: value = s.lsbFirst; break;
    case SPI_IOC_RD_BITS_PER_WORD: value = s.bitsPerWord; break;
    case SPI_IOC_RD_MAX_SPEED_HZ: value = s.maxSpeedHz; break;
    default: return -ENOTTY;
    }
    int err = ctx.TakeFault(_IOC_NR(request), write ? SimFault_Write : SimFault_Read);
    // The answer is copied out at the width the request encodes, one byte or four, so a caller's
    // single byte is not overrun. After a fault the caller's buffer stays unchanged.
    if (err == 0 && !write) {
        uint8_t small = uint8_t(value);
        std::memcpy(arg, _IOC_SIZE(request) == 1 ? static_cast<void*>(&small) : static_cast<void*>(&value),
                    _IOC_SIZE(request) == 1 ? 1 : sizeof value);
    }
    ctx.Log(SimOp_Ioctl, _IOC_NR(request), &value, sizeof value, err);
    return err != 0 ? -err : 0;
}

// Sets a register from outside the bus, without a frame and without adding to the write count, so
// the counters show bus traffic alone.
int cSimGs12150::SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message)
{
    State& s = *ctx.State<State>();
    int64_t reg = 0, value = 0;
    if (args.size() == 3 && args[0] == "reg" && SimParseInt(args[1], &reg) && reg >= 0 &&
        reg < int64_t(State::kRegisters) && SimParseInt(args[2], &value) && value >= 0 && value <= 0xFFFF) {
        s.regs[reg] = uint16_t(value);
        return 0;
    }
    *message = "unknown or malformed input; see describe";
    return EINVAL;
}

std::string cSimGs12150::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "GS12150 over spidev: mode 0x%x, %u bits, %u Hz; %u frames, %u register writes\n"
                  "reg 0x00 0x%04x, reg 0x01 0x%04x, reg 0x14 0x%04x, reg 0x7F 0x%04x\n"
                  "inputs: reg ADDR VALUE\n",
                  s.mode, s.bitsPerWord == 0 ? 8u : s.bitsPerWord, s.maxSpeedHz, s.frames, s.writes, s.regs[0],
                  s.regs[1], s.regs[0x14], s.regs[0x7F]);
    return buf;
}
