#pragma once
// The analysis card's SDI status-word decoder: lock, receiver mode (SD, HD,
// 3G level A/B, 6G, 12G), picture format, frame rate, scan and clock family
// of one 32-bit word of the card's logic, and the short status text
// ("HD/1080i/59.94Hz", "SIGNAL UNLOCKED"). The card's SDI status publisher
// and its streaming publisher derive from it; the derived class supplies
// the word (Encode) and the ST 352 payload word.

#include "LogSite.h"

#include <cstdint>
#include <string>

namespace cardd {

class cSdiStatusParser : public cLogSite<cSdiStatusParser>
{
public:
    enum LockState_e { LOCKED = 1, UNLOCKED = 2 };
    enum Scan_e { SCAN_UNKNOWN = 0, SCAN_INTERLACED = 1, SCAN_PROGRESSIVE = 2 };
    enum RxMode_e { RX_UNKNOWN = 0, RX_SD = 1, RX_HD = 2, RX_3G = 3, RX_6G = 4, RX_12G_ALT = 5, RX_12G = 6 };
    enum Level3G_e { LEVEL_NONE = 0, LEVEL_A = 1, LEVEL_B = 2 };
    static constexpr int kRateUnknown = 15;

    explicit cSdiStatusParser(bool supports12G);
    virtual ~cSdiStatusParser() = default;
    cSdiStatusParser(const cSdiStatusParser&) = delete;
    cSdiStatusParser& operator=(const cSdiStatusParser&) = delete;

    // The word to decode (bits 0..31 the logic's word, bits 32..36 the
    // position-mask bit).
    virtual uint64_t Encode() = 0;

    // Decodes the stored status word and rebuilds the text.
    void DecodeStatus();
    // Refines nothing in this version.
    void DecodeSmpte352Status() {}
    // The decode on standard output (locked) or as Debug lines (unlocked);
    // nothing unless verbose.
    void Print(bool verbose);

    void SetStatusWord(uint64_t word) { mllStatus = word; }
    void SetSmpte352Word(uint64_t word) { mllSt352 = word; }
    uint64_t GetStatusWord() const { return mllStatus; }

    int GetLockState() const { return miLock; }
    bool IsLocked() const { return miLock == LOCKED; }
    bool IsBit20Set() const { return mbBit20; }
    bool IsInterlaced() const { return mbInterlaced; }
    int GetScan() const { return miScan; }
    int GetRxMode() const { return miRxMode; }
    int Get3GLevel() const { return mi3GLevel; }
    int GetFormat() const { return miFormat; }
    int GetRateCode() const { return miRate; }
    double GetLinesPerSecond() const { return mdLinesPerSecond; }
    double GetFramesPerSecond() const { return mdFramesPerSecond; }
    double GetLinesPerFrame() const { return mdLinesPerFrame; }
    double GetDisplayRate() const { return mdDisplayRate; }
    double GetVideoRate() const { return mdVideoRate; }
    uint64_t GetPositionMask() const { return mllPositionMask; }
    int GetFracFlag() const { return miFrac; }
    uint32_t GetWidth() const { return mlWidth; }
    uint32_t GetHeight() const { return mlHeight; }
    uint32_t GetRateX1000() const { return mlRateX1000; }
    uint64_t GetSmpte352Word() const { return mllSt352; }
    const std::string& GetStatusString() const { return msStatus; }
    bool Supports12G() const { return mb12G; }

    // Text helpers of the status text.
    static const char* RxModeText(int mode, int format);
    static const char* FormatText(int format);
    static const char* ScanText(int format, int scan);
    // The display rate as "%.2fHz".
    static std::string RateText(double displayRate);

private:
    void Reset();
    void DecodeMode(uint32_t w);
    void DecodeFormat(uint32_t w);
    void DecodeRate(uint32_t w);
    void BuildText();
    void PrintLocked();

    uint64_t mllStatus = 0;
    int miLock = UNLOCKED;
    bool mbBit20 = false;
    bool mbInterlaced = false;
    int miScan = SCAN_UNKNOWN;
    int miRxMode = RX_UNKNOWN;
    int mi3GLevel = LEVEL_NONE;
    int miFormat = 0;
    int miRate = kRateUnknown;
    double mdLinesPerSecond = 1.0;
    double mdFramesPerSecond = 1.0;
    double mdLinesPerFrame = 1.0;
    double mdDisplayRate = 1.0;
    double mdVideoRate = 1.0;
    uint64_t mllPositionMask = 0;
    int miFrac = -1;
    uint32_t mlWidth = 0;
    uint32_t mlHeight = 0;
    uint32_t mlRateX1000 = 0;
    uint64_t mllSt352 = 0;
    std::string msStatus;
    bool mb12G;
};

} // namespace cardd
