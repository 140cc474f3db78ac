/*
 * Drives the amplifier chip through verified register writes and remembers what it was last told,
 * so repeated requests cost no bus traffic. Init optionally resets the chip, then writes the
 * register table, checks the PLL and downloads the coefficients in sets of five. After that Mute,
 * Play and MuteImmediate switch the output, while the attenuation and tone setters update single
 * registers. A failed write clears the matching known state, which makes the next request write
 * again.
 */
#include "AmpSta350.h"

#include "Gpio.h"
#include "Plat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

Logger* cAmpSta350::mpLogger = nullptr;
LogLevel_e cAmpSta350::mLogLevel = MsgLevel_Warn;

namespace {
constexpr const char* kAmpErr = "AMP_ERROR : ";
constexpr const char* kAmpInfo = "Amp Info     : ";
} // namespace

#define AMP_ERR(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, kAmpErr, format, ##__VA_ARGS__)
#define AMP_INFO(format, ...) SITE_PLOG(MsgLevel_Info, Info, kAmpInfo, format, ##__VA_ARGS__)

cAmpSta350::cAmpSta350(int address, int bus, const char* name, const I2cRegEntry* table, int16_t count,
                       const int32_t* coefficients, int16_t coefCount, cGpio* resetLine)
    : cI2cDevice(address, bus, name), mpTable(table), miCount(count), mpCoefficients(coefficients),
      miCoefCount(coefCount), mpResetLine(resetLine)
{
    mpLogger = Logger::GetInstance();
}

int cAmpSta350::WriteVerified(const I2cRegEntry& entry) { return WriteReadCompare(&entry, true); }

void cAmpSta350::Reset(bool assert)
{
    // The line is active low: asserting reset drives it low. The pause below also runs without a
    // reset line.
    if (mpResetLine != nullptr)
        (void)mpResetLine->SetPin(assert ? GPIO_STATE_LOW : GPIO_STATE_HIGH); // logged by the line
    plat::SleepMs(1);
}

int cAmpSta350::WriteTable()
{
    for (int i = 0; i < miCount; ++i) {
        int rc = 1;
        // Each entry gets up to kSetAttempts tries. The first entry that fails them all ends the
        // set-up, and later entries stay unwritten.
        for (int attempt = 0; attempt < kSetAttempts && rc != 0; ++attempt)
            rc = WriteVerified(mpTable[i]);
        if (rc != 0) {
            AMP_ERR("All attempts to write amp MAP register 0x%02x failed.\\n", mpTable[i].map);
            return 1;
        }
    }
    return 0;
}

int cAmpSta350::Init(bool reset)
{
    AMP_INFO("Initializing %s:\\n", GetName());
    // The stored tone returns to 0 dB to match the table, whose tone value 0x77 is what
    // WriteToneControl computes for 0 and 0. The attenuation is kept, because Play writes it back
    // over the table's 0xFF.
    mi8Treble = mi8Bass = 0;
    muLowCut = 0;
    if (reset) {
        Reset(true);
        plat::SleepMs(1);
        Reset(false);
        plat::SleepMs(1);
    }
    // The result is held back until after the PLL check, so an unlocked PLL is reported even when
    // the table failed too.
    const int tableFailed = WriteTable();
    // The table rewrote the mute register (and set the tone to 0 dB).
    miMuteState = kMuteUnknown;
    // After a failed table the tone register is in doubt, so the next treble or bass request is
    // written even if its value is unchanged.
    mbToneKnown = tableFailed == 0;
    if (!IsPllLocked()) {
        AMP_ERR("Cannot init Class D because its PLL is unlocked.  (Does it have I2S?)\\n");
        return 1;
    }
    if (tableFailed != 0) {
        AMP_ERR("- Init FAILED \\n");
        return 1;
    }
    // With 60 coefficients the starts run 0, 5, up to 55, giving 12 sets. A remainder of fewer
    // than five values would not be sent.
    for (int start = 0; start + 5 <= miCoefCount; start += 5) {
        if (WriteVerifyCoefficientSet(start) != 0) {
            AMP_ERR("All attempts to write coefficient set starting at %d failed.\\n", start);
            AMP_ERR("- Init FAILED \\n");
            return 1;
        }
    }
    AMP_INFO("- Init ok \\n");
    return 0;
}

