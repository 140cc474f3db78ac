/*
 * Turns a meter record into six little-endian frames, two arrays of levels and four 32-bit words,
 * and back. Decode compares every frame's size before it calls ReadLevels and ReadWord, which
 * check no length themselves.
 */
#include "MqMeterData.h"

#include "MqLittleEndian.h"

MqMeterData::MqMeterData(const Record& record)
{
    MqPutLeArray(mPeak, record.peak);
    MqPutLeArray(mAverage, record.average);
    MqPutLe(mWords[0], record.phase);
    MqPutLe(mWords[1], record.clockLock);
    MqPutLe(mWords[2], record.validSources);
    MqPutLe(mWords[3], record.presetCount);
    mFrames[0] = {mPeak, sizeof mPeak};
    mFrames[1] = {mAverage, sizeof mAverage};
    for (size_t i = 0; i < 4; ++i)
        mFrames[2 + i] = {mWords[i], kWordSize};
}

void MqMeterData::ReadLevels(const std::string& frame, int16_t (&levels)[kMeters])
{
    MqGetLeArray(frame.data(), levels);
}

uint32_t MqMeterData::ReadWord(const std::string& frame)
{
    return MqGetLe<uint32_t>(frame.data());
}

bool MqMeterData::HasFrames(const MqMessage& message, size_t last)
{
    // An expected size of 0 fails too, so a frame number without a size cannot pass by matching a
    // size of 0.
    for (size_t i = kPeak; i <= last; ++i)
        if (FrameSize(i) == 0 || message.FrameSize(i) != FrameSize(i))
            return false;
    return true;
}

bool MqMeterData::Decode(const std::vector<std::string>& frames, Record* out)
{
    // One string more than kFrames, because frames[0] is skipped; strings beyond that are ignored.
    if (frames.size() < kFrames + 1)
        return false;
    for (size_t i = 1; i <= kFrames; ++i)
        if (frames[i].size() != FrameSize(i))
            return false;
    ReadLevels(frames[kPeak], out->peak);
    ReadLevels(frames[kAverage], out->average);
    out->phase = ReadWord(frames[kPhase]);
    out->clockLock = ReadWord(frames[kClockLock]);
    out->validSources = ReadWord(frames[kValidSources]);
    out->presetCount = ReadWord(frames[kPresetCount]);
    return true;
}
