#pragma once
// The HDMI transmitter's video-mode tables, keyed by mode name ("1280x720p60",
// "1920x1080i29.970"): the alias table of short names, the timing records and
// the three register blocks of the ADV7511 (embedded sync decoder, DE
// generator, sync adjustment).
//
// Every record and block is generated from one small table of standard
// rasters (CEA-861, SMPTE 296M / 274M) and the HDMI audio clock regeneration
// table for 48 kHz; the records and blocks the board was brought up with are
// kept as they were given and replace the generated ones (the one that
// differs from the standard is listed in kGivenDifferences).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One timing record (fields in the transmitter's order).
struct VideoTimingRecord_t {
    uint32_t vic;           // CEA-861 code, or 100-106 for the SMPTE-only timings
    uint16_t width;
    uint16_t height;
    uint32_t interlaced;
    uint16_t totalPixels;   // per line
    uint16_t hBlank;
    uint32_t totalLines;    // per frame
    float vBlank;           // lines; per field for interlaced timings
    uint32_t lineRateHz;
    uint32_t rateMilliHz;   // frame rate, or field rate of interlaced timings
    uint32_t pixelClockKhz;
    uint32_t acrN;          // audio clock regeneration N for 48 kHz
    uint32_t acrCts;
    uint32_t aspect;        // picture aspect x 100: 133 or 177
    uint32_t vic169;        // the same timing's 16:9 code, 0 when none
    uint32_t repetition;    // pixel repetition factor (0: none, 1: x2, 3: x4)
    bool operator==(const VideoTimingRecord_t& o) const;
};

// Embedded sync decoder: polarity byte (bit 1 vsync, bit 0 hsync negative,
// for register 0x17 bits 6-5), then registers 0x30-0x34.
using EmbSyncBlock_t = std::array<uint8_t, 6>;
// DE generator: registers 0x35-0x3A.
using DeGenBlock_t = std::array<uint8_t, 6>;
// Sync adjustment: registers 0xD7-0xDB.
using SyncAdjBlock_t = std::array<uint8_t, 5>;

// A mode's raster as the standard gives it (vertical values per field for
// interlaced timings; extra lines of the 262/263 and 312-314 line variants
// sit in the back porch).
struct VideoRaster_t {
    uint16_t width, height;
    bool interlaced;
    bool negative;          // both syncs negative
    uint16_t hFront, hSync, hBack;
    uint16_t vFront, vSync, vBack;
    uint16_t totalLines;
    // Pixel clock in Hz as the fraction clockNum / clockDen.
    uint64_t clockNum, clockDen;
};

class cVideoModeTables
{
public:
    // Builds every table (the transmitter does this in its constructor).
    cVideoModeTables();

    // Lookups: null when the name is not in the table.
    const std::string* Alias(const std::string& shortName) const;
    const VideoTimingRecord_t* Timing(const std::string& mode) const;
    const EmbSyncBlock_t* EmbSync(const std::string& mode) const;
    const DeGenBlock_t* DeGen(const std::string& mode) const;
    const SyncAdjBlock_t* SyncAdj(const std::string& mode) const;

    const std::map<std::string, std::string>& Aliases() const { return mAliases; }
    const std::map<std::string, VideoTimingRecord_t>& Timings() const { return mTimings; }
    const std::map<std::string, EmbSyncBlock_t>& EmbSyncs() const { return mEmbSync; }
    const std::map<std::string, DeGenBlock_t>& DeGens() const { return mDeGen; }
    const std::map<std::string, SyncAdjBlock_t>& SyncAdjs() const { return mSyncAdj; }

    // "%ux%u%c%u" when rateMilliHz is a multiple of 1000, else
    // "%ux%u%c%.3f"; the rate shown is rateMilliHz for progressive timing and
    // half of it (a field rate made a frame rate) for interlaced timing.
    static std::string ModeName(uint32_t width, uint32_t height, bool progressive, uint32_t rateMilliHz);

    // The generator, for the tables and their tests. Every mode of the
    // timing table has a standard raster.
    static std::map<std::string, VideoRaster_t> StandardRasters();
    static VideoTimingRecord_t GenerateTiming(const std::string& mode);
    static EmbSyncBlock_t GenerateEmbSync(const VideoRaster_t& r);
    static DeGenBlock_t GenerateDeGen(const VideoRaster_t& r);
    static SyncAdjBlock_t GenerateSyncAdj(const VideoRaster_t& r);

    // The modes that have register blocks (the DE generator table lacks
    // 1920x1080p25).
    static const std::vector<std::string>& BlockModes();

    // Records and blocks kept as given.
    static const std::map<std::string, VideoTimingRecord_t>& GivenTimings();
    static const std::map<std::string, EmbSyncBlock_t>& GivenEmbSyncs();
    static const std::map<std::string, DeGenBlock_t>& GivenDeGens();
    static const std::map<std::string, SyncAdjBlock_t>& GivenSyncAdjs();

private:
    std::map<std::string, std::string> mAliases;
    std::map<std::string, VideoTimingRecord_t> mTimings;
    std::map<std::string, EmbSyncBlock_t> mEmbSync;
    std::map<std::string, DeGenBlock_t> mDeGen;
    std::map<std::string, SyncAdjBlock_t> mSyncAdj;
};
