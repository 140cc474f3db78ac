// The EDID parsers against Debian's independent decoder, edid-decode, on the
// same bytes: typical monitors and TVs built byte by byte (DVI-only, HDMI TV
// with a CEA-861 extension and audio, DisplayPort, analogue, 4K TV with
// YCbCr 4:2:0 blocks, EDID 1.3 digital and analogue displays, a corrupt
// checksum, truncated extensions), the base block's colour formats and
// display colour type included. Then the parsers' own rules: input
// definition, screen size, features, and the refusals of malformed blocks.

#include "Cea861Extension.h"
#include "EdidBuilder.h"
#include "EdidReader.h"
#include "EdidV13.h"
#include "EdidV14.h"

#include "testsupport/CaptureStd.h"
#include "testsupport/Process.h"
#include "testsupport/TestRunRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace edidtest;

// What edid-decode reports of an EDID.
struct Decoded_t {
    // The two flags come from separate lines of the output, so both could stay false if neither
    // line is recognised. The comparison test therefore requires that exactly one of them is set.
    bool digital = false, analog = false;
    int bitsPerColor = 0;
    std::string interface;            // "HDMI-a", "DVI", "DisplayPort" or empty
    int hCm = 0, vCm = 0;
    struct Dtd {
        int width, height;            // height of the frame (interlaced: both fields)
        bool interlaced;
        double mhz;
        int hMm, vMm;
        // These stay 0 when the timing is first pushed, because edid-decode prints the porches and
        // sync widths on the lines after the DTD line. EdidDecode fills them through dtds.back().
        int hFront, hSync, hBack, vFront, vSync, vBack;
        bool hPos, vPos;
    };
    std::vector<Dtd> dtds;
    std::vector<int> vics;            // of the Video Data Blocks
    std::string colorFormats;         // "RGB 4:4:4, YCrCb 4:4:4", ...; empty when none is stated
    std::string colorType;            // "RGB color display", ...; empty when none is stated
    bool sizeVariable = false;        // "Image size is variable"
    bool checksumBad = false;
    bool refused = false;             // edid-decode would not decode it
};

// Runs edid-decode on the file and tries each output line against all the patterns below. Most
// lines stand alone, but two pieces of state link them: the last entry of dtds, which the porch
// lines complete, and inVideoBlock, which says whether a VIC line counts. A pattern that matches
// nothing leaves its field at the default.
Decoded_t EdidDecode(const std::string& file)
{
    Decoded_t d;
    std::istringstream in(testsupport::OutputOf({"edid-decode", file}));
    std::string line;
    bool inVideoBlock = false;
    while (std::getline(in, line)) {
        int a = 0, b = 0;
        char word[32] = {};
        if (line.find("is not a multiple of 128") != std::string::npos)
            d.refused = true;
        if (line == "    Digital display")
            d.digital = true;
        if (line == "    Analog display")
            d.analog = true;
        if (std::sscanf(line.c_str(), "    Bits per primary color channel: %d", &a) == 1)
            d.bitsPerColor = a;
        // sscanf returns 1 as soon as the word is read, whether or not the literal " interface"
        // follows, so the word has to be searched for as well. Lines with a colon are label and
        // value pairs, not the bare interface line.
        if (std::sscanf(line.c_str(), "    %31s interface", word) == 1 && line.find(" interface") != std::string::npos &&
            line.find(':') == std::string::npos)
            d.interface = word;
        if (std::sscanf(line.c_str(), "    Maximum image size: %d cm x %d cm", &a, &b) == 2) {
            d.hCm = a;
            d.vCm = b;
        }
        const std::string formats = "    Supported color formats: ";
        // rfind from position 0 is a starts-with test; the rest of the line is the list that
        // ColorFormats() rebuilds for our parser.
        if (line.rfind(formats, 0) == 0)
            d.colorFormats = line.substr(formats.size());
        // The whole line is compared, since "RGB color display" is also the tail of "Non-RGB color
        // display" and a substring search would confuse the two.
        for (const char* type : {"Monochrome or grayscale display", "RGB color display", "Non-RGB color display",
                                 "Undefined display color type"})
            if (line == std::string("    ") + type)
                d.colorType = type;
        if (line == "    Image size is variable")
            d.sizeVariable = true;
        if (line.find("Checksum:") == 0 && line.find("should be") != std::string::npos)
            d.checksumBad = true;
        Decoded_t::Dtd t{};
        char scan[8] = {};
        double hz = 0, khz = 0;
        char aspect[8] = {};
        int n = 0;
        // The scan set %7[i ] takes either the "i" of an interlaced mode or the blanks after a
        // progressive height, and needs at least one such character. Only all ten conversions make
        // a timing, so a line that matches halfway leaves nothing in dtds.
        if (std::sscanf(line.c_str(), "    DTD %d: %dx%d%7[i ] %lf Hz %7s %lf kHz %lf MHz (%d mm x %d mm)", &n, &t.width,
                        &t.height, scan, &hz, aspect, &khz, &t.mhz, &t.hMm, &t.vMm) == 10) {
            t.interlaced = scan[0] == 'i';
            d.dtds.push_back(t);
        }
        char pol = 0;
        // The horizontal line belongs to the timing pushed last, hence the check that there is
        // one. The leading blank in the format matches any amount of indentation.
        if (!d.dtds.empty() && std::sscanf(line.c_str(), " Hfront %d Hsync %d Hback %d Hpol %c", &d.dtds.back().hFront,
                                           &d.dtds.back().hSync, &d.dtds.back().hBack, &pol) == 4)
            d.dtds.back().hPos = pol == 'P';
        // Only the first vertical line after a timing is taken: once vSync is non-zero, a further
        // one, as for the second field of an interlaced mode, cannot overwrite it.
        if (!d.dtds.empty() && d.dtds.back().vSync == 0 &&
            std::sscanf(line.c_str(), " Vfront %d Vsync %d Vback %d Vpol %c", &d.dtds.back().vFront,
                        &d.dtds.back().vSync, &d.dtds.back().vBack, &pol) == 4)
            d.dtds.back().vPos = pol == 'P';
        // A character other than a blank in the third column means a heading, which opens or ends
        // the video block; deeper lines leave the state alone. Without this, VICs listed under
        // other blocks, such as the YCbCr 4:2:0 ones, would be added to vics.
        if (line.size() > 2 && line[2] != ' ')
            inVideoBlock = line == "  Video Data Block:";
        if (inVideoBlock && std::sscanf(line.c_str(), "    VIC %d:", &a) == 1)
            d.vics.push_back(a);
    }
    return d;
}

