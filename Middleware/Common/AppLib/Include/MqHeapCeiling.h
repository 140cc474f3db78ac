#pragma once
// How far a program's memory may grow through what its peers send. Each
// connection is bounded on its own (frames and queues, MqSock.h;
// subscriptions, MqPeerLedger.h), except for one thing libzmq 4.3 cannot
// bound: the frames of a message whose last frame never comes, which it
// keeps, whatever their count and sum, before the program sees any (an
// empty frame costs it about 32 bytes for 2 on the wire). Nor does anything
// bound how many connections peers make. So the drop watch (MqDropWatch.h)
// samples the program's memory every kMqHeapSampleEvery and, past the
// ceiling, drops every connection of the core's subscribers and
// publishers: libzmq gives back what each held, connects the subscribers
// again itself, and the publishers' subscribers connect again. Which
// connection holds an unfinished message cannot be seen from outside
// libzmq, so all go; what they had in flight is lost. A program at the
// ceiling is on its way to the kernel's out-of-memory killer, which would
// end the same connections and everything else with them.
//
// The ceiling stands a headroom above the program's settled size: its
// figure kMqSettleAfter after the watch began (after its start-up, however
// much that took), never more than one headroom above its figure at the
// first sample (a peer that floods it from the start gains no more). Until
// then it stands a headroom above the first sample. The headroom is above
// anything a program of the unit grows by in running (large presets,
// pages, loudness history, queues of large documents: a few tens of MiB at
// most; none reached it in a soak of the whole unit) and small
// enough that the main board's eight long-running programs together stay
// within what the board holds (README.md, "What it does not do"): only a
// peer's attack reaches it. Tests narrow it through the environment
// (MqCeilingSettings).

#include <chrono>
#include <cstddef>

// The program's memory now, as the ceiling counts it: its anonymous
// resident memory (MqAnonymousResidentBytes), or, in a sanitizer's build,
// what the sanitizer's allocator has handed out and not had back (its
// quarantine and shadow memory are its own bookkeeping, hundreds of MiB
// that grow in normal running). Cheap enough to call every
// kMqHeapSampleEvery.
size_t MqMemoryInUse();
// The program's resident size (0 when it cannot be read).
size_t MqResidentBytes();
// Its resident pages that no file backs: the heap, the threads' stacks,
// anonymous mappings; what a peer's messages can grow. The libraries' and
// fonts' pages a front panel reads in as it starts (some 50 MiB of Qt's)
// are not among them. One read of /proc/self/statm; 0 when it cannot be
// read.
size_t MqAnonymousResidentBytes();
// The bytes the allocator (glibc's, or the sanitizer's) has handed out and
// not had back, freed pages or not. glibc's figure walks every arena (about
// half a millisecond on a program's heap): for tests and diagnostics.
size_t MqHeapInUse();
// Gives the pages of freed memory back to the system (glibc keeps them
// otherwise, in every thread's arena, until the program ends; so does a
// sanitizer's allocator, in its builds). Walks every arena: call it only
// when connections ended or the ceiling is passed.
void MqReturnFreedMemory();

constexpr size_t kMqHeapHeadroom = size_t{48} << 20;
constexpr auto kMqSettleAfter = std::chrono::seconds(30);
constexpr auto kMqHeapSampleEvery = std::chrono::milliseconds(100);
// Growth between two samples that counts as a peer still sending: what a
// drop released is given back over a second or two, and connections made
// again meanwhile are not dropped for it.
constexpr size_t kMqHeapRise = size_t{1} << 20;
// How long the figure may stay past the ceiling after a drop before the
// connections are dropped again: what a drop released is given back within
// it, and a slow flood that the drop did not end (libzmq reads what the
// kernel still holds of a TCP connection it was shut down beneath) is
// ended by the next.
constexpr auto kMqRedropAfter = std::chrono::seconds(1);

struct MqCeilingSettings
{
    size_t headroom = kMqHeapHeadroom;
    std::chrono::milliseconds settle = kMqSettleAfter;
};

// The defaults, or what the environment sets: UNIT_MEMORY_HEADROOM_MB
// (MiB, at least 1) and UNIT_MEMORY_SETTLE_MS (0 or more). A value that is
// no number leaves the default.
MqCeilingSettings MqCeilingSettingsFromEnvironment();

class cMqHeapCeiling
{
public:
    using Clock = std::chrono::steady_clock;

    explicit cMqHeapCeiling(MqCeilingSettings settings = MqCeilingSettings()) : mSettings(settings) {}

    // The ceiling now; 0 before the first sample.
    size_t Ceiling() const { return mCeiling; }
    // Whether the settled size was taken.
    bool Settled() const { return mbSettled; }

    // Takes one sample of inUse at `now`; true when the connections are to
    // be dropped now: the figure is past the ceiling, and it was below it
    // at a sample since the last drop, or it grew by more than kMqHeapRise
    // since the last sample, or kMqRedropAfter passed since the last drop.
    bool Past(size_t inUse, Clock::time_point now);

private:
    void Place(size_t inUse, Clock::time_point now);

    MqCeilingSettings mSettings;
    Clock::time_point mStart{};
    Clock::time_point mLastDrop{};
    size_t mFirst = 0;
    size_t mCeiling = 0;
    size_t mLast = 0;
    bool mbSettled = false;
    bool mbArmed = true; // below the ceiling since the last drop
};
