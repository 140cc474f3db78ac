#pragma once
// The stream the Dolby decoder stand-in sees, tick by tick. Following the
// board, it is locked while the detection reports pair 1 as Dolby, and each
// lock starts the next item of the decoder's programme (the stream that
// arrived is a new one); unlocked, the decoder sees PCM. On its own cycle it
// needs no board: always locked, the next item every cycle.

#include <chrono>
#include <cstdint>
#include <functional>

struct DolbyStream_t
{
    bool locked = false;
    uint64_t position = 0;                      // of the item in the programme
    std::chrono::steady_clock::time_point since{}; // when the item started
};

// True when the decoder would report something else: locked or not, or
// another item.
bool StreamChanged(const DolbyStream_t& before, const DolbyStream_t& now);

class cDolbyStreamSource
{
public:
    using Clock = std::chrono::steady_clock;
    // Reads the detection: *pair1 true while pair 1 carries Dolby. False
    // when the detection cannot be read.
    using DetectReader = std::function<bool(bool* pair1)>;

    static cDolbyStreamSource Following(DetectReader reader);
    static cDolbyStreamSource Cycling(std::chrono::milliseconds cycle, Clock::time_point start);

    bool Follows() const { return static_cast<bool>(mReader); }

    // Brings *stream to `now`. False, with *stream unchanged, when the
    // detection could not be read.
    [[nodiscard]] bool Next(Clock::time_point now, DolbyStream_t* stream);

private:
    cDolbyStreamSource(DetectReader reader, std::chrono::milliseconds cycle, Clock::time_point start);

    DetectReader mReader;
    std::chrono::milliseconds mCycle;
    Clock::time_point mStart;
    uint64_t mLocks = 0;
};
