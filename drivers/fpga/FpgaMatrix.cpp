/*
 * Maps the preset's meter inputs to logic channels, picks the 80 channels the logic meters, and
 * programs the routing, DMA and streaming registers. SetMeterInput() only stores an input and its
 * channel; the registers follow at the next WriteRouteMatrix(). That call rebuilds the
 * display-meter map through BuildSelection() before it derives the stream indices and the map text
 * from it. Channel 255 stands for no channel throughout. The DMA and streaming calls take their
 * inputs or routes as arguments and leave the stored meters alone.
 */
#include "FpgaMatrix.h"

#include "FpgaCore.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaGain.h"
#include "FpgaMadi.h"
#include "Singleton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

Logger* cFpgaMatrix::mpLogger = nullptr;
LogLevel_e cFpgaMatrix::mLogLevel = MsgLevel_Debug;

#define MATRIX_CRITICAL(format, ...) SITE_CRITICAL("FPGA_ERROR: \" \"" format, ##__VA_ARGS__)

namespace {
// The display-meter map's storage: every entry -1 when it is created.
struct DisplayMeterMap_t {
    DisplayMeterMap_t() { std::fill(std::begin(meters), std::end(meters), -1); }
    int32_t meters[cFpgaMatrix::kMeters];
};

constexpr int kMapDma = 16;
constexpr int kMapStreamingDma = 31;
constexpr int kMapRoute = 97;
constexpr int kMapMeterSelect = 144;
constexpr uint32_t kDmaEnable = 0x100u;

// Channel range of an input type: first channel, channel count.
bool Within(int c, int count) { return c >= 0 && c < count; }
} // namespace

cFpgaMatrix::cFpgaMatrix() { mpLogger = Logger::GetInstance(); }

int32_t (&DispMtrs2FpgaMtrs())[80] { return cStaticState<DisplayMeterMap_t>::Get()->meters; }

cFpgaMatrix* cFpgaMatrix::GetInstance()
{
    return cSingleton<cFpgaMatrix>::GetOrCreate(
        []() -> cFpgaMatrix* {
            // The registers it writes through exist before it (and go after it).
            cFpgaMadi::GetInstance();
            cFpgaCrossPointSwitch::GetInstance();
            // The unique_ptr frees the object should Reset() throw; release() then hands it over
            // to cSingleton.
            std::unique_ptr<cFpgaMatrix> matrix(new cFpgaMatrix());
            matrix->Reset();
            return matrix.release();
        },
        [](const char* what) {
            SITE_ERROR("Exception in cFpgaMatrix::GetInstance%s.", what);
        });
}

cFpgaMatrix* cFpgaMatrix::Existing() { return cSingleton<cFpgaMatrix>::Existing(); }

void cFpgaMatrix::DeleteInstance() { cSingleton<cFpgaMatrix>::Delete(); }

void cFpgaMatrix::Reset()
{
    // The arrays must be filled before the route matrix is written below, because BuildSelection()
    // reads miChannel for all 80 meters.
    for (int n = 0; n < kMeters; ++n) {
        mMeterInput[n] = FpgaMeterInput_t{0, SIT_UNKNOWN, 0, 0, 0, -1};
        miChannel[n] = kNoChannel;
    }
    miLastChannel = kNoChannel;
    (void)WriteRouteMatrix(1);
}

int cFpgaMatrix::SetMeterInput(int meter, const FpgaMeterInput_t& in)
{
    if (meter < 0 || meter >= kMeters)
        return 0;
    const FpgaMeterInput_t& old = mMeterInput[meter];
    // The slot is left out of the comparison: only the SDI lookup uses it, and SDI inputs get past
    // the early return anyway.
    const bool same = old.inputType == in.inputType && old.connectorType == in.connectorType &&
                      old.cage == in.cage && old.inputNo == in.inputNo && old.channel == in.channel;
    if (same && in.inputType != SIT_SDI)
        return 0;
    mMeterInput[meter] = in;
    // An SDI input is looked up again even when unchanged, because its channel depends on the
    // index the crosspoint switch gives at this moment.
    miChannel[meter] = GetFpgaChannelOrderForInput(in);
    // Only a real channel is remembered, so unassigning a meter leaves the last one in place.
    if (miChannel[meter] < kNoChannel)
        miLastChannel = miChannel[meter];
    return 1;
}

