#pragma once
// Decoder of the main board's SDI receiver status word: lock, receive mode,
// frame format, picture rate and scan, with a short text such as
// "HD/1080i/59.94Hz"; for 12G signals the picture rate can be refined from
// the stream's SMPTE ST 352 payload identifier.
//
// The class is abstract: each program derives its own status class, stores
// the word (and the payload) into the members and calls the decode
// operations from its one thread. It lives in namespace mainboard because the
// option-card programs have a different decoder of the same name.

#include "Logger.h"

#include <cstdint>
#include <string>

namespace mainboard {

enum PictureType_e : int32_t {
    PICTURE_TYPE_NONE = 0,
    PICTURE_TYPE_INTERLACED = 1,
    PICTURE_TYPE_PROGRESSIVE = 2,
};

enum SdiRxMode_e : int32_t {
    SDI_RX_MODE_NONE = 0,
    SDI_RX_MODE_SD = 1,
    SDI_RX_MODE_HD = 2,
    SDI_RX_MODE_3G = 3,
    SDI_RX_MODE_6G = 4,
    SDI_RX_MODE_12G = 5,
    SDI_RX_MODE_12G_ALT = 6, // the receiver's second 12G mode
};

enum SdiFrameFormats_e : int32_t {
    SDI_FORMAT_1920X1080_274 = 0,
    SDI_FORMAT_1280X720 = 1,
    SDI_FORMAT_2048X1080 = 2,
    SDI_FORMAT_1920X1080_295 = 3,
    SDI_FORMAT_NTSC = 8,
    SDI_FORMAT_PAL = 9,
};

class cSdiStatusParser
{
public:
    virtual ~cSdiStatusParser() = default;
    // The status word the derived class read; the owner stores it into
    // muStatusWord before DecodeStatus.
    virtual uint32_t Encode() = 0;

    // Resets the decoded members, decodes muStatusWord and recomposes the
    // status text.
    void DecodeStatus();
    // Refines the picture rate from muSmpte352Payload (byte 1 in bits 0-7)
    // when byte 1 is 0xCE (2160-line 12G single link); call after
    // DecodeStatus.
    void DecodeSmpte352Status();
    // With enable on an unlocked input: two Debug records (word and
    // "SDI SIGNAL UNLOCKED"). A locked input writes nothing.
    void Print(bool enable) const;

    const char* GetRxModeString() const;
    const char* GetFrameFormatString() const;
    const char* GetPictureTypeString() const;
    std::string GetFrameRateString() const;
    void SetSdiStatusString();
    int GetTxxMode() const { return 0; }

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
    static Logger* mpLogger;
    static LogLevel_e mLogLevel; // initially Info (20)

    // Status word layout: bits 0-3 picture-rate code (ST 352 codes), 4-7
    // frame format, 8 progressive, 9 locked, 10-11 and 13 receive mode,
    // 12 fractional (1/1.001) clock, 16 3G level B, 20 copied to mu8Bit20.
    uint32_t muStatusWord = 0;          // stored by the owner, not reset
    int32_t miLockState = 0;            // 1 locked, 2 unlocked
    uint8_t mu8Spare0 = 0;
    uint8_t mu8Bit20 = 0;
    uint8_t mu8Spare1 = 0;
    uint8_t mu8Spare2 = 0;
    uint8_t mu8Interlaced = 0;
    PictureType_e mPictureType = PICTURE_TYPE_NONE;
    SdiRxMode_e mRxMode = SDI_RX_MODE_NONE;
    int32_t mi3gLevel = 0;              // 1 level A, 2 level B (3G only)
    SdiFrameFormats_e mFrameFormat = SDI_FORMAT_1920X1080_274;
    int32_t miFrameRateCode = 0;        // 15 when unknown
    double mdLineRate = 1.0;            // lines per second
    double mdFrameRate = 1.0;           // exact frames per second
    double mdTotalLines = 1.0;          // lines per frame
    double mdDisplayRate = 1.0;         // Hz, two decimals, doubled when interlaced
    double mdClockRate = 1.0;           // MHz
    int32_t miSpare0 = 0;
    int32_t miSpare1 = 0;
    int32_t miFractional = -1;          // 1 when bit 12 is set, else 0
    int32_t miActiveWidth = 0;          // pixels
    int32_t miActiveLines = 0;
    int32_t miRateThousandths = 0;      // not reset
    uint32_t muSmpte352Payload = 0;     // stored by the owner
    int32_t miPayloadRateKind = -1;     // -1 unknown, 0 integer, 1 fractional rate
    int32_t miPayloadClock = 0;         // 1280 or 1536
    std::string msStatus;               // not reset

private:
    void ResetDecoded();
    void DecodeRxMode();
    void DecodeFrameFormat();
    void DecodeFrameRate();
};

} // namespace mainboard
