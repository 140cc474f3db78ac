#pragma once
// One 18-byte descriptor of an EDID block (EDID 1.4 / CEA-861): a detailed
// timing, or a display descriptor when its pixel clock is 0.

#include <cstdint>

// The 14 values of a detailed timing, in the order the parsers keep them.
struct EdidDetailedTiming_t {
    int pixelClock;     // 10 kHz units
    int hActive;
    int hBlank;
    int vActive;        // per field for interlaced timings
    int vBlank;
    int hSyncOffset;
    int hSyncWidth;
    int vSyncOffset;
    int vSyncWidth;
    int hImageSize;     // mm
    int vImageSize;     // mm
    int hBorder;
    int vBorder;
    int flags;          // bit 7 interlaced, bits 4-1 sync kind and polarities
};

constexpr int kEdidDescriptorSize = 18;

// Decodes the 18 bytes at d (the caller has checked they lie in the block).
// True for a detailed timing (out filled), false for a display descriptor.
bool EdidDecodeDetailedTiming(const uint8_t* d, EdidDetailedTiming_t* out);
