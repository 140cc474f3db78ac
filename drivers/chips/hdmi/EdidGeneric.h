#pragma once
// The EDID parser base: what the transmitter learns of a monitor from its
// EDID (extension count, detailed timings, input kind, colour depth and
// formats, screen size, the CEA-861 facts and supported VICs). Derived
// parsers give the version-specific readings of the base block's bytes.
//
// Diagnostics go to standard error. Bytes read from a monitor are printed
// only as hexadecimal values, never as text. Every parse takes the bytes of
// one 128-byte block (EdidBlock_t) or of one 18-byte descriptor inside one,
// so nothing here reads past a block.
//
// Results: 0 on success, non-zero on failure, unless a member says otherwise.

#include "EdidDetailedTiming.h"

#include <array>
#include <cstdint>
#include <vector>

using EdidBlock_t = std::array<uint8_t, 128>;

class EdidGeneric
{
public:
    static constexpr size_t kBlockSize = 128;
    static constexpr size_t kExtensionCountByte = 126;

    EdidGeneric() = default;
    EdidGeneric(const EdidGeneric&) = delete;
    EdidGeneric& operator=(const EdidGeneric&) = delete;
    virtual ~EdidGeneric() = default;

    // Byte 0x14. Prints the input kind; 0.
    virtual int ParseVideoInputDefinition(uint8_t byte);
    // Bytes 0x15 and 0x16 (cm, or an aspect ratio when one is 0).
    virtual int ParseScreenSize(uint8_t horizontalCm, uint8_t verticalCm) = 0;
    // Byte 0x18. Prints it; 0.
    virtual int ParseFeatureSupport(uint8_t byte);
    // Sums the block modulo 256: 0 when it is 0, else 1. Always stores byte
    // 126 as the extension block count.
    virtual int VerifyChecksum(const EdidBlock_t& block);

    // True when the block's bytes sum to 0 modulo 256.
    static bool ChecksumOk(const EdidBlock_t& block);

    // Decodes one 18-byte descriptor: a detailed timing is printed and
    // appended, a display descriptor only announced. 0 for a timing, 1 for
    // a display descriptor.
    int ParseDescriptor(const uint8_t* descriptor);
    // A byte of a CEA-861 video data block (a short video descriptor): 1-127
    // and 193-253 are VICs, 129-192 native VICs 1-64 (CTA-861-F); 0, 128,
    // 254 and 255 are reserved and skipped. False when skipped.
    bool AddShortVideoDescriptor(uint8_t svd);
    // Byte 3 of a CEA-861 extension and the DTD offset of byte 2.
    void SetCeaFacts(uint8_t byte3, int dtdOffset);

    int GetExtensionCount() const { return miExtensionCount; }
    const std::vector<EdidDetailedTiming_t>& GetDetailedTimings() const { return mDetailedTimings; }
    const std::vector<uint8_t>& GetVics() const { return mVics; }
    int GetVicCount() const { return int(mVics.size()); }
    int GetNativeVic() const { return miNativeVic; }
    bool HasBasicAudio() const { return mbBasicAudio; }
    bool CeaYCbCr444() const { return mbCeaYCbCr444; }
    bool CeaYCbCr422() const { return mbCeaYCbCr422; }
    int GetNativeDtdCount() const { return miNativeDtds; }
    int GetDtdOffset() const { return miDtdOffset; }
    bool IsDigital() const { return mbDigital; }
    unsigned GetBitsPerComponent() const { return muBitsPerComponent; }
    int GetInterface() const { return miInterface; }
    bool IsDvi() const { return mbDvi; }
    float GetAspectRatio() const { return mfAspect; }
    int GetHorizontalCm() const { return miHorizontalCm; }
    int GetVerticalCm() const { return miVerticalCm; }
    bool SupportsStandby() const { return mbStandby; }
    bool SupportsSuspend() const { return mbSuspend; }
    bool SupportsActiveOff() const { return mbActiveOff; }
    bool IsSrgb() const { return mbSrgb; }
    bool PreferredIsNative() const { return mbPreferredNative; }
    bool IsContinuousFrequency() const { return mbContinuousFrequency; }
    // The colour encodings the base block states (EDID 1.4, digital input);
    // none where it states a display colour type instead.
    bool SupportsRgb444() const { return mbRgb444; }
    bool SupportsYCbCr444() const { return mbYCbCr444; }
    bool SupportsYCbCr422() const { return mbYCbCr422; }
    // The display colour type the base block states (bits 4-3 of byte 0x18
    // where they mean one: every EDID 1.3, an analogue EDID 1.4): 0
    // monochrome or grayscale, 1 RGB colour, 2 non-RGB colour, 3 undefined;
    // -1 where they state colour encodings (or before the byte was read).
    int GetDisplayColorType() const { return miDisplayColorType; }

protected:
    // The bits of byte 0x18 every version reads alike: power management
    // (7-5), sRGB (2), preferred timing (1), and bit 0 (continuous
    // frequency; GTF timings before EDID 1.4).
    void ParseCommonFeatures(uint8_t byte);

    int miExtensionCount = 0;
    std::vector<EdidDetailedTiming_t> mDetailedTimings;
    // CEA-861 extension.
    bool mbBasicAudio = false;
    bool mbCeaYCbCr444 = false;
    bool mbCeaYCbCr422 = false;
    int miNativeDtds = 0;
    int miDtdOffset = 0;
    std::vector<uint8_t> mVics;
    int miNativeVic = 0;
    // Base block.
    bool mbDigital = false;
    unsigned muBitsPerComponent = 0;
    int miInterface = 0;       // bits 3-0 of byte 0x14 of a digital input
    bool mbDvi = false;
    float mfAspect = 0.0f;
    int miHorizontalCm = 0;
    int miVerticalCm = 0;
    bool mbStandby = false;
    bool mbSuspend = false;
    bool mbActiveOff = false;
    bool mbSrgb = false;
    bool mbPreferredNative = false;
    bool mbContinuousFrequency = false;
    bool mbRgb444 = false;
    bool mbYCbCr444 = false;
    bool mbYCbCr422 = false;
    int miDisplayColorType = -1;
};
