/*
 * Builds tables of video timings and transmitter register blocks, keyed by mode names such as
 * "1280x720p60". Raster rows and their clock variants are expanded once into a shared map of
 * modes, from which timing records and register bytes are calculated. The constructor copies these
 * into the object's own maps, then lays the fixed entries over them. Lookups return a pointer into
 * those maps, or null for an unknown name. They take full mode names: a short name has to go
 * through Alias first.
 */
#include "VideoModeTables.h"

#include <cstdio>

namespace {

// How a variant's pixel clock relates to the raster's nominal clock.
enum ClockStep_e : int8_t { kDiv1001 = -1, kNominal = 0, kMul1001 = 1 };

// One use of a raster. The same geometry can serve several rates: the 1440x240 row has four
// variants, from two line totals (262 and 263) times two clocks.
struct Variant_t {
    uint32_t vic;
    uint16_t lines;   // 0: the raster's own total
    ClockStep_e clock;
};

// One standard raster and the rates it is used at. Vertical values are per
// field for interlaced rasters.
struct RasterRow_t {
    // Width counts repeated pixels, so 1440 with x2 repetition is a 720 pixel picture. Height is
    // that of the whole frame, also for interlaced rasters.
    uint16_t width, height;
    char scan;          // 'p' or 'i'
    bool negative;      // both syncs negative (the SD rasters)
    uint16_t hFront, hSync, hBack;
    uint16_t vFront, vSync, vBack;
    // An interlaced total holds both fields plus one line: for 1080i, 2 x (540 + 2 + 5 + 15) + 1 =
    // 1125. For progressive rows it is the plain sum of height, porches and sync.
    uint16_t lines;     // total per frame
    uint32_t clockKhz;  // nominal pixel clock
    uint8_t repetition; // 0 none, 1 x2, 3 x4
    bool wide;          // 16:9 picture
    bool twin;          // a 4:3 code whose 16:9 twin is the next code
    std::vector<Variant_t> variants;
};

// CEA-861-F (VICs 1-37) and SMPTE 274M / 296M (the segmented-frame 1080 at
// 24 Hz and the low-rate 720p of SDI, 74.25 MHz) rasters. 27 MHz-based SD
// rasters run at 59.94 Hz nominal and at 60 Hz with the clock x 1.001.
const std::vector<RasterRow_t>& Rasters()
{
    // The columns of a row have to agree with each other, since mode names are derived from them.
    // For VIC 4 the line is 1280 + 110 + 40 + 220 = 1650 pixels and the frame 720 + 5 + 5 + 20 =
    // 750 lines, so 74.25 MHz gives exactly 60 Hz. A changed porch would change the rate, and with
    // it the name the mode is found under.
    static const std::vector<RasterRow_t> rows{
        {640, 480, 'p', true, 16, 96, 48, 10, 2, 33, 525, 25200, 0, false, false, {{1, 0, kDiv1001}, {1, 0, kNominal}}},
        {720, 480, 'p', true, 16, 62, 60, 9, 6, 30, 525, 27000, 0, false, true, {{2, 0, kNominal}, {2, 0, kMul1001}}},
        {1280, 720, 'p', false, 110, 40, 220, 5, 5, 20, 750, 74250, 0, true, false, {{4, 0, kDiv1001}, {4, 0, kNominal}}},
        {1920, 1080, 'i', false, 88, 44, 148, 2, 5, 15, 1125, 74250, 0, true, false, {{5, 0, kDiv1001}, {5, 0, kNominal}}},
        {1440, 480, 'i', true, 38, 124, 114, 4, 3, 15, 525, 27000, 1, false, true, {{6, 0, kNominal}, {6, 0, kMul1001}}},
        {1440, 240, 'p', true, 38, 124, 114, 4, 3, 15, 262, 27000, 1, false, true,
         {{8, 262, kNominal}, {8, 262, kMul1001}, {8, 263, kNominal}, {8, 263, kMul1001}}},
        {2880, 480, 'i', true, 76, 248, 228, 4, 3, 15, 525, 54000, 3, false, true, {{10, 0, kNominal}, {10, 0, kMul1001}}},
        {2880, 240, 'p', true, 76, 248, 228, 4, 3, 15, 262, 54000, 3, false, true,
         {{12, 262, kNominal}, {12, 262, kMul1001}, {12, 263, kNominal}, {12, 263, kMul1001}}},
        {1440, 480, 'p', true, 32, 124, 120, 9, 6, 30, 525, 54000, 1, false, true, {{14, 0, kNominal}, {14, 0, kMul1001}}},
        {1920, 1080, 'p', false, 88, 44, 148, 4, 5, 36, 1125, 148500, 0, true, false, {{16, 0, kDiv1001}, {16, 0, kNominal}}},
        {720, 576, 'p', true, 12, 64, 68, 5, 5, 39, 625, 27000, 0, false, true, {{17, 0, kNominal}}},
        {1280, 720, 'p', false, 440, 40, 220, 5, 5, 20, 750, 74250, 0, true, false, {{19, 0, kNominal}}},
        {1920, 1080, 'i', false, 528, 44, 148, 2, 5, 15, 1125, 74250, 0, true, false, {{20, 0, kNominal}}},
        {1440, 576, 'i', true, 24, 126, 138, 2, 3, 19, 625, 27000, 1, false, true, {{21, 0, kNominal}}},
        {1440, 288, 'p', true, 24, 126, 138, 2, 3, 19, 312, 27000, 1, false, true,
         {{23, 312, kNominal}, {23, 313, kNominal}, {23, 314, kNominal}}},
        {2880, 576, 'i', true, 48, 252, 276, 2, 3, 19, 625, 54000, 3, false, true, {{25, 0, kNominal}}},
        {2880, 288, 'p', true, 48, 252, 276, 2, 3, 19, 312, 54000, 3, false, true,
         {{27, 312, kNominal}, {27, 313, kNominal}, {27, 314, kNominal}}},
        {1440, 576, 'p', true, 24, 128, 136, 5, 5, 39, 625, 54000, 1, false, true, {{29, 0, kNominal}}},
        {1920, 1080, 'p', false, 528, 44, 148, 4, 5, 36, 1125, 148500, 0, true, false, {{31, 0, kNominal}}},
        {1920, 1080, 'p', false, 638, 44, 148, 4, 5, 36, 1125, 74250, 0, true, false, {{32, 0, kDiv1001}, {32, 0, kNominal}}},
        {1920, 1080, 'p', false, 528, 44, 148, 4, 5, 36, 1125, 74250, 0, true, false, {{33, 0, kNominal}}},
        {1920, 1080, 'p', false, 88, 44, 148, 4, 5, 36, 1125, 74250, 0, true, false, {{34, 0, kDiv1001}, {34, 0, kNominal}}},
        {2880, 480, 'p', true, 64, 248, 240, 9, 6, 30, 525, 108000, 3, false, true, {{35, 0, kMul1001}}},
        {2880, 576, 'p', true, 48, 256, 272, 5, 5, 39, 625, 108000, 3, false, true, {{37, 0, kNominal}}},
        // SMPTE 274M 1080 segmented frame at 24 Hz, carried as interlaced.
        {1920, 1080, 'i', false, 638, 44, 148, 2, 5, 15, 1125, 74250, 0, true, false, {{100, 0, kDiv1001}, {101, 0, kNominal}}},
        // SMPTE 296M 720p at 24, 30 and 25 Hz (totals 4125, 3300, 3960).
        {1280, 720, 'p', false, 2585, 40, 220, 5, 5, 20, 750, 74250, 0, true, false, {{102, 0, kDiv1001}, {103, 0, kNominal}}},
        {1280, 720, 'p', false, 1760, 40, 220, 5, 5, 20, 750, 74250, 0, true, false, {{104, 0, kDiv1001}, {105, 0, kNominal}}},
        {1280, 720, 'p', false, 2420, 40, 220, 5, 5, 20, 750, 74250, 0, true, false, {{106, 0, kNominal}}},
    };
    return rows;
}

// HDMI audio clock regeneration for 48 kHz: the table's entries for the
// clocks divided by 1.001 that need a coherent N; every other clock uses the
// recommended N = 128 x 48000 / 1000 with CTS = the clock in kHz.
struct Acr_t {
    // The raster's nominal clock, before the division by 1.001, because Record compares it with
    // the row's own clockKhz.
    uint32_t clockKhz;
    uint32_t n, cts;
};
// Each pair satisfies CTS = clock x N / (128 x 48000) with a whole CTS: 25.2 MHz / 1.001 x 6864 /
// 6144000 = 28125. With N = 6144 the divided clocks would need a fractional CTS.
const Acr_t kAcr1001[] = {{25200, 6864, 28125}, {74250, 11648, 140625}, {148500, 5824, 140625}};
constexpr uint32_t kAcrDefaultN = 6144;

// The records and blocks the board was brought up with.
const std::map<std::string, VideoTimingRecord_t>& Given()
{
    static const std::map<std::string, VideoTimingRecord_t> rows{
        {"640x480p59.940", {1, 640, 480, 0, 800, 160, 525, 45.0f, 31469, 59940, 25175, 6864, 28125, 133, 0, 0}},
        {"1280x720p60", {4, 1280, 720, 0, 1650, 370, 750, 30.0f, 45000, 60000, 74250, 6144, 74250, 177, 0, 0}},
        {"1920x1080i29.970", {5, 1920, 1080, 1, 2200, 280, 1125, 22.5f, 33716, 59940, 74176, 11648, 140625, 177, 0, 0}},
        {"1440x480i30", {6, 1440, 480, 1, 1716, 276, 525, 22.5f, 15750, 60000, 27027, 6144, 27027, 133, 7, 1}},
        {"1920x1080p60", {16, 1920, 1080, 0, 2200, 280, 1125, 45.0f, 67500, 60000, 148500, 6144, 148500, 177, 0, 0}},
        // Total 3960 as SMPTE 296M and CEA-861 (VIC 61) have it, but a
        // horizontal blank of 2780 where the standard's is 2680.
        {"1280x720p25", {106, 1280, 720, 0, 3960, 2780, 750, 30.0f, 18750, 25000, 74250, 6144, 74250, 177, 0, 0}},
    };
    return rows;
}

const std::map<std::string, EmbSyncBlock_t>& GivenEmb()
{
    static const std::map<std::string, EmbSyncBlock_t> rows{
        {"1280x720p60", {0x00, 0x1B, 0x82, 0x80, 0x14, 0x05}},
        {"720x480p60", {0x03, 0x04, 0x03, 0xE0, 0x24, 0x06}},
        {"1920x1080i29.970", {0x00, 0x16, 0x02, 0xC0, 0x08, 0x05}},
        {"1920x1080p60", {0x00, 0x16, 0x02, 0xC0, 0x10, 0x05}},
    };
    return rows;
}

const std::map<std::string, DeGenBlock_t>& GivenDe()
{
    static const std::map<std::string, DeGenBlock_t> rows{
        {"1280x720p60", {0x40, 0xD9, 0x0A, 0x00, 0x2D, 0x00}},
        {"720x480p60", {0x1E, 0x64, 0x05, 0xA0, 0x1E, 0x00}},
        {"1920x1080i29.970", {0x2F, 0xD4, 0x0F, 0x00, 0x21, 0xC0}},
        {"1920x1080p60", {0x2F, 0xE9, 0x0F, 0x00, 0x43, 0x80}},
    };
    return rows;
}

const std::map<std::string, SyncAdjBlock_t>& GivenAdj()
{
    static const std::map<std::string, SyncAdjBlock_t> rows{
        {"1280x720p60", {0x1B, 0x82, 0x80, 0x14, 0x05}},
        {"720x480p60", {0x04, 0x03, 0xE0, 0x24, 0x06}},
        {"1920x1080i29.970", {0x16, 0x02, 0xC0, 0x08, 0x05}},
        {"1920x1080p60", {0x16, 0x02, 0xC0, 0x10, 0x05}},
    };
    return rows;
}

const std::map<std::string, std::string>& AliasRows()
{
    // Full names of interlaced modes carry the frame rate, so 480i60, which counts fields, leads
    // to 1440x480i30. The 1080i short names count frames already and keep their number.
    static const std::map<std::string, std::string> rows{
        {"720p50", "1280x720p50"},   {"720p60", "1280x720p60"},         {"480p60", "720x480p60"},
        {"480i60", "1440x480i30"},   {"480i59.94", "1440x480i29.970"}, {"1080i25", "1920x1080i25"},
        {"1080i30", "1920x1080i30"}, {"576p50", "720x576p50"},         {"576i50", "1440x576i25"},
        {"1080p60", "1920x1080p60"}, {"1080p50", "1920x1080p50"},
    };
    return rows;
}

// Divides to the nearest integer, halves upwards; den must not be 0.
uint64_t RoundDiv(uint64_t num, uint64_t den) { return (num + den / 2) / den; }

VideoRaster_t MakeRaster(const RasterRow_t& row, const Variant_t& v)
{
    VideoRaster_t r{};
    r.width = row.width;
    r.height = row.height;
    r.interlaced = row.scan == 'i';
    r.negative = row.negative;
    r.hFront = row.hFront;
    r.hSync = row.hSync;
    r.hBack = row.hBack;
    r.vFront = row.vFront;
    r.vSync = row.vSync;
    // Variants that differ from the row's line total put the difference into the back porch, so
    // that the vertical parts still add up: 263 lines on the 262-line row turn a back porch of 15
    // into 16.
    r.totalLines = v.lines != 0 ? v.lines : row.lines;
    r.vBack = uint16_t(row.vBack + (r.totalLines - row.lines));
    const uint64_t hz = uint64_t(row.clockKhz) * 1000;
    // The clock stays an exact fraction in Hz, because a clock divided by 1.001 is no whole
    // number: 74.25 MHz becomes 74250000000 / 1001. Rounding happens once, in each value derived
    // from it.
    r.clockNum = v.clock == kDiv1001 ? hz * 1000 : v.clock == kMul1001 ? hz * 1001 : hz;
    r.clockDen = v.clock == kDiv1001 ? 1001 : v.clock == kMul1001 ? 1000 : 1;
    return r;
}

uint16_t TotalPixels(const VideoRaster_t& r) { return uint16_t(r.width + r.hFront + r.hSync + r.hBack); }

// Frame rate, or field rate of interlaced timing, in thousandths of a hertz,
// rounded as the mode names show it (59.886 for 59.88590).
uint32_t RateMilliHz(const VideoRaster_t& r)
{
    // An interlaced frame has two fields, so its rate is doubled: 1080i at 74.25 MHz is 74250000 x
    // 2 / (2200 x 1125) = 60 Hz, stored as 60000.
    const uint64_t fields = r.interlaced ? 2 : 1;
    return uint32_t(RoundDiv(r.clockNum * 1000 * fields, r.clockDen * TotalPixels(r) * r.totalLines));
}

// The two pointers refer into the static rows of Rasters(), which are const and live until the
// program ends, so copies of a mode stay valid.
struct Mode_t {
    VideoRaster_t raster;
    const RasterRow_t* row;
    const Variant_t* variant;
};

std::map<std::string, Mode_t> AllModes()
{
    std::map<std::string, Mode_t> out;
    for (const RasterRow_t& row : Rasters())
        for (const Variant_t& v : row.variants) {
            const VideoRaster_t r = MakeRaster(row, v);
            // The name is the only key: a new row or variant with the same size, scan and rounded
            // rate as an earlier one would silently replace it.
            out[cVideoModeTables::ModeName(r.width, r.height, !r.interlaced, RateMilliHz(r))] = Mode_t{r, &row, &v};
        }
    return out;
}

const std::map<std::string, Mode_t>& Modes()
{
    // Built on the first call and shared afterwards, so the pointers and references taken from
    // this map stay good.
    static const std::map<std::string, Mode_t> modes = AllModes();
    return modes;
}

VideoTimingRecord_t Record(const Mode_t& m)
{
    const VideoRaster_t& r = m.raster;
    VideoTimingRecord_t t{};
    t.vic = m.variant->vic;
    t.width = r.width;
    t.height = r.height;
    t.interlaced = r.interlaced ? 1 : 0;
    t.totalPixels = TotalPixels(r);
    t.hBlank = uint16_t(t.totalPixels - r.width);
    t.totalLines = r.totalLines;
    // Blanking is counted per field when interlaced, which yields half lines: (1125 - 1080) / 2 =
    // 22.5. Hence the float.
    t.vBlank = r.interlaced ? float(r.totalLines - r.height) / 2.0f : float(r.totalLines - r.height);
    // Lines per second, the clock over the line length: 27027000 / 1716 = 15750 for 1440x480i30.
    t.lineRateHz = uint32_t(RoundDiv(r.clockNum, r.clockDen * t.totalPixels));
    t.rateMilliHz = RateMilliHz(r);
    t.pixelClockKhz = uint32_t(RoundDiv(r.clockNum, r.clockDen * 1000));
    t.acrN = kAcrDefaultN;
    // Equal to the clock in kHz only because N is 6144; the two values have to change together.
    t.acrCts = t.pixelClockKhz;
    // Clocks multiplied by 1.001 keep the default pair, as 27027 kHz is already a whole CTS. A
    // divided clock with no entry in kAcr1001 would keep it too.
    if (m.variant->clock == kDiv1001)
        for (const Acr_t& a : kAcr1001)
            if (a.clockKhz == m.row->clockKhz) {
                t.acrN = a.n;
                t.acrCts = a.cts;
            }
    // The picture ratio times 100 without its fraction: 16:9 gives 177, 4:3 gives 133.
    t.aspect = m.row->wide ? 177 : 133;
    // The twin is found by adding one, so VIC 2 names 3; 0 says there is no separate 16:9 code.
    t.vic169 = m.row->twin ? t.vic + 1 : 0;
    t.repetition = m.row->repetition;
    return t;
}

} // namespace

