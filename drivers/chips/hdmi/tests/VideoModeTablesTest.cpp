// The transmitter's video-mode tables: the mode names, the records and blocks
// the board was brought up with (kept, and reproduced by the generator), the
// CEA-861 rasters against edid-decode's own VIC table, the SMPTE rasters, the
// HDMI audio clock regeneration values and the register packing.

#include "VideoModeTables.h"

#include "testsupport/Process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace {

// The 51 mode names of the timing table, as the transmitter's design lists
// them.
const std::vector<std::string> kModeNames{
    "640x480p59.940",   "640x480p60",       "720x480p59.940",   "720x480p60",       "1280x720p59.940",
    "1280x720p60",      "1920x1080i29.970", "1920x1080i30",     "1440x480i29.970",  "1440x480i30",
    "1440x240p59.826",  "1440x240p59.886",  "1440x240p60.054",  "1440x240p60.115",  "2880x480i29.970",
    "2880x480i30",      "2880x240p59.826",  "2880x240p59.886",  "2880x240p60.054",  "2880x240p60.115",
    "1440x480p59.940",  "1440x480p60",      "1920x1080p59.940", "1920x1080p60",     "720x576p50",
    "1280x720p50",      "1920x1080i25",     "1440x576i25",      "1440x288p50.080",  "1440x288p49.920",
    "1440x288p49.761",  "2880x576i25",      "2880x288p50.080",  "2880x288p49.920",  "2880x288p49.761",
    "1440x576p50",      "1920x1080p50",     "1920x1080p23.976", "1920x1080p24",     "1920x1080p25",
    "1920x1080p29.970", "1920x1080p30",     "2880x480p60",      "2880x576p50",      "1920x1080i23.976",
    "1920x1080i24",     "1280x720p23.976",  "1280x720p24",      "1280x720p29.970",  "1280x720p30",
    "1280x720p25",
};

// The name sets are compared whole, so a missing mode and an extra one both fail. The lookups for
// aliases and blocks rest on these names being exact, because every table is keyed by the same
// strings.
TEST(VideoModeTablesTest, TimingTableHoldsExactlyTheListedModes)
{
    const cVideoModeTables tables;
    std::set<std::string> listed(kModeNames.begin(), kModeNames.end());
    // A set drops duplicates, so a size of 51 also proves that no name in the list above is
    // entered twice.
    ASSERT_EQ(listed.size(), 51u);
    std::set<std::string> built;
    for (const auto& [name, record] : tables.Timings()) {
        built.insert(name);
        // The key is the record's own name.
        EXPECT_EQ(cVideoModeTables::ModeName(record.width, record.height, record.interlaced == 0, record.rateMilliHz),
                  name);
    }
    EXPECT_EQ(built, listed);
    EXPECT_EQ(tables.Aliases().size(), 11u);
    // An alias holds only the name of another mode. It is of use only if that name is a key of the
    // timing table, so each target is looked up.
    for (const auto& [alias, mode] : tables.Aliases())
        EXPECT_NE(tables.Timing(mode), nullptr) << alias << " -> " << mode;
    EXPECT_EQ(tables.EmbSyncs().size(), 26u);
    EXPECT_EQ(tables.SyncAdjs().size(), 26u);
    EXPECT_EQ(tables.DeGens().size(), 25u);
    // A lookup for a mode without a block gives a null pointer. The register test further down
    // relies on this to skip the DE checks for such a mode.
    EXPECT_EQ(tables.DeGen("1920x1080p25"), nullptr);
}