// The parser is kept after the run so that the test can query it. The initial rc of -1 is none of
// the results the cases expect, which are 0 or 1.
struct Ours_t {
    std::unique_ptr<EdidGeneric> parser;
    int rc = -1;
    std::string err;
};

// As the transmitter reads a monitor: the parser of the EDID's version.
void ParseOurs(const std::vector<uint8_t>& edid, Ours_t* out)
{
    out->parser = cEdidReader::NewParser(edid.data(), edid.size());
    // Parse runs inside the capture so that its messages land in err, while rc is written through
    // the captured pointer.
    const testsupport::CapturedOutput o =
        testsupport::CaptureStdStreams([&] { out->rc = cEdidReader::Parse(*out->parser, edid.data(), edid.size()); });
    out->err = o.err;
}

// The base block's colour formats and display colour type in edid-decode's
// words.
std::string ColorFormats(const EdidGeneric& p)
{
    // The order and the spelling "YCrCb" are edid-decode's, because the result is compared as one
    // string. RGB and YCbCr 4:4:4 together give "RGB 4:4:4, YCrCb 4:4:4"; no format gives an empty
    // string.
    std::string out;
    for (const auto& [supported, name] : {std::pair<bool, const char*>{p.SupportsRgb444(), "RGB 4:4:4"},
                                          {p.SupportsYCbCr444(), "YCrCb 4:4:4"},
                                          {p.SupportsYCbCr422(), "YCrCb 4:2:2"}})
        if (supported)
            out += std::string(out.empty() ? "" : ", ") + name;
    return out;
}
std::string ColorType(const EdidGeneric& p)
{
    const char* const names[] = {"Monochrome or grayscale display", "RGB color display", "Non-RGB color display",
                                 "Undefined display color type"};
    // The type is the index into the names, 0 to 3. Any other value gives the empty string, which
    // matches a Decoded_t whose colour type was never stated.
    const int type = p.GetDisplayColorType();
    return type >= 0 && type <= 3 ? names[type] : "";
}

struct EdidCase_t {
    const char* name;
    std::vector<uint8_t> edid;
    int rc;                // our result
    size_t dtds, vics;     // what the EDID holds (guards the reference's reading)
};