bool VideoTimingRecord_t::operator==(const VideoTimingRecord_t& o) const
{
    // The float vBlank can be compared exactly, since the records hold only whole and half lines,
    // which a float represents without error.
    return vic == o.vic && width == o.width && height == o.height && interlaced == o.interlaced &&
           totalPixels == o.totalPixels && hBlank == o.hBlank && totalLines == o.totalLines && vBlank == o.vBlank &&
           lineRateHz == o.lineRateHz && rateMilliHz == o.rateMilliHz && pixelClockKhz == o.pixelClockKhz &&
           acrN == o.acrN && acrCts == o.acrCts && aspect == o.aspect && vic169 == o.vic169 &&
           repetition == o.repetition;
}

std::string cVideoModeTables::ModeName(uint32_t width, uint32_t height, bool progressive, uint32_t rateMilliHz)
{
    char name[48];
    const char scan = progressive ? 'p' : 'i';
    // For interlaced modes the rate passed in is the field rate, while the name shows the frame
    // rate: 60000 becomes "i30" and 59940 becomes "i29.970".
    if (rateMilliHz % 1000 == 0) {
        const uint32_t rate = progressive ? rateMilliHz : rateMilliHz / 2;
        std::snprintf(name, sizeof name, "%ux%u%c%u", width, height, scan, rate / 1000);
    } else {
        // Three decimals are always written, so the key is "1280x720p59.940"; looking up
        // "1280x720p59.94" finds nothing.
        const double rate = progressive ? rateMilliHz / 1000.0 : rateMilliHz / 2000.0;
        std::snprintf(name, sizeof name, "%ux%u%c%.3f", width, height, scan, rate);
    }
    return name;
}

