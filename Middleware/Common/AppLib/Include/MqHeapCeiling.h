#pragma once
// How far a program's heap may grow through what its peers send. Each
// connection is bounded on its own (frames and queues, MqSock.h;
// subscriptions, MqPeerLedger.h), except for one thing libzmq 4.3 cannot
// bound: the frames of a message whose last frame never comes, which it
// keeps, whatever their count and sum, before the program sees any (an
// empty frame costs it about 32 bytes for 2 on the wire). Nor does anything
// bound how many connections peers make. So the drop watch (MqDropWatch.h)
// samples the heap every kMqHeapSampleEvery and, past the ceiling, drops
// every connection of the core's subscribers and publishers: libzmq gives
// back what each held, connects the subscribers again itself, and the
// publishers' subscribers connect again. Which connection holds an
// unfinished message cannot be seen from outside libzmq, so all go; what
// they had in flight is lost.
//
// The heap is what the allocator handed out and has not had back (glibc's
// figure, or the sanitizer's when one runs): freed memory counts as soon as
// it is freed, whether or not the allocator keeps the pages.

#include <chrono>
#include <cstddef>

// Bytes in use on the heap now.
size_t MqHeapInUse();
// Gives the pages of freed memory back to the system (glibc keeps them
// otherwise, in every thread's arena, until the program ends).
void MqReturnFreedMemory();

// How far above its figure at the first sample the heap may grow: above
// the largest queues the connections may hold together in normal running
// (a few of 16 or 17 MiB, MqSock.h), far below what the boards have.
constexpr size_t kMqHeapHeadroom = 64u << 20;
constexpr auto kMqHeapSampleEvery = std::chrono::milliseconds(100);
// Growth between two samples that counts as a peer still sending: what a
// drop released is given back over a second or two, and connections made
// again meanwhile are not dropped for it.
constexpr size_t kMqHeapRise = 1u << 20;

class cMqHeapCeiling
{
public:
    // start: the heap in use when the watch began.
    explicit cMqHeapCeiling(size_t start, size_t headroom = kMqHeapHeadroom)
        : mCeiling(start + headroom), mLast(start)
    {
    }

    size_t Ceiling() const { return mCeiling; }

    // Takes one sample; true when the connections are to be dropped now:
    // the heap is past the ceiling, and it was below it at a sample since
    // the last drop, or it grew by more than kMqHeapRise since the last
    // sample.
    bool Past(size_t inUse);

private:
    size_t mCeiling;
    size_t mLast;
    bool mbArmed = true; // below the ceiling since the last drop
};