// Gives each input type its own block of channels: MADI 0-63, AOIP 64-127, SDI 128-191, Dolby
// 192-207, analog 208-215 and 226-227, AES 216-223 and TOSLINK 224-225. GetFpgaChannelName() goes
// the other way with the same limits, so a changed block must be changed in both.
int cFpgaMatrix::GetFpgaChannelOrderForInput(const FpgaMeterInput_t& in)
{
    const int c = in.channel;
    // An input without a source or channel leaves here quietly; SIT_NONE would otherwise reach the
    // default case and log a critical error.
    if (in.inputType == SIT_NONE || c == -1)
        return kNoChannel;
    // A channel outside its input's block would land on another input's channel.
    switch (in.inputType) {
    case SIT_MADI:
        return Within(c, 64) ? c : kNoChannel;
    case SIT_SDI: {
        cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
        const int block = xp != nullptr ? xp->GetIndex(in.slot, in.connectorType, in.cage, in.inputNo) : -1;
        // Each crosspoint owns 16 channels: block 2, channel 5 gives 128 + 32 + 5 = 165. Without a
        // switch object the block is -1, which ends as no channel.
        return block >= 0 && block <= 3 && Within(c, 16) ? 128 + 16 * block + c : kNoChannel;
    }
    case SIT_AOIP:
        return Within(c, 64) ? 64 + c : kNoChannel;
    case SIT_DOLBY:
        return Within(c, 16) ? 192 + c : kNoChannel;
    case SIT_AES:
        return Within(c, 8) ? 216 + c : kNoChannel;
    case SIT_ANALOG:
        if (in.connectorType == SIOCT_DB25)
            return Within(c, 8) ? 208 + c : kNoChannel;
        // Cage 1 has six channels starting at 210, other cages eight starting at 208. The ranges
        // overlap: channel 0 of cage 1 and channel 2 of another cage are both 210.
        if (in.connectorType == SIOCT_6_35mm)
            return in.cage == 1 ? (Within(c, 6) ? 210 + c : kNoChannel) : (Within(c, 8) ? 208 + c : kNoChannel);
        return Within(c, 2) ? 226 + c : kNoChannel;
    case SIT_TOSLINK:
        return Within(c, 2) ? 224 + c : kNoChannel;
    default:
        MATRIX_CRITICAL("Unrecognized input type %d in GetFpgaChannelOrderForInput().\\n", in.inputType);
        return kNoChannel;
    }
}

// The number in the name counts from 0 within its block, so channel 70 is "AOIP-6". Negative
// channels and those from 228 up have no block and give "Inv-0".
std::string cFpgaMatrix::GetFpgaChannelName(int ch)
{
    std::string name;
    int offset = 0;
    if (ch >= 0 && ch <= 63) {
        cFpgaMadi* madi = cFpgaMadi::GetInstance();
        name = (madi == nullptr || madi->IsCoax()) ? "Madi-C" : "Madi-O";
        offset = ch;
    } else if (ch >= 64 && ch <= 127) {
        name = "AOIP";
        offset = ch - 64;
    } else if (ch >= 128 && ch <= 191) {
        cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
        const bool primary = ch <= 143;
        name = xp == nullptr ? "Unk" : primary ? xp->GetPrimaryName() : xp->GetSecondaryName();
        offset = ch - (primary ? 128 : 144);
    } else if (ch >= 192 && ch <= 207) {
        name = "DOLBY";
        offset = ch - 192;
    } else if (ch >= 208 && ch <= 215) {
        name = "ANLG-D";
        offset = ch - 208;
    } else if (ch >= 216 && ch <= 223) {
        name = "AES";
        offset = ch - 216;
    } else if (ch >= 224 && ch <= 225) {
        name = "TOS";
        offset = ch - 224;
    } else if (ch >= 226 && ch <= 227) {
        name = "ANLG-X";
        offset = ch - 226;
    } else {
        name = "Inv";
    }
    return name + "-" + std::to_string(offset);
}