std::map<std::string, VideoRaster_t> cVideoModeTables::StandardRasters()
{
    std::map<std::string, VideoRaster_t> out;
    for (const auto& [name, mode] : Modes())
        out[name] = mode.raster;
    return out;
}

VideoTimingRecord_t cVideoModeTables::GenerateTiming(const std::string& mode)
{
    // Gives the calculated record only, without the fixed entries that the constructor lays over
    // the tables. An unknown name gives a value-initialised record, not an error.
    auto it = Modes().find(mode);
    return it != Modes().end() ? Record(it->second) : VideoTimingRecord_t{};
}

// Registers 0x30-0x34: hsync placement (front porch, 10 bits), hsync
// duration (10), vsync placement (10), vsync duration (10), packed MSB first.
// Front porches beyond 10 bits keep their low bits here; the transmitter
// takes the rest from register 0xFA.
EmbSyncBlock_t cVideoModeTables::GenerateEmbSync(const VideoRaster_t& r)
{
    // Four 10-bit values fill exactly five bytes. For 1280x720p60 they are 110, 40, 5 and 5,
    // packed as 0x1B, 0x82, 0x80, 0x14, 0x05. The masks keep a larger value from spilling into its
    // neighbour's bits: the front porch of 2585 leaves 537.
    const unsigned hf = r.hFront & 0x3FFu, hs = r.hSync & 0x3FFu, vf = r.vFront & 0x3FFu, vs = r.vSync & 0x3FFu;
    // The polarity byte comes first and is not part of the packed values; 0x03 sets both bits for
    // the rasters with negative syncs.
    return {uint8_t(r.negative ? 0x03 : 0x00), uint8_t(hf >> 2), uint8_t((hf & 0x3) << 6 | hs >> 4),
            uint8_t((hs & 0xF) << 4 | vf >> 6), uint8_t((vf & 0x3F) << 2 | vs >> 8), uint8_t(vs & 0xFF)};
}