// Rates are given in millihertz. For interlaced modes the rate counts fields while the name
// carries frames, so it is halved: 59940 becomes 29970 and prints as 29.970, and 47952 becomes
// 23.976. A whole number of hertz prints without decimals: 50000 halves to 25000 and gives 25.
TEST(VideoModeTablesTest, ModeNamesFollowTheRateFormat)
{
    struct Case_t {
        uint32_t w, h;
        bool progressive;
        uint32_t rate;
        const char* name;
    };
    const Case_t cases[] = {{1280, 720, true, 60000, "1280x720p60"},
                            {1280, 720, true, 59940, "1280x720p59.940"},
                            {1920, 1080, false, 50000, "1920x1080i25"},
                            {1920, 1080, false, 59940, "1920x1080i29.970"},
                            {1920, 1080, false, 47952, "1920x1080i23.976"}};
    for (const Case_t& c : cases)
        EXPECT_EQ(cVideoModeTables::ModeName(c.w, c.h, c.progressive, c.rate), c.name);
}

// Two things are checked for each given record: the table holds it unchanged, and the generator
// reaches the same record from the name alone. The second is what gives confidence in the
// generated records that have no given counterpart.
TEST(VideoModeTablesTest, GivenRecordsAreKeptAndTheGeneratorReproducesThem)
{
    const cVideoModeTables tables;
    for (const auto& [name, given] : cVideoModeTables::GivenTimings()) {
        SCOPED_TRACE(name);
        ASSERT_NE(tables.Timing(name), nullptr);
        EXPECT_TRUE(*tables.Timing(name) == given);
        VideoTimingRecord_t generated = cVideoModeTables::GenerateTiming(name);
        if (name == "1280x720p25") {
            // The one given value that differs from SMPTE 296M / CEA-861
            // VIC 61: 3960 - 1280 = 2680.
            EXPECT_EQ(generated.hBlank, 2680);
            // Pinning both numbers keeps the difference deliberate: a change of either the given
            // 2780 or the generated 2680 fails here.
            EXPECT_EQ(given.hBlank, 2780);
            // With the blank aligned, the comparisons below, including the one of the whole
            // record, still cover this mode's other fields.
            generated.hBlank = given.hBlank;
        }
        // Fields are compared one by one so that a failure names the field. The whole-record
        // comparison at the end also catches a difference that this list does not name.
        EXPECT_EQ(generated.vic, given.vic);
        EXPECT_EQ(generated.totalPixels, given.totalPixels);
        EXPECT_EQ(generated.hBlank, given.hBlank);
        EXPECT_EQ(generated.totalLines, given.totalLines);
        EXPECT_EQ(generated.vBlank, given.vBlank);
        EXPECT_EQ(generated.lineRateHz, given.lineRateHz);
        EXPECT_EQ(generated.rateMilliHz, given.rateMilliHz);
        EXPECT_EQ(generated.pixelClockKhz, given.pixelClockKhz);
        EXPECT_EQ(generated.acrN, given.acrN);
        EXPECT_EQ(generated.acrCts, given.acrCts);
        EXPECT_EQ(generated.aspect, given.aspect);
        EXPECT_EQ(generated.vic169, given.vic169);
        EXPECT_EQ(generated.repetition, given.repetition);
        EXPECT_TRUE(generated == given);
    }
}

TEST(VideoModeTablesTest, GivenBlocksAreKeptAndTheGeneratorReproducesThemByteForByte)
{
    const cVideoModeTables tables;
    // The rasters are the generator's only input here. A block whose name has no raster makes at()
    // throw, which fails the test instead of skipping the block.
    const auto rasters = cVideoModeTables::StandardRasters();
    for (const auto& [name, given] : cVideoModeTables::GivenEmbSyncs()) {
        ASSERT_NE(tables.EmbSync(name), nullptr);
        EXPECT_EQ(*tables.EmbSync(name), given) << name;
        EXPECT_EQ(cVideoModeTables::GenerateEmbSync(rasters.at(name)), given) << name;
    }
    for (const auto& [name, given] : cVideoModeTables::GivenDeGens()) {
        ASSERT_NE(tables.DeGen(name), nullptr);
        EXPECT_EQ(*tables.DeGen(name), given) << name;
        EXPECT_EQ(cVideoModeTables::GenerateDeGen(rasters.at(name)), given) << name;
    }
    for (const auto& [name, given] : cVideoModeTables::GivenSyncAdjs()) {
        ASSERT_NE(tables.SyncAdj(name), nullptr);
        EXPECT_EQ(*tables.SyncAdj(name), given) << name;
        EXPECT_EQ(cVideoModeTables::GenerateSyncAdj(rasters.at(name)), given) << name;
    }
}

