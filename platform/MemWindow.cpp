/*
 * Gives access to a mapped register window in one of two ways, fixed by the constructor used:
 * through a direct pointer, or through a backend and its handle when there is no memory behind the
 * window. Offsets count bytes from the window's base, and the range checks come before either path
 * is taken.
 */
#include "MemWindow.h"

#include "PlatBackend.h"

#include <cstring>

cMemWindow::cMemWindow(volatile uint32_t* base, size_t size, uint64_t physBase)
    : mpBase(base), mSize(size), mPhysBase(physBase)
{
}

cMemWindow::cMemWindow(cPlatBackend* backend, int handle, size_t size, uint64_t physBase)
    : mpBackend(backend), mHandle(handle), mSize(size), mPhysBase(physBase)
{
}

bool cMemWindow::Read32(uint32_t offset, uint32_t* value) const
{
    if ((offset & 3u) != 0 || size_t(offset) + 4 > mSize) {
        *value = 0;
        return false;
    }
    if (mpBase != nullptr) {
        *value = mpBase[offset / 4];
        return true;
    }
    return mpBackend->WindowRead32(mHandle, offset, value);
}

bool cMemWindow::Write32(uint32_t offset, uint32_t value)
{
    if ((offset & 3u) != 0 || size_t(offset) + 4 > mSize)
        return false;
    if (mpBase != nullptr) {
        mpBase[offset / 4] = value;
        return true;
    }
    return mpBackend->WindowWrite32(mHandle, offset, value);
}

bool cMemWindow::ReadBytes(uint32_t offset, void* buffer, size_t count) const
{
    if (count == 0)
        return true;
    if (size_t(offset) > mSize || count > mSize - offset)
        return false;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Word by word: the logic's registers answer 32-bit accesses only.
    uint32_t first = offset & ~3u;
    // Starts at the word holding the first byte and keeps only the bytes asked for. Offset 6 with
    // count 4 reads words 4 and 8 and takes two bytes from each. If a word fails, the bytes copied
    // so far stay in the buffer.
    for (uint32_t word = first; word < offset + count; word += 4) {
        uint32_t v = 0;
        if (!Read32(word, &v))
            return false;
        uint8_t bytes[4];
        std::memcpy(bytes, &v, 4);
        for (uint32_t b = 0; b < 4; ++b) {
            uint32_t at = word + b;
            if (at >= offset && at < offset + count)
                out[at - offset] = bytes[b];
        }
    }
    return true;
}