// Registers 0x35-0x3A: hsync delay = sync + back porch - 1 (10 bits), vsync
// delay = sync + back porch (6 bits), active width (12), active height per
// field (12).
DeGenBlock_t cVideoModeTables::GenerateDeGen(const VideoRaster_t& r)
{
    // The first two bytes share 10 bits of hsync delay and 6 of vsync delay. For 1280x720p60, 40 +
    // 220 - 1 = 259 and 5 + 20 = 25 give 0x40, 0xD9. The largest vsync delay in the rows is 44,
    // within the 6 bits.
    const unsigned hd = unsigned(r.hSync + r.hBack - 1) & 0x3FFu, vd = unsigned(r.vSync + r.vBack) & 0x3Fu;
    // Both sizes sit left-aligned in their byte pairs: a width of 1280 gives 0x0A, 0x00 and a
    // height of 720 gives 0x2D, 0x00. An interlaced mode sends the lines of one field, 540 for
    // 1080i.
    const unsigned w = r.width & 0xFFFu, h = unsigned(r.interlaced ? r.height / 2 : r.height) & 0xFFFu;
    return {uint8_t(hd >> 2), uint8_t((hd & 0x3) << 6 | vd), uint8_t(w >> 7), uint8_t((w & 0x7F) << 1),
            uint8_t(h >> 4), uint8_t((h & 0xF) << 4)};
}