// One VIC as edid-decode prints it (--vic N).
struct DecodedVic_t {
    // The zero defaults matter: if no header line of the tool's output can be parsed, width stays
    // 0 and the caller's comparison with the record's width reports it.
    int width = 0, height = 0;
    bool interlaced = false;
    // A vSync of 0 also means that no vertical line has been taken yet; DecodeVic tests for it.
    int hFront = 0, hSync = 0, hBack = 0, vFront = 0, vSync = 0, vBack = 0;
    bool hNeg = false, vNeg = false;
    double mhz = 0;
};

// Runs edid-decode once per VIC and keeps the result for the life of the process, so modes that
// share a VIC do not start the tool again. Parsing has two phases: lines are skipped until the VIC
// header matches, then the horizontal and vertical timing lines are picked from the rest.
DecodedVic_t DecodeVic(uint32_t vic)
{
    static std::map<uint32_t, DecodedVic_t> seen;
    if (seen.count(vic) != 0)
        return seen[vic];
    const std::string text = testsupport::OutputOf({"edid-decode", "--vic", std::to_string(vic)});
    DecodedVic_t d;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        char pol = 0;
        if (first) {
            // The scan set takes up to seven characters, each an i or a space, which with the
            // terminator fills the array. An interlaced mode has the i directly after the height,
            // so the first character decides. A progressive mode yields spaces there.
            char scan[8] = {};
            unsigned n = 0;
            double hz = 0, khz = 0;
            char aspect[8] = {};
            // Three conversions, the VIC number, width and height, are enough to accept the
            // header. If the rest does not match, the clock stays 0 and the pixel clock check in
            // the caller fails.
            if (std::sscanf(line.c_str(), " VIC %u: %dx%d%7[i ] %lf Hz %7s %lf kHz %lf MHz", &n, &d.width, &d.height,
                            scan, &hz, aspect, &khz, &d.mhz) >= 3) {
                d.interlaced = scan[0] == 'i';
                first = false;
            }
            continue;
        }
        // All four values must convert before a polarity is taken. Of the vertical lines the first
        // with a non-zero sync width wins, so a later one, such as that of an interlaced mode's
        // second field, cannot overwrite it. The frame length computed in the raster test counts
        // on first-field values.
        if (std::sscanf(line.c_str(), " Hfront %d Hsync %d Hback %d Hpol %c", &d.hFront, &d.hSync, &d.hBack, &pol) == 4)
            d.hNeg = pol == 'N';
        else if (d.vSync == 0 &&
                 std::sscanf(line.c_str(), " Vfront %d Vsync %d Vback %d Vpol %c", &d.vFront, &d.vSync, &d.vBack,
                             &pol) == 4)
            d.vNeg = pol == 'N';
    }
    // A failed parse is stored as well, so later calls for that VIC get the same empty result.
    return seen[vic] = d;
}