// Fills a 256-bit set, one bit per channel, with exactly 80 channels, then numbers them for the
// display-meter map. The assigned channels go in first and unassigned ones fill the remaining
// places.
void cFpgaMatrix::BuildSelection(uint32_t selection[8])
{
    std::memset(selection, 0, 8 * sizeof(uint32_t));
    // Channel 165 is bit 5 of word 5, as 165 = 5 * 32 + 5.
    auto has = [&](int ch) { return (selection[ch / 32] >> (ch % 32)) & 1u; };
    auto add = [&](int ch) { selection[ch / 32] |= 1u << (ch % 32); };
    int count = 0;
    for (int n = 0; n < kMeters; ++n) {
        const int ch = miChannel[n];
        // A channel that several meters share takes one place, and the has() test keeps count
        // equal to the number of bits set.
        if (ch < 0 || ch > 254 || has(ch))
            continue;
        add(ch);
        ++count;
    }
    // The fill runs down from 235 and leaves out 192-207. That offers 219 channels, enough to
    // reach 80 in any case. With no meter assigned it picks 208-235 (28 channels) and then 140-191
    // (52).
    for (int ch = 235; ch >= 1 && count < kMeters; --ch) {
        if ((ch >= 192 && ch <= 207) || has(ch))
            continue;
        add(ch);
        ++count;
    }
    // A logic meter's number is its channel's rank among the selected ones, lowest first, so the
    // set must be complete before counting: each filler below a channel raises its number. With a
    // single meter on channel 165 the set is 140-191 and 208-235, and 165 becomes logic meter 25.
    int number[256];
    int next = 0;
    for (int ch = 0; ch < 256; ++ch)
        number[ch] = has(ch) ? next++ : -1;
    for (int n = 0; n < kMeters; ++n) {
        // Display meters on the same channel get the same logic meter; unassigned ones get -1.
        const int ch = miChannel[n];
        DispMtrs2FpgaMtrs()[n] = (ch >= 0 && ch <= 254) ? number[ch] : -1;
    }
}

int cFpgaMatrix::WriteRouteMatrix(int program)
{
    // The limit also keeps the map accesses below in bounds: program 4 ends at entry 16 * 4 + 15 =
    // 79.
    if (program < 0 || program > 4) {
        MATRIX_CRITICAL("Program %d out of range in WriteRouteMatrix().\\n", program);
        return 1;
    }
    uint32_t selection[8];
    for (int32_t& m : DispMtrs2FpgaMtrs())
        m = -1;
    std::memset(mcMapText, 0, sizeof mcMapText);
    BuildSelection(selection);
    for (int w = 0; w < 8; ++w) {
        // The result of the call covers the four route words further down, not these selection
        // words.
        FpgaRegister reg{kMapMeterSelect + w, selection[w], 0xFFFFFFFFu};
        (void)RegWriteVerify(&reg);
    }
    int rc = 0;
    // The route words carry the channels of display meters 0-15, four to a word with the lowest
    // meter in the lowest byte, whichever program was asked for. Channels 0, 1, 255 and 165 make
    // 0xA5FF0100.
    for (int k = 0; k < 4; ++k) {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word |= (uint32_t(miChannel[4 * k + b]) & 0xFFu) << (8 * b);
        FpgaRegister reg{kMapRoute + k, word, 0xFFFFFFFFu};
        if (rc != 0)
            MATRIX_CRITICAL("Problem writing route matrix. Bank index %d MeterIndex %d MeterInputSelectReg.Map 0x%x\\n", 4,
                            4 * k, unsigned(kMapRoute + k + 1));
        rc |= RegWriteVerify(&reg);
    }
    // Each byte starts at 0x47 and keeps it unless its display meter has a logic meter.
    StreamIndices3210 = StreamIndices7654 = 0x47474747u;
    for (int slot = 0; slot < 8; ++slot) {
        // The mask turns an entry of -1 into 255, so the test below skips it along with other
        // values outside 0-79.
        const uint32_t m = uint32_t(DispMtrs2FpgaMtrs()[16 * program + slot]) & 0xFFu;
        if (m >= 80)
            continue;
        uint32_t& word = slot < 4 ? StreamIndices3210 : StreamIndices7654;
        const int shift = 8 * (slot % 4);
        // Logic meter 25 in slot 5 goes to the second byte of StreamIndices7654: 0x47474747
        // becomes 0x47471947.
        word = (word & ~(0xFFu << shift)) | (m << shift);
    }
    const int32_t* e = &DispMtrs2FpgaMtrs()[16 * program];
    std::snprintf(mcMapText, sizeof mcMapText, "[%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d]", e[0], e[1], e[2],
                  e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15]);
    return rc;
}

