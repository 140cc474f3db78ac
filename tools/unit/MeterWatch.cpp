#include "MeterWatch.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kFrames = 7;
constexpr size_t kLevelBytes = 32;

uint32_t Word(const std::string& frame)
{
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;)
        v = v << 8 | uint8_t(frame[i]);
    return v;
}

void Levels(const std::string& frame, std::array<int16_t, 16>* out)
{
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = int16_t(uint16_t(uint8_t(frame[2 * i])) | uint16_t(uint8_t(frame[2 * i + 1])) << 8);
}

} // namespace

bool cMeterWatch::Decode(const std::vector<std::string>& frames, MeterRecord_t* out)
{
    if (frames.size() != kFrames || frames[1].size() != kLevelBytes || frames[2].size() != kLevelBytes)
        return false;
    for (size_t i = 3; i < kFrames; ++i)
        if (frames[i].size() != 4)
            return false;
    Levels(frames[1], &out->peak);
    Levels(frames[2], &out->average);
    out->clockLocked = Word(frames[4]);
    out->validSources = Word(frames[5]);
    return true;
}

void cMeterWatch::Add(const MeterRecord_t& record)
{
    ++muRecords;
    bool level = false;
    for (int16_t v : record.peak)
        level = level || v != kNoSignal;
    if (level) {
        ++muWithLevels;
        if (mbHavePrevious && (record.peak != mPrevious.peak || record.average != mPrevious.average))
            ++muChanges;
    }
    mPrevious = record;
    mbHavePrevious = true;
}

std::string cMeterWatch::Describe(const MeterRecord_t& record)
{
    std::string text = "peaks";
    char buf[16];
    for (size_t i = 0; i < 4; ++i) {
        if (record.peak[i] == kNoSignal)
            std::snprintf(buf, sizeof buf, "     --");
        else
            std::snprintf(buf, sizeof buf, " %6.1f", record.peak[i] / 100.0);
        text += buf;
    }
    std::snprintf(buf, sizeof buf, " ... dB");
    text += buf;
    text += record.clockLocked == 1 ? "  clock locked" : "  clock not locked";
    return text;
}
