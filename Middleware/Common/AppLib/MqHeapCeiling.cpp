#include "MqHeapCeiling.h"

#include <malloc.h>

// The sanitizers replace the allocator and count for themselves; glibc's
// figure is then that of its unused arenas. Present only in their builds.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

size_t MqHeapInUse()
{
    if (__sanitizer_get_current_allocated_bytes != nullptr)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void MqReturnFreedMemory()
{
    (void)malloc_trim(0);
}

bool cMqHeapCeiling::Past(size_t inUse)
{
    const bool rising = inUse > mLast + kMqHeapRise;
    mLast = inUse;
    if (inUse <= mCeiling) {
        mbArmed = true;
        return false;
    }
    if (!mbArmed && !rising)
        return false;
    mbArmed = false;
    return true;
}
