/*
 * Plays the master of one I2C bus for programs that open its device node. Read, Write and the
 * I2C_RDWR ioctl turn their arguments into Message_t lists and end in Transfer, which finds the
 * answering chips through Responders, drives them through Begin, the data phase and End, and logs
 * each message it attempts. The address picked by I2C_SLAVE lives in the open file's user[0],
 * while the counters and the kernel-bound addresses live in the slot's state block.
 */
#include "SimI2cBus.h"

#include "SimContext.h"
#include "SimI2cChip.h"
#include "SimJson.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <memory>

namespace {

using State = SimI2cBusState_t;

// Bounds the recursion of Collect: a chip behind four nested switches is still found, one behind a
// fifth is not.
constexpr int kMaxSwitchDepth = 4;

bool Init(void* state, const rapidjson::Value* config, std::string* error)
{
    State& s = *static_cast<State*>(state);
    const rapidjson::Value* bound = nullptr;
    if (!SimConfigMember(config, "kernelBound", &bound, error))
        return false;
    if (bound == nullptr)
        return true;
    // Checking the size first keeps the appends below within the eight entries of bound; this
    // relies on boundCount starting at 0.
    if (!bound->IsArray() || bound->Size() > State::kMaxBound) {
        *error = "kernelBound must be an array of at most 8 addresses";
        return false;
    }
    for (const rapidjson::Value& v : bound->GetArray()) {
        int64_t a = 0;
        if (!SimJsonInt(v, &a) || a < 0 || a > 0x7F) {
            *error = "kernelBound holds a bad address";
            return false;
        }
        s.bound[s.boundCount++] = uint8_t(a);
    }
    return true;
}

std::unique_ptr<cSimDevice> Create() { return std::make_unique<cSimI2cBus>(); }

// Null when the slot's device is not an I2C chip. Collect drops such slots, which is why Transfer
// can use the result unchecked for the slots it gets.
cSimI2cChip* ChipAt(cSimContext& ctx, int slot) { return dynamic_cast<cSimI2cChip*>(ctx.Device(slot)); }

// Walks the slots of one segment, adds those at the address, then calls itself for the segment
// behind each connected switch channel.
void Collect(cSimContext& ctx, const std::string& segment, uint16_t address, int depth, std::vector<int>* out)
{
    cBoardImage& image = ctx.Image();
    const int count = image.SlotCount();
    for (int s = 0; s < count; ++s) {
        const SimSlot_t& slot = image.Slot(s);
        // An absent switch is skipped before its channels are looked at, so the chips behind it
        // disappear with it.
        if (slot.address < 0 || std::strncmp(slot.node, segment.c_str(), kSimNodeLen) != 0 || image.IsAbsent(s))
            continue;
        cSimI2cChip* chip = ChipAt(ctx, s);
        if (chip == nullptr)
            continue;
        // A match does not end the visit: a switch that answers this address may also lead to a
        // chip with the same address downstream.
        if (slot.address == address)
            out->push_back(s);
        if (depth >= kMaxSwitchDepth)
            continue;
        cSimContext sub = ctx.For(s);
        const uint8_t channels = chip->ConnectedChannels(sub);
        for (int c = 0; c < 8; ++c) {
            if ((channels & (1u << c)) == 0)
                continue;
            char below[kSimNodeLen];
            // The name must match the node of the slots below exactly: channels 0x04 on a switch
            // at 0x77 of "/dev/i2c-1" gives "/dev/i2c-1/0x77/2".
            std::snprintf(below, sizeof below, "%s/0x%02x/%d", segment.c_str(), unsigned(slot.address), c);
            Collect(ctx, below, address, depth + 1, out);
        }
    }
}

} // namespace

const SimModelInfo_t& cSimI2cBus::Info()
{
    static const SimModelInfo_t info{"i2c-bus", sizeof(State), &Init, &Create};
    return info;
}

std::vector<int> cSimI2cBus::Responders(cSimContext& ctx, const std::string& segment, uint16_t address)
{
    std::vector<int> out;
    Collect(ctx, segment, address, 0, &out);
    return out;
}

