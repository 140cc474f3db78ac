#pragma once
// The ADV7511 HDMI transmitter on the main board: main register map at I2C
// address 0x39, EDID memory map at 0x3F (one I2C device whose address is
// switched per access). Monitor sense, EDID read and parse, power-up, the
// fixed registers, the AVI info frame, interlace, pixel repetition, the
// video mode (embedded sync decoder, DE generator, sync adjustment) and the
// audio set-up (N of the audio clock regeneration for 48 kHz).
//
// Diagnostics go to standard output and standard error; bytes read from the
// monitor are printed only as hexadecimal values.
//
// Results: 0 on success, 1 on failure; several accesses are ORed. Reactor
// thread only. Blocking waits (1 ms per register write, 400 ms in the power
// and info-frame steps, up to 6 s of monitor sense, 1 s per EDID try) run on
// the plat clock.

#include "EdidGeneric.h"
#include "I2cDevice.h"
#include "VideoModeTables.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A video timing as the SDI receiver reports it.
struct SdiVideoTiming_t {
    uint32_t width;
    uint32_t height;
    uint32_t rateMilliHz;   // frame rate, or field rate of interlaced video
    bool progressive;
};

class cAdv7511
{
public:
    static constexpr uint8_t kMainMap = 0x39;
    static constexpr uint8_t kEdidMap = 0x3F;
    // The bus the board wires the transmitter to (the simulated board's
    // choice; nothing else uses bus 2).
    static constexpr int kBus = 2;
    static constexpr int kEdidSize = 256;
    static constexpr int kEdidChunk = 16;
    static constexpr int kSensePolls = 60;
    static constexpr uint32_t kSensePollMs = 100;
    static constexpr uint8_t kRegStatus = 0x42;
    static constexpr uint8_t kRegInterrupt = 0x96;
    static constexpr uint8_t kHpd = 0x40;
    static constexpr uint8_t kSense = 0x20;
    static constexpr uint8_t kIntHpd = 0x80;
    static constexpr uint8_t kIntEdidReady = 0x04;

    explicit cAdv7511(int bus = kBus, const char* name = "ADV7511 HDMI");
    cAdv7511(const cAdv7511&) = delete;
    cAdv7511& operator=(const cAdv7511&) = delete;
    ~cAdv7511();

    // Masked write (mask 0xFF: the value; another mask: read-modify-write;
    // 0: nothing), 1 ms, read back and compare under the mask.
    [[nodiscard]] int WriteReg(uint8_t i2cAddress, const I2cRegEntry& entry);
    // count bytes from first into buffer; without a buffer count modulo 17
    // bytes go to a 16-byte scratch buffer.
    [[nodiscard]] int ReadRegs(uint8_t i2cAddress, uint8_t first, int count, uint8_t* buffer);
    // Writes 1 to the given interrupt flags of register 0x96, which clears
    // them (writing 0 leaves a flag as it is); no read-back.
    [[nodiscard]] int AcknowledgeInterrupts(uint8_t flags);

    // False when HPD is low (or unreadable). With wait, polls monitor sense
    // every 100 ms up to 60 times, fewer once the program's stop was
    // requested; true either way once HPD is high.
    bool IsMonitorPresent(bool wait);
    // Reads the EDID when the EDID-ready flag is set (unless the force flag
    // says to ignore the monitor's EDID); 0 when a valid header arrived.
    [[nodiscard]] int ReadEdid();
    // The same up to tries times, 1 s apart, acknowledging the EDID-ready
    // flag before each read.
    [[nodiscard]] int WaitForEdid(int tries);
    // Parses the received EDID into a held parser and takes the monitor's
    // VICs; 0 when every block was read and verified.
    [[nodiscard]] int ParseEdid();
    // Parses extension block blockIndex of the received EDID into the held
    // parser.
    [[nodiscard]] int ParseCea861Extension(int blockIndex);

    // Powers the chip up (clears the power-down bit) and enables the AVI and
    // audio info frames.
    [[nodiscard]] int PowerUp();
    [[nodiscard]] int InitFixedRegisters();
    // aspect 1: 16:9, else 4:3.
    [[nodiscard]] int SetAviInfo(int aspect);
    [[nodiscard]] int SetInterlaced(bool interlaced, unsigned rateHz);
    [[nodiscard]] int SetPixelRepeatFromSdi(const SdiVideoTiming_t& timing);
    // By short name ("720p60"; a full mode name is taken as it is).
    [[nodiscard]] int SetVideoMode(const std::string& name);
    [[nodiscard]] int SetVideoMode(const SdiVideoTiming_t& timing);
    // mode: a mode name, or a short name when alias is set.
    [[nodiscard]] int SetupAudio(const std::string& mode, bool alias);

    void SetForce(bool on) { mbForce = on; }
    void SetRgb(bool on) { mbRgb = on; }
    void SetYCbCr444(bool on) { mbYCbCr444 = on; }
    void SetYCbCr422(bool on) { mbYCbCr422 = on; }
    bool GetForce() const { return mbForce; }
    bool GetRgb() const { return mbRgb; }
    bool GetYCbCr444() const { return mbYCbCr444; }
    bool GetYCbCr422() const { return mbYCbCr422; }
    bool EdidReceived() const { return mbEdidReceived; }
    bool ParserHeld() const { return mpParser != nullptr; }
    const EdidGeneric* Parser() const { return mpParser.get(); }
    const std::array<uint8_t, kEdidSize>& Edid() const { return mEdid; }
    const std::vector<uint8_t>& MonitorVics() const { return mMonitorVics; }
    const cVideoModeTables& Tables() const { return mTables; }
    const cI2cDevice& Device() const { return mDevice; }

private:
    void ReleaseParser();
    int FetchEdid();
    // The record's VIC among the monitor's short video descriptors, else a
    // detailed timing of the same size and clock (printed).
    void ReportVic(const VideoTimingRecord_t& t) const;
    int WriteBlock(uint8_t firstReg, const uint8_t* bytes, int count, bool retry);
    // The register writes of a mode; nameVariant: the sync adjustment bytes
    // once and 0x41 at the end. notFound prints the variant's line.
    int ProgramMode(const std::string& mode, bool nameVariant, const std::string& notFound);

    cI2cDevice mDevice;
    cVideoModeTables mTables;
    bool mbEdidReceived = false;
    bool mbForce = false;
    bool mbYCbCr422 = false;
    bool mbYCbCr444 = false;
    bool mbRgb = false;
    std::array<uint8_t, kEdidSize> mEdid{};
    std::unique_ptr<EdidGeneric> mpParser; // of the EDID's version
    std::vector<uint8_t> mMonitorVics;
};
