/*
 * Rate limiting of log records by kind: a gate lets a record through or counts it, and the count
 * is handed to the next record that passes. The free functions at the end reach the gates through
 * the process's one instance, whose mutex covers both the map lookup and the gate's update.
 */
#include "LogRate.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool cLogRate::Admit(Clock::time_point now, unsigned* held, Clock::duration interval)
{
    // A held record leaves mLast alone, so a steady stream still gets one through per interval.
    // With 10 s and a record out at 0 s, those at 3 s and 7 s are held and one at 10 s goes out
    // with *held = 2.
    if (mbAdmitted && now - mLast < interval) {
        // The count stops at its maximum instead of wrapping to 0, which would read as nothing
        // held.
        if (mHeld < ~0u)
            ++mHeld;
        return false;
    }
    *held = mHeld;
    mbAdmitted = true;
    mLast = now;
    mHeld = 0;
    return true;
}

namespace {

cLogRate::Clock::duration IntervalFromEnvironment()
{
    const char* text = std::getenv("UNIT_LOG_INTERVAL_MS");
    if (text == nullptr || *text == '\0')
        return cLogRate::kInterval;
    char* end = nullptr;
    errno = 0;
    const long long ms = std::strtoll(text, &end, 10);
    // Text with no digits or with trailing characters, such as "5s", leaves *end non-zero and
    // falls back to the default; "0" is accepted.
    if (errno != 0 || *end != '\0' || ms < 0)
        return cLogRate::kInterval;
    constexpr long long kDayMs = 24LL * 3600 * 1000;
    return std::chrono::milliseconds(ms < kDayMs ? ms : kDayMs);
}

} // namespace

cLogRates::cLogRates() : mInterval(IntervalFromEnvironment()) {}

cLogRates* cLogRates::GetInstance()
{
    return cSingleton<cLogRates>::Get();
}

void cLogRates::DeleteInstance()
{
    cSingleton<cLogRates>::Delete();
}

bool cLogRates::Admit(const void* kind, unsigned* held, cLogRate::Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mLock);
    return mGates[kind].Admit(now, held, mInterval);
}

bool cLogRates::Admit(const void* kind, unsigned* held)
{
    std::lock_guard<std::mutex> lock(mLock);
    // The clock is read under the lock, which also guards mpNow against SetClock.
    return mGates[kind].Admit(mpNow != nullptr ? mpNow() : cLogRate::Clock::now(), held, mInterval);
}

void cLogRates::SetClock(cLogRate::Clock::time_point (*now)())
{
    std::lock_guard<std::mutex> lock(mLock);
    mpNow = now;
}

bool LogRateAdmits(const void* kind, unsigned* held)
{
    *held = 0;
    try {
        cLogRates* rates = cLogRates::GetInstance();
        return rates == nullptr || rates->Admit(kind, held);
    } catch (...) {
        return true; // no room for the gate: the record goes out ungated
    }
}

bool PrintfBlockAdmits(const void* kind)
{
    unsigned held = 0;
    if (!LogRateAdmits(kind, &held))
        return false;
    if (held != 0)
        std::printf(LOG_HELD_BACK_TEXT "\n", held);
    return true;
}

int LogPrintfFlushed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    return written;
}