// Runs the messages in order and stops at the first error. err holds positive errno values
// throughout, while the chips' data calls return negative ones, hence the sign changes.
int cSimI2cBus::Transfer(cSimContext& ctx, const std::vector<Message_t>& messages)
{
    State& bus = *ctx.State<State>();
    const std::string segment(ctx.Image().Slot(ctx.Slot()).node);
    std::vector<int> addressed;                 // chips that saw a START: they all see the STOP
    std::vector<std::vector<uint8_t>> readData(messages.size());
    int err = 0;
    ++bus.transfers;
    for (size_t i = 0; i < messages.size() && err == 0; ++i) {
        const Message_t& m = messages[i];
        const uint8_t op = m.read ? SimOp_Read : SimOp_Write;
        // Taken before Responders is asked, so a fault on the bus slot leaves the chips without
        // even a START.
        err = ctx.TakeFault(m.address, m.read ? SimFault_Read : SimFault_Write);
        std::vector<int> acked;
        if (err == 0) {
            // The result when no chip is found at the address; if chips are found but all refuse,
            // the last refusal's errno replaces it.
            int refused = ENXIO;
            // Looked up afresh for every message, so a channel change made by an earlier message
            // of the same transfer already counts here.
            for (int s : Responders(ctx, segment, m.address)) {
                cSimContext cc = ctx.For(s);
                const int rc = ChipAt(ctx, s)->Begin(cc, m.read);
                if (rc != 0) {
                    refused = rc;
                    continue;
                }
                acked.push_back(s);
                // Keeps each slot once, so a register read made of a write and a read message to
                // one chip still ends in a single End.
                if (std::find(addressed.begin(), addressed.end(), s) == addressed.end())
                    addressed.push_back(s);
            }
            if (acked.empty()) {
                err = refused;
                ++bus.nacks;
            }
        }
        // Chip faults are checked for all acknowledging chips before any data moves, so a fault on
        // one keeps the data from the others too. For a read the buffer holds no message bytes
        // yet, so null is passed.
        for (int s : acked) {
            if (err != 0)
                break;
            cSimContext cc = ctx.For(s);
            err = cc.TakeFault(ChipAt(ctx, s)->FaultAddress(cc, m.read ? nullptr : m.data, m.len),
                               m.read ? SimFault_Read : SimFault_Write);
        }
        if (err == 0 && m.read) {
            std::vector<uint8_t>& out = readData[i];
            out.assign(m.len, 0xFF); // the bus idles high; every chip may pull bits low
            std::vector<uint8_t> one(m.len);
            for (int s : acked) {
                cSimContext cc = ctx.For(s);
                const int rc = ChipAt(ctx, s)->ReadBytes(cc, one.data(), one.size());
                if (rc < 0) {
                    err = -rc;
                    break;
                }
                // Wired-AND: chips returning 0xF0 and 0x3C together read as 0x30.
                for (uint32_t k = 0; k < m.len; ++k)
                    out[k] &= one[k];
            }
        } else if (err == 0) {
            int taken = 0;
            for (int s : acked) {
                cSimContext cc = ctx.For(s);
                const int rc = ChipAt(ctx, s)->WriteBytes(cc, m.data, m.len);
                if (rc < 0) {
                    err = -rc;
                    break;
                }
                // One chip acknowledging a byte is enough on a shared bus. If two chips take 3 and
                // 1 of 3 bytes the message passes; the second alone would leave taken at 1 and
                // fail. A zero-length write passes as soon as its address is acknowledged.
                taken = std::max(taken, rc);
            }
            if (err == 0 && uint32_t(taken) < m.len)
                err = ENXIO; // a data byte was not acknowledged
        }
        const void* logged = m.read ? static_cast<const void*>(readData[i].data()) : m.data;
        if (acked.empty()) {
            ctx.Log(op, m.address, logged, m.read ? 0 : m.len, err);
        } else {
            // After an error readData[i] may still be empty, so a failed read must not offer it as
            // m.len bytes; null is logged instead.
            for (int s : acked)
                ctx.For(s).Log(op, m.address, err == 0 || !m.read ? logged : nullptr, m.len, err);
        }
    }
    // Runs after errors too, because chips may act on the STOP: the EEPROM model stores the bytes
    // it acknowledged there.
    for (int s : addressed) {
        cSimContext cc = ctx.For(s);
        ChipAt(ctx, s)->End(cc);
    }
    if (err != 0)
        return err;
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].read && messages[i].len > 0)
            std::memcpy(messages[i].data, readData[i].data(), messages[i].len);
    return 0;
}

int cSimI2cBus::Open(cSimContext&, SimFile_t& file)
{
    // The bus node has nothing below it; the switch segments are not nodes.
    return file.rest.empty() ? 0 : -ENOENT;
}

