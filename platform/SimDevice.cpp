/*
 * Supplies the fallback behaviour of a simulated device, so that a model overrides just the calls
 * it supports. Open and close succeed with no effect, while transfers, ioctls and window accesses
 * fail with negative errno values.
 */
#include "SimDevice.h"

#include <cerrno>

int cSimDevice::Open(cSimContext&, SimFile_t&) { return 0; }
void cSimDevice::Close(cSimContext&, SimFile_t&) {}
ssize_t cSimDevice::Read(cSimContext&, SimFile_t&, void*, size_t) { return -EINVAL; }
ssize_t cSimDevice::Write(cSimContext&, SimFile_t&, const void*, size_t) { return -EINVAL; }
int cSimDevice::Ioctl(cSimContext&, SimFile_t&, unsigned long, void*) { return -ENOTTY; }

// Reports readiness at once for the normal read and write bits requested and drops the rest:
// POLLIN | POLLPRI comes back as POLLIN.
short cSimDevice::PollEvents(cSimContext&, SimFile_t&, short requested)
{
    return short(requested & (POLLIN | POLLOUT | POLLRDNORM | POLLWRNORM));
}

bool cSimDevice::ServesWindow(cSimContext&, uint64_t, size_t) { return false; }
int cSimDevice::WindowRead32(cSimContext&, uint64_t, uint32_t, uint32_t*) { return -EFAULT; }
int cSimDevice::WindowWrite32(cSimContext&, uint64_t, uint32_t, uint32_t) { return -EFAULT; }

// Fails with a positive errno value, unlike the negative ones above.
int cSimDevice::SetInput(cSimContext&, const std::vector<std::string>&, std::string* message)
{
    if (message != nullptr)
        *message = "this device has no inputs";
    return EINVAL;
}

std::string cSimDevice::Describe(cSimContext&) { return std::string(); }
