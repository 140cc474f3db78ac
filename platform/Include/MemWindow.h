#pragma once
// A mapped window of the physical address space (plat::MapWindow). On the
// board every access is one 32-bit load or store on the mapping; on the
// simulated board it goes to the board's model of that window, so index/data
// windows behave like the logic.

#include <cstddef>
#include <cstdint>

class cPlatBackend;

class cMemWindow
{
public:
    cMemWindow(volatile uint32_t* base, size_t size, uint64_t physBase);
    cMemWindow(cPlatBackend* backend, int handle, size_t size, uint64_t physBase);
    // One object per mapping: plat::UnmapWindow releases it.
    cMemWindow(const cMemWindow&) = delete;
    cMemWindow& operator=(const cMemWindow&) = delete;

    // Offsets are in bytes and must be 4-aligned and inside the window; a
    // misplaced offset reads 0 and writes nothing (returns false).
    bool Read32(uint32_t offset, uint32_t* value) const;
    bool Write32(uint32_t offset, uint32_t value);
    // Copies count bytes from offset; false when the range leaves the window.
    bool ReadBytes(uint32_t offset, void* buffer, size_t count) const;

    size_t Size() const { return mSize; }
    uint64_t PhysBase() const { return mPhysBase; }
    volatile uint32_t* Base() const { return mpBase; }
    int Handle() const { return mHandle; }

private:
    volatile uint32_t* mpBase = nullptr; // kernel mapping, or null when simulated
    cPlatBackend* mpBackend = nullptr;   // simulated window
    int mHandle = -1;
    size_t mSize = 0;
    uint64_t mPhysBase = 0;
};
