#include "MqHeapCeiling.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

// The sanitizers replace the allocator and count for themselves; glibc's
// figure is then that of its unused arenas. Present only in their builds.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace {

// The resident pages and the file-backed and shared ones among them, from
// /proc/self/statm ("size resident shared ..."), read with one call on a
// descriptor kept open: false when it cannot be read.
bool StatmPages(long* resident, long* shared)
{
    static const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    char text[128];
    const ssize_t got = statm >= 0 ? pread(statm, text, sizeof text - 1, 0) : -1;
    if (got <= 0)
        return false;
    text[got] = '\0';
    char* end = nullptr;
    (void)std::strtol(text, &end, 10); // the size
    *resident = std::strtol(end, &end, 10);
    *shared = std::strtol(end, &end, 10);
    return *resident > 0 && *shared >= 0 && *shared <= *resident;
}

size_t PageBytes(long pages)
{
    static const long kPage = sysconf(_SC_PAGESIZE);
    return pages > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(kPage) : 0;
}

size_t FromEnvironment(const char* name, size_t fallback, size_t least)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || *text == '-' || value < least)
        return fallback;
    return static_cast<size_t>(value);
}

} // namespace

size_t MqResidentBytes()
{
    long resident = 0, shared = 0;
    return StatmPages(&resident, &shared) ? PageBytes(resident) : 0;
}

size_t MqAnonymousResidentBytes()
{
    long resident = 0, shared = 0;
    return StatmPages(&resident, &shared) ? PageBytes(resident - shared) : 0;
}

size_t MqMemoryInUse()
{
    if (__sanitizer_get_current_allocated_bytes != nullptr)
        return __sanitizer_get_current_allocated_bytes();
    return MqAnonymousResidentBytes();
}

size_t MqHeapInUse()
{
    if (__sanitizer_get_current_allocated_bytes != nullptr)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void MqReturnFreedMemory()
{
    // The sanitizer's allocator keeps every page it freed otherwise.
    if (__sanitizer_purge_allocator != nullptr)
        __sanitizer_purge_allocator();
    (void)malloc_trim(0);
}

MqCeilingSettings MqCeilingSettingsFromEnvironment()
{
    MqCeilingSettings settings;
    constexpr size_t kMiB = size_t{1} << 20;
    constexpr size_t kMostMiB = size_t{1} << 20; // a tebibyte: no ceiling to speak of
    const size_t mib = FromEnvironment("UNIT_MEMORY_HEADROOM_MB", settings.headroom / kMiB, 1);
    settings.headroom = (mib < kMostMiB ? mib : kMostMiB) * kMiB;
    constexpr size_t kDayMs = 24u * 3600 * 1000;
    const size_t ms = FromEnvironment("UNIT_MEMORY_SETTLE_MS", static_cast<size_t>(settings.settle.count()), 0);
    settings.settle = std::chrono::milliseconds(ms < kDayMs ? ms : kDayMs);
    return settings;
}

void cMqHeapCeiling::Place(size_t inUse, Clock::time_point now)
{
    if (mCeiling == 0) {
        mStart = now;
        mFirst = inUse;
        mCeiling = inUse + mSettings.headroom;
    }
    if (!mbSettled && now - mStart >= mSettings.settle) {
        // A flood under way at this moment gains no more than one headroom.
        const size_t settled = inUse < mFirst + mSettings.headroom ? inUse : mFirst + mSettings.headroom;
        mCeiling = settled + mSettings.headroom;
        mbSettled = true;
    }
}

bool cMqHeapCeiling::Past(size_t inUse, Clock::time_point now)
{
    const bool first = mCeiling == 0;
    Place(inUse, now);
    const bool rising = !first && inUse > mLast + kMqHeapRise;
    mLast = inUse;
    if (inUse <= mCeiling) {
        mbArmed = true;
        return false;
    }
    if (!mbArmed && !rising && now - mLastDrop < kMqRedropAfter)
        return false;
    mbArmed = false;
    mLastDrop = now;
    return true;
}
