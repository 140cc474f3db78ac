#pragma once
// The card's logic windows, one process-wide object per window, each created
// (and its window mapped) on first use and destroyed at exit. A window that
// could not be mapped still gives its object: every access then fails.

#include "cardservice/FpgaDev.h"

#include <cstdint>
#include <typeinfo>

namespace cardd {

class cFpgaCore
{
public:
    static constexpr uint64_t kMeasurementBase = 0x80030000ull; // meters, loudness, phase
    static constexpr uint64_t kSdiBase = 0x80000000ull;         // SDI status and video select

    // The window at one of the two bases (null for any other base, or when
    // it could not be created).
    static cFpgaCore* GetInstance(uint64_t physBase);
    // The class the window at physBase is registered as (the start-up order
    // names it); void's for any other base.
    static const std::type_info& WindowType(uint64_t physBase);
    // Safe to call twice.
    static void DeleteInstance(uint64_t physBase);

    FpgaDev& Dev() { return mDev; }
    // Whether the window was created (mapped) successfully.
    bool IsCreated() const { return mbCreated; }

protected:
    explicit cFpgaCore(uint64_t physBase);
    ~cFpgaCore() = default;
    cFpgaCore(const cFpgaCore&) = delete;
    cFpgaCore& operator=(const cFpgaCore&) = delete;

private:
    FpgaDev mDev;
    bool mbCreated;
};

} // namespace cardd
