#pragma once
// ST STA350BW class-D amplifier of the built-in speakers (bus 0, 0x1C): the
// register set-up, the biquad coefficient download with read-back
// verification, soft and immediate mute, master volume and tone control.
//
// The mute state is what the chip was last told: 2 unknown, 1 muted, 0
// playing. A mute or play whose register writes failed leaves it unknown, so
// the next Mute or Play acts again; a new register set-up (Init) makes it
// unknown too. Attenuation and tone are written when they change or when
// their last write failed.
//
// Results: 0 on success, 1 on failure. Reactor thread only.

#include "LogSite.h"
#include "I2cDevice.h"

#include <cstdint>

class cGpio;

class cAmpSta350 : public cI2cDevice
{
public:
    static constexpr int kMuteUnknown = 2;
    static constexpr int kMuted = 1;
    static constexpr int kPlaying = 0;
    static constexpr uint8_t kStatusOk = 0x7F;
    static constexpr int kSetAttempts = 10;
    static constexpr int kToneLimitDb = 12; // the tone control's range, +-12 dB

    // Fixed register entries of the chip.
    static constexpr I2cRegEntry CdStatus{0x2D, 0x00, 0xFF};
    static constexpr I2cRegEntry CdMuteReg{0x06, 0x01, 0x01};
    static constexpr I2cRegEntry CdUnmuteReg{0x06, 0x00, 0x01};
    static constexpr I2cRegEntry CdConfigRegE{0x04, 0x80, 0x80};
    static constexpr I2cRegEntry CdConfigRegEOff{0x04, 0x00, 0x80};
    static constexpr I2cRegEntry CdCoefWriteSet{0x26, 0x02, 0x02};
    static constexpr I2cRegEntry CdCoefReadSet{0x26, 0x08, 0x08};
    static constexpr I2cRegEntry CdLimitOff[4] = {{0x36, 0x00, 0x80}, {0x0C, 0x00, 0xF0}, {0x0E, 0x00, 0x10},
                                                  {0x0F, 0x00, 0x10}};
    static constexpr uint8_t kRegVolume = 0x07;
    static constexpr uint8_t kRegTone = 0x11;
    static constexpr uint8_t kRegCoefAddress = 0x16;
    static constexpr uint8_t kRegCoefData = 0x17;

    // resetLine is not owned (may be null).
    cAmpSta350(int address, int bus, const char* name, const I2cRegEntry* table, int16_t count,
               const int32_t* coefficients, int16_t coefCount, cGpio* resetLine);

    [[nodiscard]] int Init(bool reset);
    void Reset(bool assert);
    // The status register, 0 when it cannot be read.
    uint8_t GetStatus();
    // Bit 7 of the status clear (a failed read counts as locked).
    bool IsPllLocked();
    static bool IsStatusOk(uint8_t status) { return status == kStatusOk; }
    static void PrintStatus(uint8_t status);
    [[nodiscard]] int WriteVolume(uint8_t value);
    void Mute();
    void Play();
    void MuteImmediate();
    void SetAttenuation(uint8_t value);
    // dB, limited to +-12 dB before they are stored.
    void SetTreble(int dB);
    void SetBass(int dB);
    void SetLowCut(uint8_t value);
    [[nodiscard]] int LimitersOff();
    [[nodiscard]] int Restart();
    [[nodiscard]] int WriteVerifyCoefficientSet(int start);
    [[nodiscard]] int WriteToneControl();

    int GetMuteState() const { return miMuteState; }
    uint8_t GetAttenuation() const { return muAttenuation; }
    int8_t GetTreble() const { return mi8Treble; }
    int8_t GetBass() const { return mi8Bass; }

    SITE_LOG_MEMBERS

private:
    [[nodiscard]] int WriteVerified(const I2cRegEntry& entry);
    [[nodiscard]] int WriteTable();
    [[nodiscard]] int WriteCoefficientSet(int start);
    [[nodiscard]] int ReadCoefficientSet(int start);

    const I2cRegEntry* mpTable;
    int16_t miCount;
    const int32_t* mpCoefficients;
    int16_t miCoefCount;
    cGpio* mpResetLine;
    int miMuteState = kMuteUnknown;
    int8_t mi8Treble = 0;
    int8_t mi8Bass = 0;
    uint8_t muLowCut = 0;
    // Until an attenuation is set, Play keeps the set-up's master volume (0xFF,
    // silent) rather than 0 dB.
    uint8_t muAttenuation = 0xFF;
    bool mbVolumeKnown = false; // the last attenuation was written
    bool mbToneKnown = false;   // the chip holds the stored treble and bass
    uint8_t mCoefWriteBuf[15] = {};
    uint8_t mCoefReadBuf[15] = {};
};