std::vector<EdidCase_t> Cases()
{
    // The first value is the video input byte. Its low four bits choose the interface, 1 for DVI,
    // 2 for HDMI-a and 5 for DisplayPort, as in the names table of the comparison test; 0x0E has
    // bit 7 clear and is therefore analogue.
    const Base_t dviBase{0xA1, 52, 32, 0x0E, {k1200pRb}, "UNIT DVI"};
    const Base_t tvBase{0xA2, 160, 90, 0x0A | 0x18, {k1080p60}, "UNIT TV"};
    const Base_t dpBase{0xB5, 60, 34, 0xEE, {k1440pRb}, "UNIT DP"};
    const Base_t analogBase{0x0E, 38, 30, 0xEA, {k1024p60}, "UNIT VGA"};
    const Base_t uhdBase{0xB2, 121, 68, 0x0A | 0x18, {k2160p60, k1080p60}, "UNIT 4K"};
    // EDID 1.3: byte 0x14 of a digital input holds only the DFP bit (bit
    // 0), bits 4-3 of byte 0x18 the display colour type (01 RGB colour, 10
    // non-RGB colour) whatever the input, and a zero size is undefined.
    const Base_t dvi13Base{0x80, 52, 32, 0x0A | 0x08, {k1200pRb}, "UNIT DVI 1.3", 3};
    const Base_t dfp13Base{0x81, 47, 30, 0xE0 | 0x10 | 0x02, {k1024p60}, "UNIT DFP 1.3", 3};
    const Base_t analog13Base{0x0E, 38, 30, 0xEA, {k1024p60}, "UNIT VGA 1.3", 3};
    // The 0 x 0 size leads to the variable-size branch of the comparison, and 0x1A has bits 4-3
    // both set, which is colour type 3, undefined.
    const Base_t projector13Base{0x80, 0, 0, 0x1A, {k720p60}, "UNIT PJ 1.3", 3};
    // 0xF2 has 10 in bits 4-3, the non-RGB type, where the 0xEA of the other analogue displays has
    // 01, RGB.
    const Base_t analogNonRgbBase{0x0E, 38, 30, 0xF2, {k1024p60}, "UNIT VGA YUV"};
    // Eight video descriptors and three timings: with the one timing of the base block this makes
    // the 4 and 8 expected in the table.
    const std::vector<uint8_t> tvCea = CeaBlock(
        0x70 | 1, {AudioBlock(), DataBlock(2, {0x90, 0x04, 0x05, 0x13, 0x02, 0x03, 0x11, 0x14}), HdmiVendorBlock(),
                   SpeakerBlock()},
        {k720p60, k1080i60, k480p60});
    // The first block holds nine descriptors, of which 0x90 and 0x10 both mean VIC 16, so the
    // expected 9 also shows that duplicates are kept. The codes 0x60 and 0x61 in the tag 7 block
    // with 0x0E must not add to that count.
    const std::vector<uint8_t> uhdCea = CeaBlock(
        0x70 | 2,
        {DataBlock(2, {0x61, 0x60, 0x5F, 0x5E, 0x5D, 0x90, 0x04, 0x1F, 0x10}), AudioBlock(), HdmiVendorBlock(),
         DataBlock(7, {0x0E, 0x60, 0x61}), DataBlock(7, {0x0F, 0x03}), SpeakerBlock()},
        {k1080p60});
    std::vector<uint8_t> tv = Join(BaseBlock(tvBase, 1), tvCea);
    std::vector<uint8_t> badChecksum = tv;
    // Byte 127 is the checksum of the base block, so one flipped bit spoils the sum without
    // touching any content. The case still expects all 4 timings and 8 VICs, with a result of 1.
    badChecksum[127] ^= 0x01;
    std::vector<uint8_t> truncated = BaseBlock(tvBase, 1);
    // 192 bytes are one and a half blocks, the length edid-decode refuses. The truncated EDID
    // above is exactly 128 bytes and is decoded, although it announces an extension it does not
    // hold.
    std::vector<uint8_t> cut(tv.begin(), tv.begin() + 192);
    // A result of 1 does not mean that nothing was read: CorruptChecksum and ExtensionMissing
    // still list what both decoders must find. The zeros of ExtensionCut are not compared, since
    // the test returns early when edid-decode refuses.
    return {
        {"DviOnly", BaseBlock(dviBase, 0), 0, 1, 0},
        {"HdmiTvWithAudio", tv, 0, 4, 8},
        {"DisplayPort", BaseBlock(dpBase, 0), 0, 1, 0},
        {"Analogue", BaseBlock(analogBase, 0), 0, 1, 0},
        {"AnalogueNonRgb", BaseBlock(analogNonRgbBase, 0), 0, 1, 0},
        {"DigitalEdid13", BaseBlock(dvi13Base, 0), 0, 1, 0},
        {"DigitalEdid13DfpNonRgb", BaseBlock(dfp13Base, 0), 0, 1, 0},
        {"AnalogueEdid13", BaseBlock(analog13Base, 0), 0, 1, 0},
        {"ProjectorEdid13HdmiTv", Join(BaseBlock(projector13Base, 1), tvCea), 0, 4, 8},
        {"UhdTvWith420", Join(BaseBlock(uhdBase, 1), uhdCea), 0, 3, 9},
        {"CorruptChecksum", badChecksum, 1, 4, 8},
        {"ExtensionMissing", truncated, 1, 1, 0},
        {"ExtensionCut", cut, 1, 0, 0},
    };
}

