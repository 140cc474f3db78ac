/*
 * Packs a true peak and a power into two little-endian frames and reads them back.
 */
#include "MqLoudnessDspData.h"

#include "MqLittleEndian.h"

MqLoudnessDspData::MqLoudnessDspData(const Record& record)
{
    MqPutLe(mTruePeak, record.truePeak);
    MqPutLe(mPower, record.power);
    mFrames[0] = {mTruePeak, sizeof mTruePeak};
    mFrames[1] = {mPower, sizeof mPower};
}

bool MqLoudnessDspData::Read(const MqFrames& frames, Record* out)
{
    uint8_t truePeak[sizeof(uint16_t)];
    uint8_t power[sizeof(uint64_t)];
    // The constants are one higher than the index Copy takes; out is written only after both
    // copies succeed.
    if (!frames.Copy(kTruePeak - 1, truePeak, sizeof truePeak) || !frames.Copy(kPower - 1, power, sizeof power))
        return false;
    out->truePeak = MqGetLe<uint16_t>(truePeak);
    out->power = MqGetLe<uint64_t>(power);
    return true;
}