int cFpgaMatrix::WriteDmaChannel(int map, int channel, const char* what)
{
    uint32_t old = 0;
    int rc = ReadWord(map, &old);
    // Only the low byte is the channel; the rest, with the enable bit 0x100, is carried over from
    // the read. An old value of 0x1E4 with channel 165 becomes 0x1A5.
    FpgaRegister reg{map, (old & ~0xFFu) | (uint32_t(channel) & 0xFFu), 0xFFFFFFFFu};
    rc |= RegWrite(&reg);
    if (rc == 0)
        std::printf("Setting %s. InputType %d Reg.Map 0x%x Reg.Value 0x%lx\n", what, channel, unsigned(map),
                    static_cast<unsigned long>(reg.value));
    else
        MATRIX_CRITICAL("Problem setting %s. InputType %d Reg.Map 0x%x Reg.Value 0x%lx\\n", what, channel,
                        unsigned(map), static_cast<unsigned long>(reg.value));
    return rc;
}

int cFpgaMatrix::SetDmaSource(const FpgaMeterInput_t& in)
{
    const int ch = GetFpgaChannelOrderForInput(in);
    // No channel means failure before the register is touched, so the previous source stays
    // selected.
    if (ch >= kNoChannel)
        return 1;
    return WriteDmaChannel(kMapDma, ch, "DMA source");
}

int cFpgaMatrix::SetStreamingDmaSource(const FpgaMeterInput_t& in)
{
    const int ch = GetFpgaChannelOrderForInput(in);
    if (ch >= kNoChannel)
        return 1;
    // Clearing the lowest bit rounds down to an even channel: 165 selects 164.
    return WriteDmaChannel(kMapStreamingDma, ch & ~1, "Streaming DMA source");
}

// Channel 228 lies just past the last block GetFpgaChannelOrderForInput() hands out, so it belongs
// to no input.
int cFpgaMatrix::WriteStreamingDmaDefault() { return WriteDmaChannel(kMapStreamingDma, 228, "Streaming DMA source"); }

int cFpgaMatrix::SetDmaEnable(int map, bool enable, uint32_t value, bool streaming)
{
    uint32_t old = 0;
    int rc = ReadWord(map, &old);
    uint32_t word;
    // Enabling keeps the channel byte when the read worked and otherwise writes the enable bit
    // alone. Disabling writes a non-zero value exactly as given; with 0 it clears the enable bit
    // in the word just read, so 0x1A5 becomes 0x0A5.
    if (enable)
        word = rc == 0 ? (old | kDmaEnable) : kDmaEnable;
    else
        word = value != 0 ? value : (old & ~kDmaEnable);
    if (!enable && value != 0)
        rc = 0; // the caller's word does not depend on the read
    FpgaRegister reg{map, word, 0xFFFFFFFFu};
    rc |= RegWrite(&reg);
    const char* kind = streaming ? "Streaming DMA" : "DMA";
    if (rc == 0)
        std::printf("%s %s. Reg.Map 0x%x Reg.Value 0x%lx\n", enable ? "Enabling" : "Disabling", kind, unsigned(map),
                    static_cast<unsigned long>(word));
    else
        MATRIX_CRITICAL("Problem %s %s. Reg.Map 0x%x Reg.Value 0x%lx\\n", enable ? "enabling" : "disabling", kind,
                        unsigned(map), static_cast<unsigned long>(word));
    return rc;
}