int cAmpSta350::WriteCoefficientSet(int start)
{
    // One register address, the start index and 15 data bytes go out in a single transfer, so the
    // data follows on from register 0x17.
    uint8_t frame[17];
    frame[0] = kRegCoefAddress;
    frame[1] = uint8_t(start);
    for (int k = 0; k < 5; ++k) {
        const uint32_t v = uint32_t(mpCoefficients[start + k]);
        // Coefficients travel as 24 bits, high byte first: 0x84DE10 becomes 0x84, 0xDE, 0x10. The
        // buffer is a member because the verification compares the read-back with it.
        mCoefWriteBuf[3 * k] = uint8_t(v >> 16);
        mCoefWriteBuf[3 * k + 1] = uint8_t(v >> 8);
        mCoefWriteBuf[3 * k + 2] = uint8_t(v);
    }
    std::memcpy(frame + 2, mCoefWriteBuf, sizeof mCoefWriteBuf);
    // The write command is sent only once the data has arrived, so a failed transfer does not
    // commit a partial set.
    if (Write(frame, sizeof frame) != 0 || WriteReg(&CdCoefWriteSet) != 0) {
        AMP_ERR("Could not write coefficient set with start index %d.\\n", start);
        return 1;
    }
    return 0;
}

int cAmpSta350::ReadCoefficientSet(int start)
{
    const I2cRegEntry address{kRegCoefAddress, uint8_t(start), 0x3F};
    // The order matters: select the index, request the read, then fetch the data registers. The
    // first failure skips the remaining steps.
    if (WriteReg(&address) != 0 || WriteReg(&CdCoefReadSet) != 0 ||
        ReadRegs(kRegCoefData, mCoefReadBuf, sizeof mCoefReadBuf) != 0) {
        AMP_ERR("Could not read coefficient set with start index %d.\\n", start);
        return 1;
    }
    return 0;
}

int cAmpSta350::WriteVerifyCoefficientSet(int start)
{
    int rc = 1;
    // A failed read-back or a mismatch repeats the whole write, not just the read.
    for (int attempt = 0; attempt < kSetAttempts && rc != 0; ++attempt) {
        rc = WriteCoefficientSet(start);
        if (rc == 0)
            rc = ReadCoefficientSet(start);
        if (rc == 0 && std::memcmp(mCoefWriteBuf, mCoefReadBuf, sizeof mCoefWriteBuf) != 0) {
            AMP_ERR("Coefficient comparison failed. \\n");
            rc = 1;
        }
    }
    return rc;
}

uint8_t cAmpSta350::GetStatus()
{
    // Works on a copy because CdStatus is constant and the read fills in the value.
    I2cRegEntry status = CdStatus;
    return ReadReg(&status) == 0 ? status.value : 0;
}

bool cAmpSta350::IsPllLocked() { return (GetStatus() & 0x80) == 0; }

// Bits 0 to 6 are active low, bit 7 active high, hence 0x7F for no fault. For example, 0x7D
// reports only the temperature fault, and 0xFF only the unlocked PLL.
void cAmpSta350::PrintStatus(uint8_t status)
{
    static const char* const kFlags[7] = {" - Temp warning.",         " - Temp fault.",
                                          " - Over current warning.", " - Over current fault.",
                                          " - Over voltage fault.",   " - Temp under voltage fault.",
                                          " - Power block fault."};
    std::printf("\n Class D Status: \n");
    if (IsStatusOk(status)) {
        std::printf(" - No warnings or faults at this time.\n");
        return;
    }
    for (int bit = 0; bit < 7; ++bit)
        if ((status & (1u << bit)) == 0)
            std::printf("%s\n", kFlags[bit]);
    if ((status & 0x80) != 0)
        std::printf(" - PLL unlock.\n");
}

int cAmpSta350::WriteVolume(uint8_t value)
{
    const I2cRegEntry volume{kRegVolume, value, 0xFF};
    return WriteVerified(volume);
}

