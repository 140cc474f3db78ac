/*
 * Each method is a short, self-contained register exchange through the base class helpers, and no
 * register value is kept between calls. Failures are logged here and also reported to the caller,
 * mostly as a nonzero result. Output pointers may be null. What a failed read leaves in an output
 * differs: some methods store 0, others leave it untouched, so the result has to be checked before
 * the value is used.
 */
#include "FpgaMisc.h"

#include "FpgaGain.h"

Logger* cFpgaMisc::mpLogger = nullptr;
LogLevel_e cFpgaMisc::mLogLevel = MsgLevel_Warn;

namespace {
// The remainder of a negative number is negative in C++, so 4 is added before the second modulo:
// -1 becomes 3, and 5 becomes 1.
int Wrap4(int n) { return ((n % 4) + 4) % 4; }
} // namespace

cFpgaMisc::cFpgaMisc() { mpLogger = Logger::GetInstance(); }

int cFpgaMisc::GetFpgaVersion(int* out)
{
    // ReadWord leaves 0 here on failure, so out then receives version 0.
    uint32_t v = 0;
    int rc = ReadWord(1, &v);
    if (rc != 0)
        SITE_ERROR("Unable to get FPGA version.\\n");
    if (out != nullptr)
        *out = int(v);
    return rc;
}

int cFpgaMisc::ReadEncoder(int n)
{
    int position = 0;
    // A failed read and a true position of 0 look alike here; ReadEncoderPosition tells them
    // apart.
    return ReadEncoderPosition(n, &position) == 0 ? position : 0;
}

int cFpgaMisc::ReadEncoderPosition(int n, int* out)
{
    // The four encoders occupy MAP 82 to 85.
    FpgaRegister reg{82 + Wrap4(n), 0, 0xFFFFu};
    if (RegRead(&reg) != 0) {
        SITE_ERROR("Unable to read encoder in FPGA.\\n");
        return 1;
    }
    // The low 16 bits are taken as a signed number, so 0xFFFF becomes -1 and not 65535.
    if (out != nullptr)
        *out = int(int16_t(uint16_t(reg.value)));
    return 0;
}

uint32_t cFpgaMisc::ReadEncoderCounts(int n, uint16_t* low, int* high)
{
    uint32_t v = 0;
    // MAP 86 to 89 hold two 16-bit halves each: 0x00030010 gives low 16 and high 3.
    if (ReadWord(86 + Wrap4(n), &v) != 0) {
        SITE_ERROR("Unable to read encoder in FPGA.\\n");
        return 0;
    }
    if (low != nullptr)
        *low = uint16_t(v & 0xFFFFu);
    if (high != nullptr)
        *high = int(v >> 16);
    return v;
}

int cFpgaMisc::ReadGpioIrqCount(int sel, int* out)
{
    uint32_t v = 0;
    int rc = ReadWord(81, &v);
    if (rc != 0)
        SITE_ERROR("Unable to read Gpio Interrupt count.\\n");
    // Only selector 0 fills out, with the low nine bits (0 to 511). For other selectors the
    // register is still read, but out stays as it was.
    if (out != nullptr && sel == 0)
        *out = rc == 0 ? int(v & 0x1FFu) : 0;
    return rc;
}

int cFpgaMisc::ReadHdmiIrqCount(int* out)
{
    FpgaRegister reg{80, 0, 0x1FFu};
    int rc = RegRead(&reg);
    if (rc != 0)
        SITE_ERROR("Unable to read HDMI Interrupt count.\\n");
    if (out != nullptr)
        *out = rc == 0 ? int(reg.value) : 0;
    return rc;
}

int cFpgaMisc::ReadSfpModDetect(char* present)
{
    uint32_t v = 0;
    if (ReadWord(96, &v) != 0) {
        SITE_ERROR("Unable to read SFP ModDetect in FPGA.\\n");
        return 1;
    }
    // Bit 16 is copied into bit 0 and the other bits are written back as read, so this read also
    // changes the register. The input is active low: 0x00010000 is written back as 0x00010001 and
    // reports no module.
    const uint32_t detect = (v >> 16) & 1u;
    FpgaRegister reg{96, (v & ~1u) | detect, 0xFFFFFFFFu};
    int rc = RegWrite(&reg);
    if (rc != 0)
        SITE_ERROR("Unable to write I2C SELECT in FPGA %x .\\n", reg.value);
    // The answer comes from the earlier read, so it is given even when the write back failed.
    if (present != nullptr)
        *present = char(detect == 0);
    return rc;
}

