/*
 * Turns the logic's raw meter words into levels and assembles display records from them.
 * ReadLevels fills mPeak and mAve; GetMeterData then picks from these through the shared map, so
 * it shows the levels of the last ReadLevels and makes no register access itself. The map and the
 * signal flag live outside the singleton, so they can be set while no reader exists.
 */
#include "cardservice/FpgaMeters.h"

#include "cardservice/CreationError.h"

#include "Singleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cardd {

namespace {

constexpr int kMapEntries = 80;

void Blank(MeterData_s& r)
{
    // Zeroing alone would not do for the levels, since 0 is the level of a word of 32767.
    r = MeterData_s{};
    for (int i = 0; i < kDisplayMeters; ++i) {
        r.Peak[i] = kNoLevel;
        r.Ave[i] = kNoLevel;
    }
}

// What the meter, loudness and phase readers share, with the values the
// program starts with: no display meter mapped, no valid signal, the
// default record blank.
struct MeterShared_t {
    MeterShared_t()
    {
        std::fill(std::begin(map), std::end(map), -1);
        Blank(defaultRecord);
    }

    int32_t map[kMapEntries];
    bool signalValid = false;
    MeterData_s defaultRecord;
};

MeterShared_t& MeterShared() { return *cStaticState<MeterShared_t>::Get(); }

} // namespace

void cFpgaMeters::SetSignalValid(bool valid) { MeterShared().signalValid = valid; }
bool cFpgaMeters::IsSignalValid() { return MeterShared().signalValid; }

int32_t cFpgaMeters::MapEntry(int displayMeter)
{
    return displayMeter >= 0 && displayMeter < kMapEntries ? MeterShared().map[displayMeter] : -1;
}

cFpgaMeters* cFpgaMeters::GetInstance()
{
    return cSingleton<cFpgaMeters>::GetOrCreate([] { return new cFpgaMeters(); }, PrintCreationException);
}

cFpgaMeters* cFpgaMeters::Existing() { return cSingleton<cFpgaMeters>::Existing(); }
void cFpgaMeters::DeleteInstance() { cSingleton<cFpgaMeters>::Delete(); }

cFpgaMeters::cFpgaMeters() : cFpgaReg(cFpgaCore::kMeasurementBase)
{
    mpLogger = Logger::GetInstance();
    for (MeterData_s& r : mRecords)
        Blank(r);
    for (int k = 0; k < kLogicMeters; ++k) {
        mPeak[k] = kNoLevel;
        mAve[k] = kNoLevel;
    }
}

int16_t cFpgaMeters::LevelOf(uint16_t value)
{
    // Single precision throughout, as the meters were always scaled; the
    // product with 100 in double, then truncated toward zero.
    const float v = value == 0 ? 1.0f : static_cast<float>(value);
    const float db = 20.0f * std::log10(v / 32767.0f);
    // A value of 16384 is about -6.0203 dB and becomes -602; the largest, 65535, gives 602, so the
    // result fits 16 bits.
    return static_cast<int16_t>(static_cast<double>(db) * 100.0);
}

bool cFpgaMeters::ReadLevels()
{
    for (int k = 0; k < kLogicMeters; ++k) {
        uint32_t word = 0;
        if (!ReadEntry(kMeterEntries + static_cast<uint32_t>(k), word)) {
            SITE_DEBUG("Meter %d could not be read", k);
            return true;
        }
        // A word of 0x7FFF4000 gives a peak of 0 and an average of -602.
        mPeak[k] = LevelOf(static_cast<uint16_t>(word >> 16));
        mAve[k] = LevelOf(static_cast<uint16_t>(word & 0xFFFFu));
    }
    return false;
}

int cFpgaMeters::LogicMeterOf(int32_t entry)
{
    // The unmapped entry -1 becomes 255 here, which is beyond the meters and so gives -1 again. An
    // entry of 261 names meter 5.
    const int e = static_cast<int>(static_cast<uint32_t>(entry) & 0xFFu);
    return e < kLogicMeters ? e : -1;
}

// Returns a reference to storage this class reuses: the next call with the same index overwrites
// the record, so a caller that needs it longer must copy it.
const MeterData_s& cFpgaMeters::GetMeterData(uint32_t phaseMask, uint32_t index, uint32_t presetCount)
{
    MeterShared_t& shared = MeterShared();
    if (index >= kRecords)
        return shared.defaultRecord;
    // Without a valid signal the default record stands in with its blank levels, and
    // mRecords[index] is left untouched.
    if (!shared.signalValid) {
        shared.defaultRecord.PresetCount = presetCount;
        return shared.defaultRecord;
    }
    MeterData_s& r = mRecords[index];
    // Levels are filled in a pass of their own because the loop below looks ahead to meter i + 1
    // when it judges a pair.
    for (int i = 0; i < kDisplayMeters; ++i) {
        const int e = LogicMeterOf(shared.map[i]);
        r.Peak[i] = e >= 0 ? mPeak[e] : kNoLevel;
        r.Ave[i] = e >= 0 ? mAve[e] : kNoLevel;
    }
    r.PhaseIndicator = phaseMask;
    r.ClockSrcLockStatus = 1;
    r.MetersValidSrcBits = 0;
    r.PresetCount = presetCount;
    for (int i = 0; i < kDisplayMeters; ++i) {
        const bool even = i % 2 == 0;
        if (shared.map[i] == -1) {
            r.Peak[i] = kNoLevel;
            r.Ave[i] = kNoLevel;
            // Phase bit i / 2 belongs to the pair that starts at even meter i, so meters 6 and 7
            // share bit 3.
            if (even)
                r.PhaseIndicator &= ~(1u << (i / 2));
            continue;
        }
        r.MetersValidSrcBits |= 1u << i;
        // A pair's warning stands only while both meters carry programme.
        if (even && (r.Ave[i] < -5000 || r.Ave[i + 1] < -5000))
            r.PhaseIndicator &= ~(1u << (i / 2));
    }
    return r;
}

// Touches the records only. mPeak and mAve keep their values, so the next GetMeterData with a
// valid signal fills its record from them again.
void cFpgaMeters::ResetLevels()
{
    for (MeterData_s& r : mRecords) {
        for (int i = 0; i < kDisplayMeters; ++i) {
            r.Peak[i] = kNoLevel;
            r.Ave[i] = kNoLevel;
        }
    }
}

void cFpgaMeters::SetMeterMap(const int32_t* meters, int count)
{
    // Clearing first leaves the entries beyond the copied ones at -1. A null pointer or a count of
    // 0 or less therefore unmaps everything.
    ClearMeterMap();
    int32_t* map = MeterShared().map;
    const int n = count < kMapFromMessage ? count : kMapFromMessage;
    for (int i = 0; i < n && meters != nullptr; ++i)
        map[i] = meters[i];
}

void cFpgaMeters::ClearMeterMap()
{
    int32_t* map = MeterShared().map;
    std::fill(map, map + kMapEntries, -1);
}

} // namespace cardd

