/*
 * Declares the back end that plat:: calls forward to on the board; it adds no fields, so an object
 * keeps no state of its own between calls.
 */
#pragma once
// The board's back end: every call goes to the kernel, paths resolved under
// the run root (UnitPath).

#include "PlatBackend.h"

class cKernelBackend : public cPlatBackend
{
public:
    int Open(const char* node, int flags, mode_t mode) override;
    int Close(int fd) override;
    ssize_t Read(int fd, void* buf, size_t count) override;
    ssize_t Write(int fd, const void* buf, size_t count) override;
    ssize_t Pread(int fd, void* buf, size_t count, off_t offset) override;
    off_t Lseek(int fd, off_t offset, int whence) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    int Poll(struct pollfd* fds, nfds_t count, int timeoutMs) override;
    // Replaces the base version, which knows no node and fails with ENOSYS.
    int Stat(const char* node, struct stat* st) override;
    cMemWindow* MapWindow(int fd, uint64_t physBase, size_t size) override;
    int UnmapWindow(cMemWindow* window) override;
    // Overridden because the base leaves both window calls pure virtual; a kernel window is
    // accessed in place.
    bool WindowRead32(int handle, uint32_t offset, uint32_t* value) override;
    bool WindowWrite32(int handle, uint32_t offset, uint32_t value) override;
    int RunCommand(const std::vector<std::string>& argv, std::string* output) override;
    bool IsSimulated() const override { return false; }
};
