#pragma once
// How often a record of one kind may go out: the first at once, later ones at
// most once per interval, each with the count of the records of its kind
// held back since the one before. What outside input makes a program log (a
// refused message, a document that does not parse, a peer that left) can
// come tens of thousands of times a second; the log keeps its first word and
// a count instead of drowning the rest.
//
// A kind is a place in the program (a call site, a named reason), never the
// text of what came in: outside text varies without end, the places that log
// it do not, so the gates stay few.

#include "Singleton.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <unordered_map>

// One kind's gate. Not locked: its owner serialises the calls.
class cLogRate
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::seconds(10);

    // True when a record may go out at `now`; *held is then the number of
    // records held back since the last one that went out (0 for the first).
    // False: the record is held back and counted.
    bool Admit(Clock::time_point now, unsigned* held, Clock::duration interval = kInterval);

private:
    Clock::time_point mLast{};
    bool mbAdmitted = false;
    unsigned mHeld = 0;
};

// The gates of the process, one per kind. Process-wide (cSingleton), so a
// test's SingletonRegistry::ResetAll starts every kind afresh; thread-safe.
//
// The interval is cLogRate::kInterval unless the environment's
// UNIT_LOG_INTERVAL_MS (read when the instance is made) gives another number
// of milliseconds: the process tests that take a program's log line as the
// echo of each message they send set 0 (every record goes out).
class cLogRates
{
public:
    static cLogRates* GetInstance();
    static void DeleteInstance();

    // cLogRate::Admit for the gate of `kind`: the address of something
    // static in the program (a function-local static of the call site, a
    // reason's text constant), never of outside data.
    bool Admit(const void* kind, unsigned* held, cLogRate::Clock::time_point now);
    // The same at the time of the instance's clock (the steady clock unless
    // a test set another).
    bool Admit(const void* kind, unsigned* held);
    // For tests: the clock the gates read; null restores the steady clock.
    void SetClock(cLogRate::Clock::time_point (*now)());

private:
    friend class cSingleton<cLogRates>;
    cLogRates();
    cLogRates(const cLogRates&) = delete;
    cLogRates& operator=(const cLogRates&) = delete;

    std::mutex mLock;
    std::unordered_map<const void*, cLogRate> mGates;
    cLogRate::Clock::time_point (*mpNow)() = nullptr;
    cLogRate::Clock::duration mInterval;
};

// cLogRates::Admit on the process's gates; true (nothing held) when they
// cannot be had, so a record is never lost for want of its gate.
bool LogRateAdmits(const void* kind, unsigned* held);

// The kind of the call site that expands it (an expression): the address of
// a static of its own.
#define LOG_SITE_KIND() ([]() -> const void* { static char logSiteKind_; return &logSiteKind_; }())

// The line a rate-limited call site writes, in its own form, just before the
// line that ends a stretch of held-back ones.
#define LOG_HELD_BACK_TEXT "%u more lines like the next were held back since the last of them"

// A line about outside input written through writer(format, ...) (a
// printf-like function or macro) at the rate its call site may have: the
// first at once, later ones at most once per interval, each after
// writer(heldFormat, count) when lines were held back. Each output family
// names its own form: PRINTF_LIMITED below, the front panels'
// FP_CONSOLE_LIMITED, Cardcast's CONSOLE_LIMITED and CARD_LOG_LIMITED.
#define LOG_LIMITED_THROUGH(writer, heldFormat, format, ...) \
    LOG_LIMITED_KIND_THROUGH(LOG_SITE_KIND(), writer, heldFormat, format, ##__VA_ARGS__)

// The same with the kind given: for a call site that serves several sources
// of its own (one gate per stream, say), the address of something each
// source owns for as long as it lives.
#define LOG_LIMITED_KIND_THROUGH(kind, writer, heldFormat, format, ...)                 \
    do {                                                                                 \
        unsigned logHeld_ = 0;                                                           \
        if (LogRateAdmits((kind), &logHeld_)) {                                          \
            if (logHeld_ != 0)                                                           \
                writer(heldFormat, logHeld_);                                            \
            writer(format, ##__VA_ARGS__);                                               \
        }                                                                                \
    } while (0)

// A block of console lines about outside input written together (a
// document's trace on standard output): true when its call site's gate
// admits the block, which then counts as one line; the count of blocks held
// back since the last one is printed first. For a block whose lines must
// stand or go together, where PRINTF_LIMITED would gate them one by one.
bool PrintfBlockAdmits(const void* kind);
#define PRINTF_BLOCK_LIMITED() PrintfBlockAdmits(LOG_SITE_KIND())

// printf to standard output, flushed: a line that goes out seldom must not
// wait in a pipe's buffer for others that the gate holds back.
int LogPrintfFlushed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf to standard output (the console lines of the parsers the front
// panels share), for lines about outside input.
#define PRINTF_LIMITED(format, ...) \
    LOG_LIMITED_THROUGH(LogPrintfFlushed, LOG_HELD_BACK_TEXT "\n", format, ##__VA_ARGS__)