class EdidAgainstEdidDecode : public ::testing::TestWithParam<EdidCase_t>
{
};

// Gives the same bytes to both decoders, edid-decode through a file and ours from memory, then
// compares field by field. Where a field can be missing, both sides must agree that it is.
TEST_P(EdidAgainstEdidDecode, SameTimingsSizeInputDepthColourFormatsAndVics)
{
    const EdidCase_t& c = GetParam();
    testsupport::cTestRunRoot root;
    const std::string file = root.Under(std::string("/") + c.name + ".bin");
    {
        // The stream lives in its own scope so that it is flushed and closed before edid-decode
        // opens the file.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(c.edid.data()), std::streamsize(c.edid.size()));
    }
    const Decoded_t ref = EdidDecode(file);
    Ours_t ours;
    ParseOurs(c.edid, &ours);
    EXPECT_EQ(ours.rc, c.rc) << ours.err;
    const EdidGeneric& p = *ours.parser;
    if (ref.refused) {
        // edid-decode takes no EDID whose length is not whole blocks; ours
        // reads the base block and refuses the cut extension.
        EXPECT_NE(ours.err.find("EDID extension 1 of 1 is missing"), std::string::npos) << ours.err;
        EXPECT_TRUE(p.GetVics().empty());
        return;
    }
    // These two check the reading of edid-decode's text against the known content of the case, so
    // a pattern that no longer fits its wording shows up here and not as a fault of our parser.
    EXPECT_EQ(ref.dtds.size(), c.dtds);
    EXPECT_EQ(ref.vics.size(), c.vics);
    EXPECT_EQ(p.IsDigital(), ref.digital);
    EXPECT_NE(ref.digital, ref.analog);
    if (ref.digital) {
        // EDID 1.3 states neither: depth 0, interface 0 (undefined).
        EXPECT_EQ(int(p.GetBitsPerComponent()), ref.bitsPerColor);
        const char* names[] = {"", "DVI", "HDMI-a", "HDMI-b", "MDDI", "DisplayPort"};
        // The bounds are asserted, not just expected, because the value indexes names right after.
        ASSERT_GE(p.GetInterface(), 0);
        ASSERT_LE(p.GetInterface(), 5);
        EXPECT_EQ(names[p.GetInterface()], ref.interface);
        EXPECT_EQ(p.IsDvi(), ref.interface == "DVI");
    }
    EXPECT_EQ(ColorFormats(p), ref.colorFormats);
    EXPECT_EQ(ColorType(p), ref.colorType);
    // The inequality of two booleans demands exactly one statement: the digital EDID 1.4 cases
    // give colour formats, while the analogue and the 1.3 ones give a display colour type.
    EXPECT_NE(ref.colorFormats.empty(), ref.colorType.empty()) << "one or the other is stated";
    EXPECT_EQ(p.GetHorizontalCm(), ref.hCm);
    EXPECT_EQ(p.GetVerticalCm(), ref.vCm);
    // A variable size leaves both dimensions 0, and 0 / 0 is a NaN, which compares equal to
    // nothing. The ratio is therefore expected to be plain 0 in this case.
    if (ref.sizeVariable) {
        EXPECT_FLOAT_EQ(p.GetAspectRatio(), 0.0f) << "no size, no aspect ratio";
    } else {
        EXPECT_FLOAT_EQ(p.GetAspectRatio(), float(ref.hCm) / float(ref.vCm));
    }
    // Both sides are true when the base checksum is bad: ours by the absence of the success
    // message, edid-decode's by its "should be" remark.
    EXPECT_EQ(ours.err.find("EEDID Block is CheckSum verified") == std::string::npos, ref.checksumBad);
    // Asserted because the loop uses one index for both lists. The order of the timings must agree
    // too.
    ASSERT_EQ(p.GetDetailedTimings().size(), ref.dtds.size());
    for (size_t i = 0; i < ref.dtds.size(); ++i) {
        SCOPED_TRACE(i);
        const EdidDetailedTiming_t& t = p.GetDetailedTimings()[i];
        const Decoded_t::Dtd& r = ref.dtds[i];
        const bool interlaced = (t.flags & 0x80) != 0;
        EXPECT_EQ(interlaced, r.interlaced);
        EXPECT_EQ(t.hActive, r.width);
        // Our vActive counts the lines of one field when the timing is interlaced, while the
        // reference gives the frame: 540 doubled is 1080.
        EXPECT_EQ(t.vActive * (interlaced ? 2 : 1), r.height);
        // The parser keeps the clock in steps of 10 kHz, as the descriptor stores it, so 14850
        // stands for 148.5 MHz.
        EXPECT_NEAR(t.pixelClock / 100.0, r.mhz, 1e-6);
        EXPECT_EQ(t.hImageSize, r.hMm);
        EXPECT_EQ(t.vImageSize, r.vMm);
        EXPECT_EQ(t.hSyncOffset, r.hFront);
        EXPECT_EQ(t.hSyncWidth, r.hSync);
        // Our blanking is the whole gap between active parts, where edid-decode gives its three
        // pieces: 88 + 44 + 148 makes 280 pixels.
        EXPECT_EQ(t.hBlank, r.hFront + r.hSync + r.hBack);
        EXPECT_EQ(t.vSyncOffset, r.vFront);
        EXPECT_EQ(t.vSyncWidth, r.vSync);
        // Vertical blanking is not doubled for interlaced timings, unlike the active height: both
        // sides count the lines of a single field.
        EXPECT_EQ(t.vBlank, r.vFront + r.vSync + r.vBack);
        EXPECT_EQ((t.flags & 0x02) != 0, r.hPos);
        EXPECT_EQ((t.flags & 0x04) != 0, r.vPos);
    }
    // Widened from bytes to int so that the vectors can be compared whole, order and duplicates
    // included.
    std::vector<int> vics(p.GetVics().begin(), p.GetVics().end());
    EXPECT_EQ(vics, ref.vics);
    // Nothing a monitor sent is printed as text.
    EXPECT_EQ(ours.err.find("UNIT"), std::string::npos) << ours.err;
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only; gtest rejects blanks and dashes.
INSTANTIATE_TEST_SUITE_P(Monitors, EdidAgainstEdidDecode, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EdidCase_t>& i) { return std::string(i.param.name); });

