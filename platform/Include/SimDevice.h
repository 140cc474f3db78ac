#pragma once
// A chip or device model of the simulated board. One object per slot and
// process; the state it models lives in the slot's block of the board image
// (cSimContext::State), never in the object, so every process sees the same
// device. Models follow the device's documented behaviour, not our drivers.
//
// Every call runs with the board lock held. Results: >= 0 on success, -errno
// on failure (the seam turns that into -1/errno for the caller).

#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <vector>

class cSimContext;

// One open descriptor on a simulated node (process-local).
struct SimFile_t {
    int slot = -1;
    int flags = 0;
    std::string path;  // as opened
    std::string rest;  // below the slot's node ("gpio898/value"), empty for a device node
    int64_t pos = 0;
    uint64_t user[4] = {}; // the model's per-descriptor data (I2C_SLAVE address, SPI mode ...)
};

class cSimDevice
{
public:
    virtual ~cSimDevice() = default;

    virtual int Open(cSimContext& ctx, SimFile_t& file);
    virtual void Close(cSimContext& ctx, SimFile_t& file);
    virtual ssize_t Read(cSimContext& ctx, SimFile_t& file, void* buf, size_t count);
    virtual ssize_t Write(cSimContext& ctx, SimFile_t& file, const void* buf, size_t count);
    virtual int Ioctl(cSimContext& ctx, SimFile_t& file, unsigned long request, void* arg);
    // Ready events for poll(); the default is always readable and writable.
    virtual short PollEvents(cSimContext& ctx, SimFile_t& file, short requested);

    // /dev/mem windows: whether this slot serves [physBase, physBase + size).
    virtual bool ServesWindow(cSimContext& ctx, uint64_t physBase, size_t size);
    virtual int WindowRead32(cSimContext& ctx, uint64_t physBase, uint32_t offset, uint32_t* value);
    virtual int WindowWrite32(cSimContext& ctx, uint64_t physBase, uint32_t offset, uint32_t value);

    // Changes made from outside the board (simboard set, tests): a signal
    // arriving, a module plugged in. args[0] names the input. Returns 0, or
    // an errno with a reason in `message`.
    virtual int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message);
    // Human-readable state and the inputs SetInput understands.
    virtual std::string Describe(cSimContext& ctx);
};