int cFpgaMatrix::EnableDma() { return SetDmaEnable(kMapDma, true, 0, false); }
int cFpgaMatrix::DisableDma(uint32_t value) { return SetDmaEnable(kMapDma, false, value, false); }
int cFpgaMatrix::EnableStreamingDma() { return SetDmaEnable(kMapStreamingDma, true, 0, true); }
int cFpgaMatrix::DisableStreamingDma(uint32_t value) { return SetDmaEnable(kMapStreamingDma, false, value, true); }

int cFpgaMatrix::ReadStreamingDmaReg(int* out)
{
    uint32_t v = 0;
    int rc = ReadWord(kMapStreamingDma, &v);
    if (out != nullptr)
        *out = int(v);
    return rc;
}

// Sorts the routes into two words of four speaker channels and two gain words, then writes them to
// the stream's own registers. A speaker type has a fixed byte, so the order of the routes does not
// affect the layout.
int cFpgaMatrix::WriteStream(int stream, const StreamRoute_t* routes, int count, int prefixIndex)
{
    // Stream 0 has registers of its own; streams 1-3 follow a regular pattern, with cluster words
    // at 256-261 and gains at 262-267. Stream 2 uses 258, 259, 264 and 265.
    const int regCluster0 = stream == 0 ? 26 : 256 + 2 * (stream - 1);
    const int regCluster1 = stream == 0 ? 27 : 257 + 2 * (stream - 1);
    const int regGain0 = stream == 0 ? 3 : 262 + 2 * (stream - 1);
    const int regGain1 = stream == 0 ? 4 : 263 + 2 * (stream - 1);

    // Bytes of the two cluster words, with whether a route filled them: a
    // route to channel 0 is a real route.
    uint8_t bytes[2][4] = {};
    bool filled[2][4] = {};
    uint32_t front = 0, centre = 0, surround = 0, back = 0;
    // The first route to a speaker keeps the byte; later ones for the same speaker leave the
    // channel as it is.
    auto put = [&](int word, int byte, int channel) {
        if (!filled[word][byte]) {
            bytes[word][byte] = uint8_t(channel);
            filled[word][byte] = true;
        }
    };
    for (int i = 0; i < count; ++i) {
        const StreamRoute_t& r = routes[i];
        if (r.channel == kNoChannel || r.channel < 0 || r.channel > 254)
            continue;
        const uint32_t gain = FpgaGainFromDb(r.gainDb);
        // Left and right share one gain, as do the two surrounds and the two backs, so the later
        // route of a pair sets the level for both.
        switch (r.speakerType) {
        case AST_SPEAKER_LEFT: front = gain; put(0, 0, r.channel); break;
        case AST_SPEAKER_RIGHT: front = gain; put(0, 1, r.channel); break;
        case AST_SPEAKER_CENTER: centre = gain; put(0, 2, r.channel); break;
        case AST_SPEAKER_LS: surround = gain; put(1, 0, r.channel); break;
        case AST_SPEAKER_RS: surround = gain; put(1, 1, r.channel); break;
        case AST_SPEAKER_BSL: back = gain; put(1, 2, r.channel); break;
        case AST_SPEAKER_BSR: back = gain; put(1, 3, r.channel); break;
        default: break;
        }
    }
    auto any = [&](int word) { return filled[word][0] || filled[word][1] || filled[word][2] || filled[word][3]; };
    // The second gain of each word sits in the upper 16 bits. Front at 0 dB (0x2000) and back at
    // -6 dB (0x100A) give gain1 = 0x100A2000.
    uint32_t gain0 = centre | surround << 16;
    uint32_t gain1 = front | back << 16;
    // When only one word has routes, its channels are copied to the other. The gains are not:
    // those belonging to the empty word stay 0.
    if (!any(1) && any(0)) {
        std::memcpy(bytes[1], bytes[0], 4);
    } else if (!any(0) && any(1)) {
        std::memcpy(bytes[0], bytes[1], 4);
    } else if (!any(0) && !any(1)) {
        gain0 = gain1 = 0;
    }
    const uint32_t word3210 = uint32_t(bytes[0][0]) | uint32_t(bytes[0][1]) << 8 | uint32_t(bytes[0][2]) << 16 |
                              uint32_t(bytes[0][3]) << 24;
    const uint32_t word7654 = uint32_t(bytes[1][0]) | uint32_t(bytes[1][1]) << 8 | uint32_t(bytes[1][2]) << 16 |
                              uint32_t(bytes[1][3]) << 24;

    char prefix[16] = "";
    if (prefixIndex >= 0)
        std::snprintf(prefix, sizeof prefix, "#m %d ", prefixIndex);
    struct Step {
        int map;
        uint32_t value;
        bool verify;
        const char* what;
    };
    // The order matters: both gains go to 0 first, the channels change while they are 0, and the
    // new gains come last. Otherwise the new channels would pass at the old levels for a moment.
    const Step steps[6] = {
        {regGain0, 0, true, "Streaming Gain0. RegGain0"},
        {regGain1, 0, true, "Streaming Gain1 source. RegGain1"},
        {regCluster0, word3210, false, "Streaming Cluster speakers. RegDmx3210"},
        {regCluster1, word7654, false, "Streaming Cluster speakers. RegDmx7654"},
        {regGain0, gain0, true, "Streaming Gain0. RegGain0"},
        {regGain1, gain1, true, "Streaming Gain1 source. RegGain1"},
    };
    int rc = 0;
    // A failed step does not end the loop, so the final gains are still written after an earlier
    // failure.
    for (const Step& s : steps) {
        FpgaRegister reg{s.map, s.value, 0xFFFFFFFFu};
        const int r = s.verify ? RegWriteVerify(&reg) : RegWrite(&reg);
        // The messages take the register name from the last word of what, so each text in the
        // table must contain a space, or strrchr() returns null.
        if (r == 0)
            std::printf("%sSetting %s.Map 0x%x %s.Value 0x%lx\n", prefix, s.what, unsigned(s.map),
                        std::strrchr(s.what, ' ') + 1, static_cast<unsigned long>(s.value));
        else
            MATRIX_CRITICAL("%sProblem setting %s.Map 0x%x %s.Value 0x%lx\\n", prefix, s.what, unsigned(s.map),
                            std::strrchr(s.what, ' ') + 1, static_cast<unsigned long>(s.value));
        rc |= r;
    }
    // This puts the streaming DMA source back to channel 228, so SetStreamingDmaSource() has to be
    // called after the routes are set, not before.
    rc |= WriteStreamingDmaDefault();
    return rc;
}

int cFpgaMatrix::SetStreamingRoutes(const StreamRoute_t routes[8])
{
    if (routes == nullptr)
        return 1;
    // Stream 0 takes all eight routes; the index -1 leaves the log lines without a "#m" prefix.
    return WriteStream(0, routes, 8, -1);
}

int cFpgaMatrix::SetMultiStreamingRoutes(const StreamRoute_t routes[8])
{
    if (routes == nullptr)
        return 0;
    // Each stream takes two neighbouring routes: stream 3 gets routes 6 and 7 and logs as "#m 6".
    for (int s = 0; s < 4; ++s)
        (void)WriteStream(s, routes + 2 * s, 2, 2 * s);
    return 0;
}

// This file's shorthands end here: sources are compiled in batches.
#undef MATRIX_CRITICAL