TEST(VideoModeTablesTest, CeaRastersMatchEdidDecodesVicTable)
{
    const cVideoModeTables tables;
    const auto rasters = cVideoModeTables::StandardRasters();
    // Counts the modes compared, so that a loop that skips too much cannot pass unnoticed.
    int checked = 0;
    for (const auto& [name, record] : tables.Timings()) {
        // The numbers from 100 up are the table's own marks for the modes without a CEA raster;
        // the SMPTE test covers them.
        if (record.vic >= 100)
            continue;
        SCOPED_TRACE(name);
        const DecodedVic_t d = DecodeVic(record.vic);
        // This stops the test at once, because comparing the other fields of an unparsed result
        // would only add noise.
        ASSERT_EQ(d.width, record.width) << "edid-decode did not describe VIC " << record.vic;
        const VideoRaster_t& r = rasters.at(name);
        EXPECT_EQ(d.height, r.height);
        EXPECT_EQ(d.interlaced, r.interlaced);
        EXPECT_EQ(d.hFront, r.hFront);
        EXPECT_EQ(d.hSync, r.hSync);
        EXPECT_EQ(d.hBack, r.hBack);
        EXPECT_EQ(d.vFront, r.vFront);
        EXPECT_EQ(d.vSync, r.vSync);
        // The raster has a single polarity flag for both syncs, so both decoded polarities are
        // held against it.
        EXPECT_EQ(d.hNeg, r.negative);
        EXPECT_EQ(d.vNeg, r.negative);
        // edid-decode shows the 262- and 312-line variants; the longer
        // frames of VICs 8, 12, 23 and 27 add their lines to the back porch.
        const int frameLines = r.interlaced ? 2 * (d.height / 2 + d.vFront + d.vSync + d.vBack) + 1
                                            : d.height + d.vFront + d.vSync + d.vBack;
        // An interlaced frame is two fields plus the one line they share as two halves: with 540
        // picture lines and 22 blank ones per field, 2 x 562 + 1 = 1125. For a 263-line variant of
        // a 262-line raster the left side is 1, so its back porch must be one line longer than the
        // printed one.
        EXPECT_EQ(int(r.totalLines) - frameLines, int(r.vBack) - d.vBack);
        // The record's pixel clock is the VIC's at 60 Hz or its 1000/1001
        // variant; edid-decode shows one of the two.
        const double khz = d.mhz * 1000.0;
        // Records hold whole kilohertz, hence the margin of 1: 74250 / 1.001 is 74175.8 and is
        // stored as 74176.
        EXPECT_TRUE(std::fabs(record.pixelClockKhz - khz) < 1.0 ||
                    std::fabs(record.pixelClockKhz - khz * 1000.0 / 1001.0) < 1.0 ||
                    std::fabs(record.pixelClockKhz - khz * 1001.0 / 1000.0) < 1.0)
            << record.pixelClockKhz << " vs " << khz;
        ++checked;
    }
    // The 51 modes less the seven numbered 100 to 106.
    EXPECT_EQ(checked, 44);
}

TEST(VideoModeTablesTest, SmpteOnlyTimingsFollowSmpte296And274)
{
    // Total samples per line at 74.25 MHz (74.25/1.001 for the 1000/1001
    // rates): SMPTE 296M 720p 24 Hz 4125, 25 Hz 3960, 30 Hz 3300; SMPTE 274M
    // 1080 at 24 Hz 2750.
    struct Case_t {
        const char* name;
        uint32_t vic, total, clockKhz;
    };
    // Each row can be checked by multiplying samples, lines and frame rate: 2750 x 1125 x 24, 4125
    // x 750 x 24, 3960 x 750 x 25 and 3300 x 750 x 30 all give 74250000.
    const Case_t cases[] = {{"1920x1080i23.976", 100, 2750, 74176}, {"1920x1080i24", 101, 2750, 74250},
                            {"1280x720p23.976", 102, 4125, 74176},  {"1280x720p24", 103, 4125, 74250},
                            {"1280x720p29.970", 104, 3300, 74176},  {"1280x720p30", 105, 3300, 74250},
                            {"1280x720p25", 106, 3960, 74250}};
    const cVideoModeTables tables;
    for (const Case_t& c : cases) {
        const VideoTimingRecord_t* t = tables.Timing(c.name);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->vic, c.vic) << c.name;
        EXPECT_EQ(t->totalPixels, c.total) << c.name;
        EXPECT_EQ(t->pixelClockKhz, c.clockKhz) << c.name;
        // 1125 lines for the 1080-line modes, and 1125 - 375 = 750 for 720p.
        EXPECT_EQ(t->totalLines, 1125u - (t->height == 720 ? 375u : 0u)) << c.name;
        // The aspect is the ratio times 100 with the fraction cut off: 16/9 gives 177, and 4/3
        // gives 133.
        EXPECT_EQ(t->aspect, 177u) << c.name;
    }
}

