#pragma once
// What a platform back end implements. plat:: calls forward to the installed
// back end: cKernelBackend on the board, cSimBackend on a simulated board.
// Tests install their own with plat::InstallBackend.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

class cMemWindow;

class cPlatBackend
{
public:
    cPlatBackend() = default;
    virtual ~cPlatBackend() = default;
    // A back end owns descriptors and mappings of its own.
    cPlatBackend(const cPlatBackend&) = delete;
    cPlatBackend& operator=(const cPlatBackend&) = delete;

    virtual int Open(const char* node, int flags, mode_t mode) = 0;
    virtual int Close(int fd) = 0;
    virtual ssize_t Read(int fd, void* buf, size_t count) = 0;
    virtual ssize_t Write(int fd, const void* buf, size_t count) = 0;
    virtual ssize_t Pread(int fd, void* buf, size_t count, off_t offset) = 0;
    virtual off_t Lseek(int fd, off_t offset, int whence) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int Poll(struct pollfd* fds, nfds_t count, int timeoutMs) = 0;
    // The default knows no node (ENOSYS).
    virtual int Stat(const char* node, struct stat* st);

    virtual cMemWindow* MapWindow(int fd, uint64_t physBase, size_t size) = 0;
    virtual int UnmapWindow(cMemWindow* window) = 0;
    // Simulated windows only (a kernel window is accessed in place).
    virtual bool WindowRead32(int handle, uint32_t offset, uint32_t* value) = 0;
    virtual bool WindowWrite32(int handle, uint32_t offset, uint32_t value) = 0;

    virtual int RunCommand(const std::vector<std::string>& argv, std::string* output) = 0;
    virtual bool IsSimulated() const = 0;
};

namespace plat {
// The back end in use; selected from UNIT_SIM at the first call.
cPlatBackend& Backend();
// Test-only: replaces the back end (null restores selection from UNIT_SIM at
// the next call). Returns the previous one. Not thread-safe against calls in
// flight: install before the code under test runs.
std::unique_ptr<cPlatBackend> InstallBackend(std::unique_ptr<cPlatBackend> backend);
} // namespace plat