// Registers 0xD7-0xDB repeat 0x30-0x34.
SyncAdjBlock_t cVideoModeTables::GenerateSyncAdj(const VideoRaster_t& r)
{
    // Drops the polarity byte e[0] and reuses the packed bytes, so the two register groups cannot
    // drift apart.
    const EmbSyncBlock_t e = GenerateEmbSync(r);
    return {e[1], e[2], e[3], e[4], e[5]};
}

const std::vector<std::string>& cVideoModeTables::BlockModes()
{
    // The constructor looks each name up with at(), so a name that Modes() does not hold, or that
    // is spelled unlike ModeName's output, makes construction throw std::out_of_range.
    static const std::vector<std::string> modes{
        "1280x720p23.976",  "1280x720p24",      "1280x720p25",      "1280x720p29.970",  "1280x720p30",
        "1280x720p50",      "1280x720p59.940",  "1280x720p60",      "720x480p60",       "1440x480i29.970",
        "1440x480i30",      "720x576p50",       "1440x576i25",      "1920x1080i23.976", "1920x1080i24",
        "1920x1080i25",     "1920x1080i29.970", "1920x1080i30",     "1920x1080p23.976", "1920x1080p24",
        "1920x1080p25",     "1920x1080p29.970", "1920x1080p30",     "1920x1080p50",     "1920x1080p59.940",
        "1920x1080p60",
    };
    return modes;
}