// Checks every message before starting, so one bad message means that none of them reaches a chip.
int cSimI2cBus::RdWr(cSimContext& ctx, void* arg)
{
    if (arg == nullptr)
        return -EFAULT;
    struct i2c_rdwr_ioctl_data rdwr;
    std::memcpy(&rdwr, arg, sizeof rdwr);
    if (rdwr.msgs == nullptr || rdwr.nmsgs == 0 || rdwr.nmsgs > kMaxMessages)
        return -EINVAL;
    std::vector<Message_t> messages;
    for (uint32_t i = 0; i < rdwr.nmsgs; ++i) {
        struct i2c_msg m;
        std::memcpy(&m, &rdwr.msgs[i], sizeof m);
        if (m.len > kMaxMessageLen || (m.flags & (I2C_M_TEN | I2C_M_RECV_LEN)) != 0 || m.addr > 0x7F)
            return -EINVAL;
        if (m.len > 0 && m.buf == nullptr)
            return -EFAULT;
        messages.push_back(Message_t{m.addr, (m.flags & I2C_M_RD) != 0, m.buf, m.len});
    }
    const int err = Transfer(ctx, messages);
    return err != 0 ? -err : int(rdwr.nmsgs);
}

int cSimI2cBus::Ioctl(cSimContext& ctx, SimFile_t& file, unsigned long request, void* arg)
{
    State& s = *ctx.State<State>();
    // I2C_SLAVE and I2C_TENBIT carry a plain number in the pointer argument; I2C_FUNCS and
    // I2C_RDWR carry a real pointer.
    const unsigned long value = reinterpret_cast<unsigned long>(arg);
    switch (request) {
    case I2C_SLAVE:
    case I2C_SLAVE_FORCE:
        if (value > 0x7F)
            return -EINVAL;
        // Only I2C_SLAVE respects the kernel's claim; I2C_SLAVE_FORCE goes straight on to store
        // the address.
        if (request == I2C_SLAVE)
            for (uint32_t i = 0; i < s.boundCount && i < State::kMaxBound; ++i)
                if (s.bound[i] == value)
                    return -EBUSY;
        // The offset of one tells address 0 from no choice: 0x50 is stored as 0x51, and Read and
        // Write subtract it again.
        file.user[0] = value + 1; // 0: no address chosen yet
        return 0;
    case I2C_TENBIT:
        return value == 0 ? 0 : -EINVAL;
    // Accepted without effect, as Transfer neither retries nor times out.
    case I2C_RETRIES:
    case I2C_TIMEOUT:
        return 0;
    case I2C_FUNCS: {
        if (arg == nullptr)
            return -EFAULT;
        const unsigned long funcs = I2C_FUNC_I2C;
        std::memcpy(arg, &funcs, sizeof funcs);
        return 0;
    }
    case I2C_RDWR:
        return RdWr(ctx, arg);
    default:
        return -ENOTTY;
    }
}

ssize_t cSimI2cBus::Read(cSimContext& ctx, SimFile_t& file, void* buf, size_t count)
{
    // The caller sees a short count: asking for 10000 bytes returns 8192.
    if (count > kMaxMessageLen)
        count = kMaxMessageLen; // i2c-dev clamps plain reads the same way
    const uint16_t address = uint16_t(file.user[0] == 0 ? 0 : file.user[0] - 1);
    const int err = Transfer(ctx, {Message_t{address, true, static_cast<uint8_t*>(buf), uint32_t(count)}});
    return err != 0 ? -err : ssize_t(count);
}

ssize_t cSimI2cBus::Write(cSimContext& ctx, SimFile_t& file, const void* buf, size_t count)
{
    // Unlike in Read, an oversized count is refused instead of cut, so no partial message goes
    // out.
    if (count > kMaxMessageLen)
        return -EINVAL;
    const uint16_t address = uint16_t(file.user[0] == 0 ? 0 : file.user[0] - 1);
    uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(buf)); // write messages are only read from
    const int err = Transfer(ctx, {Message_t{address, false, data, uint32_t(count)}});
    return err != 0 ? -err : ssize_t(count);
}

std::string cSimI2cBus::Describe(cSimContext& ctx)
{
    State& s = *ctx.State<State>();
    return "I2C bus: " + std::to_string(s.transfers) + " transfers, " + std::to_string(s.nacks) +
           " refused addresses\n";
}
