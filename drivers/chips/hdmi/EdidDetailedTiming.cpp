#include "EdidDetailedTiming.h"

// High bits of the 12-bit sizes and of the sync values sit in the shared
// nibble bytes 4, 7, 11 and 14 (EDID 1.4, section 3.10.2).
bool EdidDecodeDetailedTiming(const uint8_t* d, EdidDetailedTiming_t* out)
{
    const int pixelClock = d[0] | d[1] << 8;
    if (pixelClock == 0)
        return false;
    out->pixelClock = pixelClock;
    out->hActive = d[2] | (d[4] & 0xF0) << 4;
    out->hBlank = d[3] | (d[4] & 0x0F) << 8;
    out->vActive = d[5] | (d[7] & 0xF0) << 4;
    out->vBlank = d[6] | (d[7] & 0x0F) << 8;
    out->hSyncOffset = d[8] | (d[11] & 0xC0) << 2;
    out->hSyncWidth = d[9] | (d[11] & 0x30) << 4;
    out->vSyncOffset = d[10] >> 4 | (d[11] & 0x0C) << 2;
    out->vSyncWidth = (d[10] & 0x0F) | (d[11] & 0x03) << 4;
    out->hImageSize = d[12] | (d[14] & 0xF0) << 4;
    out->vImageSize = d[13] | (d[14] & 0x0F) << 8;
    out->hBorder = d[15];
    out->vBorder = d[16];
    out->flags = d[17];
    return true;
}
