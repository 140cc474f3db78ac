/*
 * Turns the bytes of a named pipe into whole lines and prints an answer to each. Open must succeed
 * first, as without a descriptor no lines are read. Each Answer call then waits once, reads once
 * and keeps an unfinished line in mPending for the next.
 */
#include "ControlPipe.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kLongestLine = 4096;

} // namespace

cControlPipe::~cControlPipe()
{
    if (mFd >= 0)
        close(mFd);
}

bool cControlPipe::Open(const std::string& path)
{
    if (mFd >= 0 || (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST))
        return false;
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    // The type is checked on the opened descriptor, since EEXIST from mkfifo says only that
    // something already has that path.
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))) {
        close(fd);
        return false;
    }
    mFd = fd;
    return mFd >= 0;
}

std::vector<std::string> cControlPipe::Lines(int timeoutMs)
{
    std::vector<std::string> lines;
    pollfd p{mFd, POLLIN, 0};
    if (mFd < 0 || poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0)
        return lines;
    char buffer[512];
    const ssize_t n = read(mFd, buffer, sizeof buffer);
    if (n > 0)
        mPending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = mPending.find('\n')) != std::string::npos; mPending.erase(0, end + 1))
        lines.push_back(mPending.substr(0, end));
    // Complete lines are already taken out, so this measures only the unfinished rest and bounds
    // the buffer.
    if (mPending.size() > kLongestLine)
        mPending.clear(); // a line that long is no command
    return lines;
}

void cControlPipe::Answer(int timeoutMs, const char* who, const std::function<std::string(const std::string&)>& take)
{
    for (const std::string& line : Lines(timeoutMs)) {
        std::printf("%s: %s\n", who, take(line).c_str());
        std::fflush(stdout);
    }
}
