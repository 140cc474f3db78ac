/*
 * Collects bytes in mBuffer and hands them out line by line. ReadLine blocks and removes a line;
 * WaitForLine has a time limit and leaves the line for a later ReadLine. Both get their bytes
 * through Fill, which sets mbEnd for good on end of input or a read error.
 */
#include "LineReader.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr size_t kReadChunk = 512;
}

bool cLineReader::HasLine() const { return mBuffer.find('\n') != std::string::npos; }

bool cLineReader::Fill()
{
    // A runaway line is cut here so the buffer stays small; the callers only
    // fill while no whole line is buffered.
    if (mBuffer.size() > kMaxLine)
        mBuffer.erase(kMaxLine + 1);
    // The cut keeps 257 bytes, one over the limit, so ReadLine can still tell the line was too
    // long. A 600-byte line arriving as 512 and 88 bytes is measured as 257 + 88 = 345 and
    // returned as 256.
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t n = read(miFd, chunk, sizeof chunk);
        if (n > 0) {
            mBuffer.append(chunk, size_t(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        mbEnd = true;
        return false;
    }
}

cLineReader::Result cLineReader::ReadLine(std::string* line, bool* tooLong)
{
    while (!HasLine() && !mbEnd)
        Fill();
    if (mBuffer.empty() && mbEnd)
        return Result::End;
    const size_t end = mBuffer.find('\n');
    const size_t length = end == std::string::npos ? mBuffer.size() : end;
    const bool cut = length > kMaxLine;
    line->assign(mBuffer, 0, cut ? kMaxLine : length);
    mBuffer.erase(0, end == std::string::npos ? length : length + 1);
    if (tooLong != nullptr)
        *tooLong = cut;
    return Result::Line;
}

cLineReader::Result cLineReader::WaitForLine(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // A fixed deadline, so input that trickles in without a newline does not extend the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (HasLine())
            return Result::Line;
        if (mbEnd)
            return mBuffer.empty() ? Result::End : Result::Line;
        // Rounded up: a wait never ends before its time.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Result::Timeout;
        struct pollfd p{miFd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left));
        if (ready < 0)
            return Result::Failed;
        if (ready > 0)
            Fill();
    }
}
