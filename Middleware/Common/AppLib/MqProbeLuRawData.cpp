/*
 * Packs a record into three little-endian frames (peaks, powers, preset count) and reads one back.
 */
#include "MqProbeLuRawData.h"

#include "MqLittleEndian.h"

MqProbeLuRawData::MqProbeLuRawData(const Record& record)
{
    MqPutLeArray(mPeaks, record.peaks);
    MqPutLeArray(mPowers, record.powers);
    MqPutLe(mCount, record.presetCount);
    // The frames point into this object's own arrays, so they last only as long as it does.
    mFrames[0] = {mPeaks, sizeof mPeaks};
    mFrames[1] = {mPowers, sizeof mPowers};
    mFrames[2] = {mCount, sizeof mCount};
}

size_t MqProbeLuRawData::Read(const MqFrames& frames, Record* out)
{
    uint8_t peaks[kPeaksSize];
    uint8_t powers[kPowersSize];
    uint8_t count[kCountSize];
    if (!frames.Copy(kPeaks - 1, peaks, sizeof peaks))
        return kPeaks;
    if (!frames.Copy(kPowers - 1, powers, sizeof powers))
        return kPowers;
    if (!frames.Copy(kPresetCount - 1, count, sizeof count))
        return kPresetCount;
    // Reached only once all three frames were copied: a failed read leaves *out untouched.
    MqGetLeArray(peaks, out->peaks);
    MqGetLeArray(powers, out->powers);
    out->presetCount = MqGetLe<uint32_t>(count);
    return kRead;
}
