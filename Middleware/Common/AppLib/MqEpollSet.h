#pragma once
// A set of descriptors the kernel watches for the drop watch's thread
// (MqWatchLoop.h): one wait tells which of them are ready, whatever their
// number. Private to the messaging core.

#include <cstdint>
#include <vector>

class cMqEpollSet
{
public:
    cMqEpollSet();
    ~cMqEpollSet();
    cMqEpollSet(const cMqEpollSet&) = delete;
    cMqEpollSet& operator=(const cMqEpollSet&) = delete;

    // The set's own descriptor: it is ready while one of its members is.
    int Fd() const { return mFd; }
    // Watches fd for `events` (EPOLLIN ...), reported as `key`; a member
    // already in the set has its events and key replaced.
    bool Add(int fd, uint64_t key, uint32_t events) const;
    void Remove(int fd) const;
    // The keys of up to `most` ready members, waiting at most timeoutMs (0:
    // not at all, -1: without limit). Empty on a signal or an error.
    std::vector<uint64_t> Wait(int most, int timeoutMs) const;

private:
    int mFd;
};
