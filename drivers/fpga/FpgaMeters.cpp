/*
 * Levels pass through three stages. ReadPeakRms80 fills miPeak and miAverage in logic-meter order,
 * CopyMeters spreads them over the programs in display order, and GetMeterData repeats that copy
 * before it silences disabled slots and trims the pair mask. GetMeterData reads no hardware, so
 * ReadPeakRms80 has to run first for fresh levels. Until mbValid is set it answers with the silent
 * default record.
 */
#include "FpgaMeters.h"

#include "FpgaMatrix.h"

#include <algorithm>
#include <cmath>

Logger* cFpgaMeters::mpLogger = nullptr;
LogLevel_e cFpgaMeters::mLogLevel = MsgLevel_Warn;
FpgaMeterData_t cFpgaMeters::mDefault;

namespace {
constexpr int kMapIndex = 54;
constexpr int kMapPeak = 55;
constexpr int kMapAverage = 56;

void Silence(FpgaMeterData_t& r)
{
    std::fill(std::begin(r.average), std::end(r.average), cFpgaMeters::kNoSignal);
    std::fill(std::begin(r.peak), std::end(r.peak), cFpgaMeters::kNoSignal);
}
} // namespace

cFpgaMeters::cFpgaMeters() : mPrograms{}, miAverage{}, miPeak{}, muSlotEnabled{}
{
    mpLogger = Logger::GetInstance();
    Init();
    std::fill(std::begin(miAverage), std::end(miAverage), kNoSignal);
    std::fill(std::begin(miPeak), std::end(miPeak), kNoSignal);
    mDefault = FpgaMeterData_t{};
    Silence(mDefault);
}

void cFpgaMeters::Init()
{
    for (FpgaMeterData_t& r : mPrograms)
        Silence(r);
}

int16_t cFpgaMeters::LevelFromWord(uint32_t word)
{
    // Zero is raised to 1 so that the logarithm stays finite. Word 1 gives -9030, 16384 gives -602
    // and 65535 gives 602.
    const uint32_t v = std::max<uint32_t>(word & 0xFFFFu, 1u);
    const float dB = 20.0f * log10f(float(v) / 32767.0f);
    return int16_t(std::trunc(double(dB) * 100.0));
}

int cFpgaMeters::ReadPeakRms80()
{
    for (int i = 0; i < kMeters; ++i) {
        FpgaRegister index{kMapIndex, uint32_t(i), 0xFFFFFFFFu};
        // The index goes first, since it selects the meter that both following reads return.
        int rc = RegWrite(&index);
        FpgaRegister peak{kMapPeak, 0, 0xFFFFFFFFu};
        rc |= RegRead(&peak);
        FpgaRegister average{kMapAverage, 0, 0xFFFFFFFFu};
        rc |= RegRead(&average);
        miPeak[i] = LevelFromWord(peak.value);
        miAverage[i] = LevelFromWord(average.value);
        // Stopping here leaves the meters after i at the levels of an earlier pass.
        if (rc != 0)
            return rc;
    }
    return 0;
}

void cFpgaMeters::CopyMeters()
{
    for (int p = 0; p < kPrograms; ++p) {
        for (int s = 0; s < kSlots; ++s) {
            // Program 2, slot 3 looks up table entry 35. A low byte of 80 or more names no logic
            // meter, and the slot then keeps its present level.
            const int m = DispMtrs2FpgaMtrs()[p * kSlots + s] & 0xFF;
            if (m >= kMeters)
                continue;
            mPrograms[p].average[s] = miAverage[m];
            mPrograms[p].peak[s] = miPeak[m];
        }
    }
}

const FpgaMeterData_t& cFpgaMeters::GetMeterData(uint32_t phaseMask, uint32_t program, uint32_t presetCount)
{
    if (program >= uint32_t(kPrograms) || !mbValid) {
        // The default record is shared by all programs, so a returned reference shows the
        // presetCount of the latest such call.
        mDefault.presetCount = presetCount;
        return mDefault;
    }
    CopyMeters();
    FpgaMeterData_t& r = mPrograms[program];
    r.pairMask = phaseMask;
    r.one = 1;
    r.channelMask = 0;
    r.presetCount = presetCount;
    for (int i = 0; i < kSlots; ++i) {
        // Slots 2j and 2j+1 share pair bit j, so slots 6 and 7 use bit 3, which is handled at the
        // even slot.
        const bool even = (i % 2) == 0;
        if (muSlotEnabled[program][i] == 0) {
            r.average[i] = r.peak[i] = kNoSignal;
            if (even)
                r.pairMask &= ~(1u << (i / 2));
            continue;
        }
        r.channelMask |= 1u << i;
        // The pair's negative-phase warning needs programme on both channels:
        // their average levels (a quiet channel's transient peaks do not
        // count), as the meter message defines its pair bits.
        if (even && (r.average[i] < kPhaseFloor || r.average[i + 1] < kPhaseFloor))
            r.pairMask &= ~(1u << (i / 2));
    }
    return r;
}
