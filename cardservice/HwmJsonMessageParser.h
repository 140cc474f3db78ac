#pragma once
// What the card reads of the main-board hardware manager's states: the
// clock-signal status ("HwmStreamingStatus", "HwmProbeSDIStatus-<n>"), the
// source-status word ("GlblSrcStatus") and the display-to-logic meter map
// ("DispMtrs2FpgaMtrs-1"). Each parses the whole text as one JSON document;
// a text that does not parse or whose root or member has the wrong kind
// gives false and leaves the outputs unchanged. Nothing is logged.
//
// Process-wide (cSingleton).

#include "Singleton.h"

#include <cstdint>

namespace cardd {

class cHwmJsonMessageParser
{
public:
    static constexpr int kMaxMeters = 16;

    static cHwmJsonMessageParser* GetInstance();
    // The instance or null; never creates.
    static cHwmJsonMessageParser* Existing();
    static void DeleteInstance();

    // The object's unsigned (32-bit) "ClockSignalStatus".
    bool ParseClockSignalStatus(const char* json, uint32_t& status) const;
    // The object's unsigned (32-bit) "Status".
    bool ParseGlblSrcStatus(const char* json, uint32_t& status) const;
    // The root array's integers in order, at most 16 (count = how many); an
    // element that is no 32-bit integer makes it empty (count 0). True when
    // more than 7 were taken.
    bool ParseDispMtrs2FpgaMtrs(const char* json, int32_t (&meters)[kMaxMeters], int& count) const;

private:
    friend class cSingleton<cHwmJsonMessageParser>;
    cHwmJsonMessageParser() = default;
    ~cHwmJsonMessageParser() = default;
    cHwmJsonMessageParser(const cHwmJsonMessageParser&) = delete;
    cHwmJsonMessageParser& operator=(const cHwmJsonMessageParser&) = delete;
};

} // namespace cardd