const std::map<std::string, VideoTimingRecord_t>& cVideoModeTables::GivenTimings() { return Given(); }
const std::map<std::string, EmbSyncBlock_t>& cVideoModeTables::GivenEmbSyncs() { return GivenEmb(); }
const std::map<std::string, DeGenBlock_t>& cVideoModeTables::GivenDeGens() { return GivenDe(); }
const std::map<std::string, SyncAdjBlock_t>& cVideoModeTables::GivenSyncAdjs() { return GivenAdj(); }

cVideoModeTables::cVideoModeTables() : mAliases(AliasRows())
{
    // Every mode gets a timing record, but only those in BlockModes() get register blocks, so a
    // mode can have a Timing and still return null from EmbSync.
    for (const auto& [name, mode] : Modes())
        mTimings[name] = Record(mode);
    for (const std::string& name : BlockModes()) {
        const VideoRaster_t& r = Modes().at(name).raster;
        mEmbSync[name] = GenerateEmbSync(r);
        // This mode gets no data-enable block, and no fixed one is added below, so DeGen returns
        // null for it while EmbSync and SyncAdj do not.
        if (name != "1920x1080p25")
            mDeGen[name] = GenerateDeGen(r);
        mSyncAdj[name] = GenerateSyncAdj(r);
    }
    // The fixed entries have to come after the calculated ones, because the last assignment to a
    // name wins. Names the calculation did not produce would be added.
    for (const auto& [name, t] : Given())
        mTimings[name] = t;
    for (const auto& [name, b] : GivenEmb())
        mEmbSync[name] = b;
    for (const auto& [name, b] : GivenDe())
        mDeGen[name] = b;
    for (const auto& [name, b] : GivenAdj())
        mSyncAdj[name] = b;
}

namespace {
// Gives null instead of inserting a default entry, as operator[] would. The pointer refers to the
// map's own element and is good while that element exists.
template <class M>
const typename M::mapped_type* Find(const M& map, const std::string& key)
{
    auto it = map.find(key);
    return it != map.end() ? &it->second : nullptr;
}
} // namespace

// The result is the full mode name, to be passed on to the lookups below; a full name given here
// is no key and yields null.
const std::string* cVideoModeTables::Alias(const std::string& shortName) const { return Find(mAliases, shortName); }
const VideoTimingRecord_t* cVideoModeTables::Timing(const std::string& mode) const { return Find(mTimings, mode); }
const EmbSyncBlock_t* cVideoModeTables::EmbSync(const std::string& mode) const { return Find(mEmbSync, mode); }
const DeGenBlock_t* cVideoModeTables::DeGen(const std::string& mode) const { return Find(mDeGen, mode); }
const SyncAdjBlock_t* cVideoModeTables::SyncAdj(const std::string& mode) const { return Find(mSyncAdj, mode); }
