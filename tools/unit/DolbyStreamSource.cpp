/*
 * Moves the caller's stream record on to a given time, either from a detection reader or from the
 * clock alone, and rewrites it only on a change, so the caller must keep the same record between
 * calls.
 */
#include "DolbyStreamSource.h"

#include <utility>

bool StreamChanged(const DolbyStream_t& before, const DolbyStream_t& now)
{
    return before.locked != now.locked || (now.locked && before.position != now.position);
}

cDolbyStreamSource::cDolbyStreamSource(DetectReader reader, std::chrono::milliseconds cycle, Clock::time_point start)
    : mReader(std::move(reader)), mCycle(cycle), mStart(start)
{
}

cDolbyStreamSource cDolbyStreamSource::Following(DetectReader reader)
{
    return cDolbyStreamSource(std::move(reader), std::chrono::milliseconds(0), Clock::time_point{});
}

cDolbyStreamSource cDolbyStreamSource::Cycling(std::chrono::milliseconds cycle, Clock::time_point start)
{
    return cDolbyStreamSource(nullptr, cycle, start);
}

bool cDolbyStreamSource::Next(Clock::time_point now, DolbyStream_t* stream)
{
    if (!Follows()) {
        // With a 10 s cycle, 25 s after the start gives item 2, begun at 20 s.
        const uint64_t n = now > mStart ? static_cast<uint64_t>((now - mStart) / mCycle) : 0;
        if (!stream->locked || stream->position != n)
            *stream = {true, n, mStart + n * mCycle};
        return true;
    }
    bool pair1 = false;
    if (!mReader(&pair1))
        return false;
    // Only a fresh lock takes a number from mLocks; a held lock keeps its position and start time.
    if (pair1 && !stream->locked)
        *stream = {true, mLocks++, now};
    else if (!pair1)
        stream->locked = false;
    return true;
}
