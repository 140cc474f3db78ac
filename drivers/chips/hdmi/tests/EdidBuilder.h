#pragma once
// Builds the EDIDs of typical monitors and TVs byte by byte as VESA E-EDID
// 1.3 and 1.4 and CTA-861 lay them out, for the parser tests and the simulated
// monitor: base block, detailed timings, display descriptors, CEA-861
// extension with its data blocks, checksums.

#include <cstdint>
#include <string>
#include <vector>

namespace edidtest {

// A detailed timing as a monitor states it.
struct Dtd_t {
    uint32_t pixelClock10k;
    uint16_t hActive, hBlank, vActive, vBlank;
    uint16_t hSyncOffset, hSyncWidth, vSyncOffset, vSyncWidth;
    uint16_t hImageMm, vImageMm;
    uint8_t hBorder, vBorder, flags;
};

// Flags byte: digital separate sync (bits 4-3 = 11) with the polarities in
// bits 2 (vsync +) and 1 (hsync +); bit 7 interlaced.
constexpr uint8_t kSyncPP = 0x1E, kSyncNN = 0x18, kSyncPN = 0x1A, kInterlaced = 0x80;

inline const Dtd_t k1080p60{14850, 1920, 280, 1080, 45, 88, 44, 4, 5, 1600, 900, 0, 0, kSyncPP};
inline const Dtd_t k720p60{7425, 1280, 370, 720, 30, 110, 40, 5, 5, 1600, 900, 0, 0, kSyncPP};
inline const Dtd_t k1080i60{7425, 1920, 280, 540, 22, 88, 44, 2, 5, 1600, 900, 0, 0, kSyncPP | kInterlaced};
inline const Dtd_t k480p60{2700, 720, 138, 480, 45, 16, 62, 9, 6, 1600, 900, 0, 0, kSyncNN};
inline const Dtd_t k1200pRb{15400, 1920, 160, 1200, 35, 48, 32, 3, 6, 518, 324, 0, 0, kSyncPN};
inline const Dtd_t k1440pRb{24150, 2560, 160, 1440, 41, 48, 32, 3, 5, 597, 336, 0, 0, kSyncPN};
inline const Dtd_t k1024p60{10800, 1280, 408, 1024, 42, 48, 112, 1, 3, 376, 301, 0, 0, kSyncPP};
inline const Dtd_t k2160p60{59400, 3840, 560, 2160, 90, 176, 88, 8, 10, 1210, 680, 0, 0, kSyncPP};

inline void PutDtd(uint8_t* d, const Dtd_t& t)
{
    d[0] = uint8_t(t.pixelClock10k & 0xFF);
    d[1] = uint8_t(t.pixelClock10k >> 8);
    d[2] = uint8_t(t.hActive & 0xFF);
    d[3] = uint8_t(t.hBlank & 0xFF);
    d[4] = uint8_t((t.hActive >> 8) << 4 | (t.hBlank >> 8));
    d[5] = uint8_t(t.vActive & 0xFF);
    d[6] = uint8_t(t.vBlank & 0xFF);
    d[7] = uint8_t((t.vActive >> 8) << 4 | (t.vBlank >> 8));
    d[8] = uint8_t(t.hSyncOffset & 0xFF);
    d[9] = uint8_t(t.hSyncWidth & 0xFF);
    d[10] = uint8_t((t.vSyncOffset & 0x0F) << 4 | (t.vSyncWidth & 0x0F));
    d[11] = uint8_t((t.hSyncOffset >> 8) << 6 | (t.hSyncWidth >> 8) << 4 | (t.vSyncOffset >> 4) << 2 |
                    (t.vSyncWidth >> 4));
    d[12] = uint8_t(t.hImageMm & 0xFF);
    d[13] = uint8_t(t.vImageMm & 0xFF);
    d[14] = uint8_t((t.hImageMm >> 8) << 4 | (t.vImageMm >> 8));
    d[15] = t.hBorder;
    d[16] = t.vBorder;
    d[17] = t.flags;
}

// Display descriptor with a tag: 0xFC name, 0xFF serial, 0x10 dummy. Text
// is cut to 13 bytes, ended by a line feed and padded with blanks.
inline void PutTextDescriptor(uint8_t* d, uint8_t tag, const std::string& text)
{
    for (int i = 0; i < 18; ++i)
        d[i] = 0;
    d[3] = tag;
    size_t n = text.size() < 13 ? text.size() : 13;
    for (size_t i = 0; i < 13; ++i)
        d[5 + i] = i < n ? uint8_t(text[i]) : i == n ? 0x0A : 0x20;
}

// Display range limits: 23-75 Hz, 15-83 kHz, up to 170 MHz, no timing formula.
inline void PutRangeDescriptor(uint8_t* d)
{
    const uint8_t r[18] = {0, 0, 0, 0xFD, 0, 23, 75, 15, 83, 17, 0x01, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    for (int i = 0; i < 18; ++i)
        d[i] = r[i];
}

inline void FixChecksum(uint8_t* block)
{
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += block[i];
    block[127] = uint8_t((256 - (sum & 0xFF)) & 0xFF);
}

struct Base_t {
    uint8_t input;        // byte 0x14
    uint8_t hCm, vCm;     // bytes 0x15, 0x16
    uint8_t features;     // byte 0x18
    std::vector<Dtd_t> dtds; // first is the preferred timing; at most 4
    std::string name;
    uint8_t revision = 4; // byte 0x13: EDID 1.<revision>
};

inline std::vector<uint8_t> BaseBlock(const Base_t& b, int extensions)
{
    std::vector<uint8_t> e(128, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i)
        e[i] = header[i];
    e[8] = 0x55; // manufacturer "UNT"
    e[9] = 0xD4;
    e[10] = 0x34; // product code
    e[11] = 0x12;
    e[12] = 1;    // serial number
    e[16] = 10;   // week 10 of 2020
    e[17] = 30;
    e[18] = 1;    // EDID 1.<revision>
    e[19] = b.revision;
    e[20] = b.input;
    e[21] = b.hCm;
    e[22] = b.vCm;
    e[23] = 120;  // gamma 2.2
    e[24] = b.features;
    // sRGB chromaticity (10 bytes).
    const uint8_t chroma[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    for (int i = 0; i < 10; ++i)
        e[25 + i] = chroma[i];
    e[35] = 0x21; // established: 640x480@60, 800x600@60
    e[36] = 0x08;
    for (int i = 38; i < 54; ++i)
        e[i] = 0x01; // no standard timings
    int slot = 0;
    for (const Dtd_t& t : b.dtds)
        if (slot < 4)
            PutDtd(&e[54 + 18 * slot++], t);
    if (slot < 4)
        PutTextDescriptor(&e[54 + 18 * slot++], 0xFC, b.name);
    if (slot < 4)
        PutRangeDescriptor(&e[54 + 18 * slot++]);
    for (; slot < 4; ++slot) // dummy descriptors
        e[54 + 18 * slot + 3] = 0x10;
    e[126] = uint8_t(extensions);
    FixChecksum(e.data());
    return e;
}

// CEA-861 data block: tag (1 audio, 2 video, 3 vendor, 4 speaker, 7
// extended) and payload.
inline std::vector<uint8_t> DataBlock(int tag, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> b{uint8_t(tag << 5 | int(payload.size()))};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline std::vector<uint8_t> CeaBlock(uint8_t byte3, const std::vector<std::vector<uint8_t>>& blocks,
                                     const std::vector<Dtd_t>& dtds)
{
    std::vector<uint8_t> e(128, 0);
    e[0] = 0x02;
    e[1] = 0x03;
    e[3] = byte3;
    size_t at = 4;
    for (const auto& b : blocks)
        for (uint8_t v : b)
            e[at++] = v;
    e[2] = uint8_t(at);
    for (const Dtd_t& t : dtds) {
        PutDtd(&e[at], t);
        at += 18;
    }
    FixChecksum(e.data());
    return e;
}

inline std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Audio: LPCM, 2 channels, 32/44.1/48 kHz, 16/20/24 bit; AC-3, 6 channels.
inline std::vector<uint8_t> AudioBlock() { return DataBlock(1, {0x09, 0x07, 0x07, 0x15, 0x07, 0x50}); }
// HDMI vendor block: IEEE OUI 00-0C-03, physical address 1.0.0.0.
inline std::vector<uint8_t> HdmiVendorBlock() { return DataBlock(3, {0x03, 0x0C, 0x00, 0x10, 0x00}); }
// Speakers: front left/right, LFE, front centre.
inline std::vector<uint8_t> SpeakerBlock() { return DataBlock(4, {0x07, 0x00, 0x00}); }

} // namespace edidtest
