/*
 * Wraps one epoll descriptor and reports ready members by the caller's key instead of by
 * descriptor.
 */
#include "MqEpollSet.h"

#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

cMqEpollSet::cMqEpollSet() : mFd(epoll_create1(EPOLL_CLOEXEC)) {}

cMqEpollSet::~cMqEpollSet()
{
    if (mFd >= 0)
        close(mFd);
}

bool cMqEpollSet::Add(int fd, uint64_t key, uint32_t events) const
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    if (epoll_ctl(mFd, EPOLL_CTL_ADD, fd, &event) == 0)
        return true;
    // EEXIST means fd is already a member, so its events and key are replaced.
    return errno == EEXIST && epoll_ctl(mFd, EPOLL_CTL_MOD, fd, &event) == 0;
}

void cMqEpollSet::Remove(int fd) const
{
    (void)epoll_ctl(mFd, EPOLL_CTL_DEL, fd, nullptr);
}

std::vector<uint64_t> cMqEpollSet::Wait(int most, int timeoutMs) const
{
    // epoll_wait refuses a count below 1.
    std::vector<epoll_event> events(static_cast<size_t>(most > 0 ? most : 1));
    // Without a set this returns at once, whatever timeoutMs says.
    const int got = mFd >= 0 ? epoll_wait(mFd, events.data(), static_cast<int>(events.size()), timeoutMs) : -1;
    std::vector<uint64_t> keys;
    for (int i = 0; i < got; ++i)
        keys.push_back(events[static_cast<size_t>(i)].data.u64);
    return keys;
}