TEST(VideoModeTablesTest, AudioClockRegenerationFollowsTheHdmiTableFor48kHz)
{
    // HDMI 1.4, recommended N and expected CTS for 48 kHz audio; clocks not
    // in that table use N = 128 x 48000 / 1000 = 6144.
    struct Acr_t {
        uint32_t clockKhz, n, cts;
    };
    // With N at 6144, which is 128 x 48, the CTS equals the clock in kilohertz. The 1000/1001
    // clocks are not whole kilohertz, so they need other pairs to keep CTS an integer.
    const Acr_t table[] = {{25175, 6864, 28125}, {25200, 6144, 25200},    {27000, 6144, 27000},
                           {27027, 6144, 27027}, {54000, 6144, 54000},    {54054, 6144, 54054},
                           {74176, 11648, 140625}, {74250, 6144, 74250}, {148352, 5824, 140625},
                           {148500, 6144, 148500}, {108000, 6144, 108000}, {108108, 6144, 108108}};
    const cVideoModeTables tables;
    for (const auto& [name, t] : tables.Timings()) {
        SCOPED_TRACE(name);
        bool found = false;
        for (const Acr_t& a : table)
            if (a.clockKhz == t.pixelClockKhz) {
                found = true;
                EXPECT_EQ(t.acrN, a.n);
                EXPECT_EQ(t.acrCts, a.cts);
            }
        // A clock missing from the table must fail, not pass unchecked. The tolerance that
        // follows, about 123 in 6144000, absorbs clocks rounded to whole kilohertz: 25175 with
        // 6864 and 28125 gives about 6144043.
        EXPECT_TRUE(found) << t.pixelClockKhz;
        // 128 x fs = fTMDS x N / CTS.
        EXPECT_NEAR(double(t.pixelClockKhz) * 1000.0 * t.acrN / t.acrCts, 128.0 * 48000.0, 128.0 * 48000.0 * 2e-5);
    }
}

TEST(VideoModeTablesTest, RecordsAreConsistentWithTheirRaster)
{
    const cVideoModeTables tables;
    for (const auto& [name, t] : tables.Timings()) {
        SCOPED_TRACE(name);
        if (name != "1280x720p25") { // the given row's blank; see the given-record test
            EXPECT_EQ(t.totalPixels - t.width, t.hBlank);
        }
        // For interlaced modes the blank is per field and can end in a half line: (1125 - 1080) /
        // 2 = 22.5. Halves are exact in a float, so an exact comparison is sound.
        EXPECT_EQ(t.vBlank, t.interlaced ? (t.totalLines - t.height) / 2.0f : float(t.totalLines - t.height));
        EXPECT_NEAR(double(t.lineRateHz), t.pixelClockKhz * 1000.0 / t.totalPixels, 1.0);
        const double fields = t.interlaced ? 2.0 : 1.0;
        // The record's rate counts fields: 1080i30 has 33750 lines per second, and 2 x 33750 /
        // 1125 = 60.
        EXPECT_NEAR(t.rateMilliHz / 1000.0, fields * t.lineRateHz / t.totalLines, 0.01);
        // Pixel repetition: 1440 and 2880 samples carry 720 picture samples.
        EXPECT_EQ(t.repetition, t.width == 1440 ? 1u : t.width == 2880 ? 3u : 0u);
        EXPECT_EQ(t.aspect, t.width == 1280 || t.width == 1920 ? 177u : 133u);
        // A 4:3 mode has its 16:9 twin at the next VIC, as 2 and 3 for 720x480p. VIC 1 has no
        // twin, and modes that are already 16:9 hold 0.
        EXPECT_EQ(t.vic169, t.vic >= 2 && t.vic < 100 && t.aspect == 133 ? t.vic + 1 : 0u);
    }
}

