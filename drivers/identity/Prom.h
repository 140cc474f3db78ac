#pragma once
// A serial memory seen as bytes 0 .. GetSize()-1. Results: 0 on success,
// 1 on failure.

#include <cstdint>

class cProm
{
public:
    virtual ~cProm() = default;
    [[nodiscard]] virtual int Erase() = 0;
    // Writes whole pages from src (see the implementation for alignment).
    [[nodiscard]] virtual int Write(const void* src, uint32_t first, uint32_t last) = 0;
    // Reads bytes first..last (inclusive) into dst.
    [[nodiscard]] virtual int Read(void* dst, uint32_t first, uint32_t last) = 0;
    virtual uint32_t GetSize() = 0;
};