void cAmpSta350::Mute()
{
    if (miMuteState == kMuted)
        return;
    // The bitwise or makes sure both writes are tried even if one fails. The stored attenuation is
    // untouched, so Play can restore it.
    const int rc = WriteVerified(CdMuteReg) | WriteVolume(0xFF);
    miMuteState = rc == 0 ? kMuted : kMuteUnknown;
    AMP_INFO("Amp (%s) Muted.\\n", GetName());
}

void cAmpSta350::Play()
{
    if (miMuteState == kPlaying)
        return;
    // A statement of its own, so the volume is in place before the output is enabled and unmuted.
    const int volume = WriteVolume(muAttenuation);
    mbVolumeKnown = volume == 0;
    const int rc = volume | WriteVerified(CdConfigRegE) | WriteVerified(CdUnmuteReg);
    miMuteState = rc == 0 ? kPlaying : kMuteUnknown;
    AMP_INFO("Amp (%s) playing.\\n", GetName());
}

void cAmpSta350::MuteImmediate()
{
    // Has no early return: it writes on every call. It clears the bit in register 0x04 that Play
    // sets again, and leaves the volume register alone.
    const int rc = WriteVerified(CdConfigRegEOff) | WriteVerified(CdMuteReg);
    miMuteState = rc == 0 ? kMuted : kMuteUnknown;
    AMP_INFO("Amp (%s) muted IMMEDIATE.\\n", GetName());
}

void cAmpSta350::SetAttenuation(uint8_t value)
{
    // Known means the last attenuation write succeeded. Mute puts 0xFF in the register without
    // clearing this flag, and Play brings the stored value back.
    if (value == muAttenuation && mbVolumeKnown)
        return;
    AMP_INFO("Amp (%s) Set Attenuation %d .\\n", GetName(), int(value));
    muAttenuation = value;
    mbVolumeKnown = WriteVolume(value) == 0;
}

void cAmpSta350::SetTreble(int dB)
{
    dB = std::clamp(dB, -kToneLimitDb, kToneLimitDb);
    // Compared after clamping, so 20 following 12 sends nothing. Treble and bass share one
    // register and one known flag, so a failed bass write also makes the next treble request write
    // both.
    if (dB == mi8Treble && mbToneKnown)
        return;
    mi8Treble = int8_t(dB);
    mbToneKnown = WriteToneControl() == 0;
}

void cAmpSta350::SetBass(int dB)
{
    dB = std::clamp(dB, -kToneLimitDb, kToneLimitDb);
    if (dB == mi8Bass && mbToneKnown)
        return;
    mi8Bass = int8_t(dB);
    mbToneKnown = WriteToneControl() == 0;
}

void cAmpSta350::SetLowCut(uint8_t value)
{
    if (value == muLowCut)
        return;
    muLowCut = value;
    // The low cut comes with every speaker-options document.
    SITE_PLOG_LIMITED(MsgLevel_Critical, Critical, kAmpErr, "Not Implemented.Unable to write low cut settings.\\n");
}

int cAmpSta350::WriteToneControl()
{
    // Maps -12, 0 and +12 dB to 1, 7 and 13, which fit a nibble. Steps are 2 dB and odd values
    // round towards 0 dB, so 3 acts as 2. Treble 4 with bass -6 gives 9 and 4, written as 0x94.
    const int treble = mi8Treble / 2 + 7;
    const int bass = mi8Bass / 2 + 7;
    const I2cRegEntry tone{kRegTone, uint8_t((treble << 4) | (bass & 0x0F)), 0xFF};
    return WriteVerified(tone);
}

int cAmpSta350::LimitersOff()
{
    int rc = 0;
    // All the entries are tried even after a failure.
    for (const I2cRegEntry& e : CdLimitOff)
        rc |= WriteVerified(e);
    if (rc != 0)
        AMP_ERR("One or more register writes failed for turning limiters off.\\n");
    return rc;
}

int cAmpSta350::Restart()
{
    Mute();
    const int rc = Init(true);
    return rc | WriteVolume(0);
}

// This file's shorthands end here: sources are compiled in batches.
#undef AMP_ERR
#undef AMP_INFO