int cFpgaMisc::WritePwm(int which, uint32_t value)
{
    // MAP 18 is used for which == 1 and MAP 17 for every other value; ReadPwm chooses in the same
    // way.
    FpgaRegister reg{which == 1 ? 18 : 17, value, 0xFFFFFFFFu};
    int rc = RegWrite(&reg);
    if (rc != 0)
        SITE_ERROR("Unable to write PWM Regs in FPGA %x .\\n", value);
    return rc;
}

int cFpgaMisc::ReadPwm(int which, int* out)
{
    uint32_t v = 0;
    int rc = ReadWord(which == 1 ? 18 : 17, &v);
    if (rc != 0)
        SITE_ERROR("Unable to read PWM Regs in FPGA %x .\\n", v);
    if (out != nullptr)
        *out = int(v);
    return rc;
}

int cFpgaMisc::WriteSpeakerDelay(int value)
{
    FpgaRegister reg{19, uint32_t(value), 0xFFu};
    int rc = RegWrite(&reg);
    if (rc != 0)
        SITE_ERROR("Unable to write Speaker delay Regs in FPGA %x .\\n", unsigned(value));
    return rc;
}

int cFpgaMisc::WriteChannelDelays(const int values[4])
{
    if (values == nullptr)
        return 1;
    int rc = 0;
    for (int i = 0; i < 4; ++i) {
        FpgaRegister reg{40 + i, uint32_t(values[i]), 0xFFFFFFFFu};
        // A failure does not end the loop, so the remaining registers of MAP 40 to 43 are still
        // written and the result is 1 if any write failed.
        if (RegWrite(&reg) != 0) {
            SITE_ERROR("Unable to write channel delay Regs in FPGA %x .\\n", unsigned(values[i]));
            rc = 1;
        }
    }
    return rc;
}

int cFpgaMisc::WritePreambleStatsPair(int map, int pair)
{
    // The pair number sits in bits 28 to 30 and wraps at 8: pair 5 gives 0x50000000, and pair 9
    // gives the same word as pair 1.
    const uint32_t word = (uint32_t(pair) << 28) & 0x70000000u;
    FpgaRegister reg{map, word, 0xFFFFFFFFu};
    int rc = RegWrite(&reg);
    if (rc != 0)
        SITE_ERROR("Unable to Write Preamble Stats pair for 0x%x :: 0x%lx, 0x%lx.\\n", unsigned(map),
                   static_cast<unsigned long>(word), static_cast<unsigned long>(pair));
    return rc;
}

int cFpgaMisc::ReadPreambleStats(int map, uint32_t* out)
{
    uint32_t v = 0;
    int rc = ReadWord(map, &v);
    if (rc != 0)
        SITE_ERROR("Unable to read Preamble Stats for 0x%x.\\n", unsigned(map));
    if (out != nullptr)
        *out = v;
    return rc;
}

int cFpgaMisc::WriteAdcGainAdj(const int8_t* dB)
{
    // The gain is passed by pointer, so null is refused before it is dereferenced.
    if (dB == nullptr)
        return 1;
    FpgaRegister reg{2, FpgaGainFromDb(*dB), 0xFFFFFFFFu};
    int rc = RegWrite(&reg);
    if (rc != 0)
        SITE_ERROR("Unable to write GLBL_ADC_GAIN_ADJ Regs in FPGA %x .\\n", reg.value);
    return rc;
}

int cFpgaMisc::ReadGlblSrcStatus(int* out)
{
    uint32_t v = 0;
    int rc = ReadWord(11, &v);
    if (rc != 0)
        SITE_ERROR("Unable to read Glbl Src Status for 0x%x.\\n", 11u);
    if (out != nullptr)
        *out = int(v);
    return rc;
}
