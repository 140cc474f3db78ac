// A tiny program the allocator test starts as a process of its own, set up
// as every program of the unit is (MqPrepareProcess): a message's worth of
// 16 KiB blocks is allocated and freed newest first, as libzmq's I/O thread
// frees the frames of an unfinished message when the memory ceiling drops
// its connection. Prints how many of the frees gave memory back to the
// system (the heap's top moved down), each one a call to the kernel; or
// "sanitizer" in a build whose allocator is the sanitizer's, which glibc's
// settings do not reach.

#include "MqProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

int main()
{
    if (__sanitizer_get_current_allocated_bytes != nullptr) {
        std::puts("sanitizer");
        return 0;
    }
    (void)MqPrepareProcess();
    constexpr int kBlocks = 2000;
    constexpr size_t kBlock = 16 * 1024;
    std::vector<void*> blocks(kBlocks);
    for (void*& block : blocks) {
        block = std::malloc(kBlock);
        if (block == nullptr)
            return 1;
        std::memset(block, 1, kBlock);
    }
    int returned = 0;
    const char* top = static_cast<const char*>(sbrk(0));
    for (int i = kBlocks - 1; i >= 0; --i) {
        std::free(blocks[i]);
        const char* now = static_cast<const char*>(sbrk(0));
        if (now < top)
            ++returned;
        top = now;
    }
    std::printf("%d of %d frees gave memory back\n", returned, kBlocks);
    return 0;
}