// Decodes the ADV7511 registers a block programs (the transmitter's register
// meanings) and compares them with the raster.
TEST(VideoModeTablesTest, RegisterBlocksProgramTheRaster)
{
    const cVideoModeTables tables;
    const auto rasters = cVideoModeTables::StandardRasters();
    for (const auto& [name, e] : tables.EmbSyncs()) {
        SCOPED_TRACE(name);
        const VideoRaster_t& r = rasters.at(name);
        // The fields are packed without gaps across byte borders. A front porch of 110, a sync of
        // 40 and vertical values of 5 and 5 become 1B 82 80 14 05 in e[1] to e[5]: 0x1B << 2 is
        // 108, and the top two bits of 0x82 add 2.
        const unsigned front = unsigned(e[1]) << 2 | e[2] >> 6;
        EXPECT_EQ(front, r.hFront & 0x3FFu);
        EXPECT_EQ(unsigned(e[2] & 0x3F) << 4 | e[3] >> 4, r.hSync);
        EXPECT_EQ(unsigned(e[3] & 0x0F) << 6 | e[4] >> 2, r.vFront);
        EXPECT_EQ(unsigned(e[4] & 0x03) << 8 | e[5], r.vSync);
        EXPECT_EQ(e[0], r.negative ? 0x03 : 0x00);
        // Register 0xFA holds the front porch's bits 12-10 in bits 7-5 (and
        // the sync adjustment's in 4-2): 0x48 for 720p at 24/23.976/25 Hz,
        // 0x24 at 30/29.970 Hz, 0 for the rest.
        const unsigned fa = name == "1280x720p24" || name == "1280x720p23.976" || name == "1280x720p25" ? 0x48u
                            : name == "1280x720p30" || name == "1280x720p29.970"                     ? 0x24u
                                                                                                     : 0x00u;
        // The block has only ten bits for the front porch, so the higher bits go to 0xFA. For
        // 720p30 the porch is 3300 - 1280 - 40 - 220 = 1760. Its upper part is 1, as is 0x24 >> 5,
        // and 736 stays in the block.
        EXPECT_EQ(r.hFront >> 10, fa >> 5);
        // The sync adjustment uses the same packing as the embedded sync block, without the
        // leading polarity byte.
        EXPECT_EQ(*tables.SyncAdj(name), (SyncAdjBlock_t{e[1], e[2], e[3], e[4], e[5]}));
        const DeGenBlock_t* d = tables.DeGen(name);
        if (d == nullptr)
            continue;
        // The horizontal DE delay is one less than sync plus back porch: 40 + 220 gives 259,
        // stored as 64 and 3. The vertical delay below has no such offset and must fit in six
        // bits.
        EXPECT_EQ(unsigned((*d)[0]) << 2 | (*d)[1] >> 6, unsigned(r.hSync + r.hBack - 1));
        EXPECT_EQ(unsigned((*d)[1] & 0x3F), unsigned(r.vSync + r.vBack));
        EXPECT_EQ(unsigned((*d)[2] & 0x1F) << 7 | (*d)[3] >> 1, r.width);
        // DE is generated per field, so an interlaced mode programs half its height: 540 for
        // 1080i, split into 33 and 12.
        EXPECT_EQ(unsigned((*d)[4]) << 4 | (*d)[5] >> 4, r.interlaced ? r.height / 2u : r.height);
    }
    // The interlace set-up's own 0xD7 values are the 1080i sync adjustment
    // front porches: 0x16 at 30 Hz, 0x84 at 25 Hz.
    EXPECT_EQ((*tables.SyncAdj("1920x1080i30"))[0], 0x16);
    // The first byte holds the front porch divided by four: 0x84 is 132, for a porch of 528, and
    // 0x16 is 22, for one of 88.
    EXPECT_EQ((*tables.SyncAdj("1920x1080i25"))[0], 0x84);
}

} // namespace