// Runs the call and keeps only its stderr. Callers capture by reference, so results such as rc
// remain available afterwards.
std::string Err(const std::function<void()>& f) { return testsupport::CaptureStdStreams(f).err; }

TEST(EdidV14Test, InputDefinitionGivesDepthAndInterface)
{
    EdidV14 p;
    int rc = 0;
    // 0xA5 is 1 010 0101 in binary: bit 7 marks a digital input, depth code 2 gives 8 bits per
    // colour and interface 5 is DisplayPort.
    std::string err = Err([&] { rc = p.ParseVideoInputDefinition(0xA5); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(p.GetBitsPerComponent(), 8u);
    EXPECT_TRUE(p.IsDigital());
    EXPECT_NE(err.find("DisplayPort is supported\n"), std::string::npos);
    EdidV14 a;
    // 0x25 is the same byte with bit 7 clear. A fresh parser is used so that IsDigital() cannot be
    // left over from the first call.
    err = Err([&] { rc = a.ParseVideoInputDefinition(0x25); });
    EXPECT_EQ(rc, -1);
    EXPECT_FALSE(a.IsDigital());
    EXPECT_NE(err.find("Seems to be Aalog Video interface"), std::string::npos);
    // Depth bits 0: the depth stays as it was.
    err = Err([&] { rc = p.ParseVideoInputDefinition(0x81); });
    // The same parser is reused on purpose: the 8 still comes from 0xA5, while the interface moves
    // from DisplayPort to DVI.
    EXPECT_EQ(p.GetBitsPerComponent(), 8u);
    EXPECT_TRUE(p.IsDvi());
    EXPECT_NE(err.find("DVI monitor is detected\n"), std::string::npos);
}

TEST(EdidV14Test, ScreenSizeOrAspectRatio)
{
    struct ScreenCase_t {
        uint8_t h, v;
        float aspect;
        const char* line;
    };
    // EDID 1.4: a landscape ratio is stored as ratio x 100 - 99, a portrait
    // one as 100 / ratio - 99.
    const ScreenCase_t cases[] = {{160, 90, 160.0f / 90.0f, "Asp Ratio"},
                                  {79, 0, 1.78f, "Lanscape Scr\n"},
                                  {0, 34, 100.0f / 133.0f, "Portrait Scr\n"}};
    // With one byte zero, the other holds the ratio: 79 gives (79 + 99) / 100 = 1.78, and 34 gives
    // 100 / (34 + 99), about 0.75. With both set they are centimetres and the ratio is their
    // quotient.
    for (const ScreenCase_t& c : cases) {
        EdidV14 p;
        const std::string err = Err([&] { (void)p.ParseScreenSize(c.h, c.v); });
        EXPECT_FLOAT_EQ(p.GetAspectRatio(), c.aspect);
        EXPECT_NE(err.find(c.line), std::string::npos);
    }
    // A size of 0 x 0 states nothing, so the ratio from the earlier 16 x 9 call has to survive it.
    EdidV14 p;
    Err([&] { (void)p.ParseScreenSize(16, 9); });
    Err([&] { (void)p.ParseScreenSize(0, 0); });
    EXPECT_FLOAT_EQ(p.GetAspectRatio(), 16.0f / 9.0f);
}

TEST(EdidV14Test, FeatureSupportBits)
{
    EdidV14 p;
    // The input byte comes first because it decides how bits 4-3 of the feature byte are read: as
    // colour formats for a digital input, as a display colour type for an analogue one.
    Err([&] { (void)p.ParseVideoInputDefinition(0xA2); });
    // 0xEE is 1110 1110 in binary: the top three bits are the power states, 01 in bits 4-3 adds
    // YCbCr 4:4:4 to RGB, bits 2 and 1 are sRGB and the native preferred timing, and the clear bit
    // 0 denies continuous frequency.
    const std::string err = Err([&] { (void)p.ParseFeatureSupport(0xEE); });
    EXPECT_TRUE(p.SupportsStandby());
    EXPECT_TRUE(p.SupportsSuspend());
    EXPECT_TRUE(p.SupportsActiveOff());
    EXPECT_TRUE(p.IsSrgb());
    EXPECT_TRUE(p.PreferredIsNative());
    EXPECT_FALSE(p.IsContinuousFrequency());
    EXPECT_TRUE(p.SupportsRgb444());
    EXPECT_TRUE(p.SupportsYCbCr444());
    EXPECT_FALSE(p.SupportsYCbCr422());
    EXPECT_NE(err.find("support of ycbcr422..0 ycbcr444..1 RGB444..1\n"), std::string::npos);
    // This parser was given no input byte, so the zero in bits 4-3 is read as display colour type
    // 0, monochrome.
    EdidV14 mono;
    EXPECT_NE(Err([&] { (void)mono.ParseFeatureSupport(0x00); }).find("Monochrome...display\n"), std::string::npos);
}

// A valid HDMI extension with the given data blocks, offset and checksum
// fixed afterwards by the caller's changes.
EdidBlock_t Block(const std::vector<uint8_t>& bytes)
{
    // Copies a full block whatever the vector's size, so the caller must pass at least 128 bytes.
    EdidBlock_t b{};
    std::memcpy(b.data(), bytes.data(), b.size());
    return b;
}

// Needed after a deliberate change to a block; otherwise the parser would stop at the checksum and
// the rule under test would not be reached.
void Resum(EdidBlock_t& b) { FixChecksum(b.data()); }

TEST(Cea861ExtensionTest, MalformedBlocksAreRefusedWithTheirLine)
{
    const EdidBlock_t good =
        Block(CeaBlock(0x40, {DataBlock(2, {0x90, 0x04}), AudioBlock()}, {k720p60}));
    struct BlockCase_t {
        const char* name;
        // The number of the extension, counted from 1. A segment holds two 128-byte blocks, so
        // extension 2 starts at byte 256 and is the first of segment 1.
        int index;
        std::function<void(EdidBlock_t&)> change;
        const char* line;
    };
    // Each change breaks one rule of the good block, and all but the first and the checksum case
    // restore the sum. In the last, 0x5F is tag 2 with length 31, so the block starting at byte 4
    // would reach to byte 35.
    const BlockCase_t cases[] = {
        {"second segment", 2, [](EdidBlock_t&) {}, "Need to receive Segment 1 of EDID..WIP..\n"},
        {"not CEA", 1, [](EdidBlock_t& b) { b[0] = 0x70; Resum(b); }, "Not an CEA861DExt\n..."},
        {"revision 1", 1, [](EdidBlock_t& b) { b[1] = 1; Resum(b); },
         "An CEA861D EDID Ext but Not  supported revision 1\n..."},
        {"checksum", 1, [](EdidBlock_t& b) { b[127] ^= 0x10; }, "CEA861D Ext Block CheckSum failed !!!\n"},
        {"offset inside header", 1, [](EdidBlock_t& b) { b[2] = 2; Resum(b); }, "DTD offset 2 lies outside"},
        {"offset on the checksum", 1, [](EdidBlock_t& b) { b[2] = 128 - 1 + 1; Resum(b); }, "DTD offset 128 lies"},
        // The video block claims 31 bytes: past the DTD offset.
        {"data block overruns", 1, [](EdidBlock_t& b) { b[4] = 0x5F; Resum(b); }, "runs past the DTD offset"},
    };
    for (const BlockCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy and a fresh parser, so neither a change nor a stored
        // value carries over to the next.
        EdidBlock_t b = good;
        c.change(b);
        EdidV14 p;
        int rc = 0;
        const std::string err = Err([&] { rc = cCea861Extension::Parse(b, c.index, p); });
        EXPECT_EQ(rc, 1);
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        // A refused block must leave no trace in the parser, not even its well-formed parts such
        // as the timing or the basic audio flag.
        EXPECT_TRUE(p.GetVics().empty());
        EXPECT_TRUE(p.GetDetailedTimings().empty());
        EXPECT_FALSE(p.HasBasicAudio());
    }
    EdidV14 p;
    int rc = 1;
    const std::string err = Err([&] { rc = cCea861Extension::Parse(good, 1, p); });
    EXPECT_EQ(rc, 0);
    // 0x90 is 144: the native marker takes off 128 and leaves VIC 16, while 0x04 is stored as it
    // is.
    EXPECT_EQ(p.GetVics(), (std::vector<uint8_t>{16, 4}));
    EXPECT_EQ(p.GetNativeVic(), 16);
    EXPECT_TRUE(p.HasBasicAudio());
    EXPECT_EQ(p.GetDetailedTimings().size(), 1u);
    EXPECT_NE(err.find("Audio Data Block: 09 07 07 15 07 50\n"), std::string::npos) << err;
    EXPECT_NE(err.find("This is Native VIC for this display\n"), std::string::npos);
}

TEST(Cea861ExtensionTest, EmptyAndStrangeBlocks)
{
    EdidBlock_t b = Block(CeaBlock(0x10, {}, {}));
    // A DTD offset of 0 says that the extension carries neither data blocks nor timings. That is
    // reported, but counts as success.
    b[2] = 0;
    Resum(b);
    EdidV14 p;
    int rc = 1;
    EXPECT_NE(Err([&] { rc = cCea861Extension::Parse(b, 1, p); }).find("Empty CEA861D EDID EXT. !!!\n"),
              std::string::npos);
    EXPECT_EQ(rc, 0);
    // 4:2:2 without 4:4:4.
    b = Block(CeaBlock(0x10, {}, {}));
    EdidV14 q;
    const std::string err = Err([&] { rc = cCea861Extension::Parse(b, 1, q); });
    EXPECT_NE(err.find("Something Very Strange...\n"), std::string::npos);
    EXPECT_NE(err.find("BasicAudSupport..? 0 ycbcr 4:4:4/4:2:2..?0/1\n"), std::string::npos);
    // Descriptors stop before the checksum: an offset of 20 leaves room for
    // five, not six.
    std::vector<Dtd_t> six(6, k720p60);
    // Built by hand so that the offset and the descriptors can be placed exactly.
    std::vector<uint8_t> raw(128, 0);
    raw[0] = 2;
    raw[1] = 3;
    raw[2] = 20;
    raw[4] = 0x4F; // video block of 15 VICs (bytes 5-19)
    for (int i = 5; i < 20; ++i)
        raw[size_t(i)] = 4;
    // The sixth descriptor would fill bytes 110 to 127, the last of which is the checksum. Resum
    // must therefore come after this loop, and the parser has to stop after the fifth, which ends
    // at byte 109.
    for (int i = 0; i < 6; ++i)
        PutDtd(&raw[size_t(20 + 18 * i)], k720p60);
    EdidBlock_t full = Block(raw);
    Resum(full);
    EdidV14 r;
    Err([&] { rc = cCea861Extension::Parse(full, 1, r); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(r.GetDetailedTimings().size(), 5u);
    EXPECT_EQ(r.GetVicCount(), 15);
}

TEST(Cea861ExtensionTest, ShortVideoDescriptorsFollowCta861)
{
    EdidV14 p;
    Err([&] {
        for (uint8_t svd : {uint8_t(0), uint8_t(1), uint8_t(127), uint8_t(128), uint8_t(129), uint8_t(192),
                            uint8_t(193), uint8_t(219), uint8_t(254), uint8_t(255)})
            (void)p.AddShortVideoDescriptor(svd);
    });
    // 0, 128, 254 and 255 are dropped. 129 to 192 are native forms of 1 to 64, so 129 gives 1 and
    // 192 gives 64; 193 and 219 are VICs as they stand.
    EXPECT_EQ(p.GetVics(), (std::vector<uint8_t>{1, 127, 1, 64, 193, 219}));
    // Two native descriptors were added, VIC 1 and then VIC 64, and the first one is kept.
    EXPECT_EQ(p.GetNativeVic(), 1);
}

TEST(EdidReaderTest, ExtensionCountIsCheckedAgainstTheBytesHeld)
{
    const Base_t base{0xA2, 160, 90, 0x0A, {k1080p60}, "UNIT TV"};
    // Announces three extensions but holds one; the second lies in segment 1.
    const std::vector<uint8_t> edid =
        Join(BaseBlock(base, 3), CeaBlock(0x40, {DataBlock(2, {0x84})}, {}));
    EdidV14 p;
    int rc = 0;
    std::string err = Err([&] { rc = cEdidReader::Parse(p, edid.data(), edid.size()); });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(p.GetExtensionCount(), 3);
    EXPECT_NE(err.find("EDID extension 2 of 3 is missing"), std::string::npos) << err;
    // The extension that is present is still read although the result is 1: 0x84 is the native
    // form of VIC 4.
    EXPECT_EQ(p.GetVics(), std::vector<uint8_t>{4});
    // Now the second extension is there, but it lies beyond the first 256 bytes, so its VIC 5 must
    // not appear.
    const std::vector<uint8_t> two = Join(edid, CeaBlock(0x40, {DataBlock(2, {0x85})}, {}));
    EdidV14 q;
    err = Err([&] { rc = cEdidReader::Parse(q, two.data(), two.size()); });
    EXPECT_NE(err.find("Need to receive Segment 1 of EDID..WIP..\n"), std::string::npos) << err;
    EXPECT_EQ(q.GetVics(), std::vector<uint8_t>{4});
    // No header, or less than a block: nothing is read.
    std::vector<uint8_t> headless = BaseBlock(base, 0);
    // Byte 1 belongs to the fixed eight-byte pattern that opens every EDID, so clearing it makes
    // the block unrecognisable.
    headless[1] = 0;
    EdidV14 r;
    EXPECT_NE(Err([&] { rc = cEdidReader::Parse(r, headless.data(), headless.size()); }).find("EDID Header is not Valid"),
              std::string::npos);
    EXPECT_EQ(rc, 1);
    // The same bytes with a length of 100 give the other message, which shows that the length is
    // checked before the header.
    EXPECT_EQ(Err([&] { rc = cEdidReader::Parse(r, headless.data(), 100); }).find("holds no base block") !=
                  std::string::npos,
              true);
    EXPECT_TRUE(r.GetDetailedTimings().empty());
}

// The parser follows the version bytes (0x12 version, 0x13 revision): EDID
// 1.0 to 1.3 take the 1.3 readings; 1.4, later revisions (which keep 1.4's
// meanings), a version other than 1 and bytes too short to say are read as
// 1.4.
TEST(EdidReaderTest, ParserFollowsTheVersionBytes)
{
    const Base_t base{0x80, 52, 32, 0x0A, {k1080p60}, "UNIT"};
    const struct {
        uint8_t version, revision;
        size_t len;
        bool v13;
    } rows[] = {{1, 0, 128, true},  {1, 1, 128, true},  {1, 2, 128, true},  {1, 3, 128, true},
                {1, 4, 128, false}, {1, 5, 128, false}, {2, 0, 128, false}, {1, 3, 19, false}};
    // In the last row 19 bytes reach offset 0x12 but not 0x13, so the version is held and the
    // revision is not; the choice falls back to 1.4.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.version) + "." + std::to_string(row.revision) + " in " +
                     std::to_string(row.len) + " bytes");
        std::vector<uint8_t> edid = BaseBlock(base, 0);
        // The checksum is not renewed after this patch, which does not matter here: the test only
        // creates the parser and does not parse the block.
        edid[0x12] = row.version;
        edid[0x13] = row.revision;
        const std::unique_ptr<EdidGeneric> p = cEdidReader::NewParser(edid.data(), row.len);
        ASSERT_NE(p, nullptr);
        // Both casts are checked, so the parser must be of one class and not of the other.
        EXPECT_EQ(dynamic_cast<EdidV13*>(p.get()) != nullptr, row.v13);
        EXPECT_EQ(dynamic_cast<EdidV14*>(p.get()) != nullptr, !row.v13);
    }
    // No bytes at all still yield a parser, so the null pointer must not be read.
    EXPECT_NE(dynamic_cast<EdidV14*>(cEdidReader::NewParser(nullptr, 0).get()), nullptr);
}

} // namespace
