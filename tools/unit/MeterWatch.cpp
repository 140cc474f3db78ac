/*
 * Turns a message's frames into a plain record and tallies how many records had a level and how
 * many differed from the one before, keeping just the last record for that comparison.
 */
#include "MeterWatch.h"

#include "MqMeterData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

bool cMeterWatch::Decode(const std::vector<std::string>& frames, MeterRecord_t* out)
{
    MqMeterData::Record record;
    if (!MqMeterData::Decode(frames, &record))
        return false;
    std::copy(std::begin(record.peak), std::end(record.peak), out->peak.begin());
    std::copy(std::begin(record.average), std::end(record.average), out->average.begin());
    out->clockLocked = record.clockLock;
    out->validSources = record.validSources;
    return true;
}

void cMeterWatch::Add(const MeterRecord_t& record)
{
    ++muRecords;
    bool level = false;
    for (int16_t v : record.peak)
        level = level || v != MqMeterData::kNoSignal;
    if (level) {
        ++muWithLevels;
        // A record without any peak level is never a change itself, but it is still remembered
        // below, so the first level after silence counts as one.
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
        // Peaks are hundredths of a dB: -2000 prints as -20.0. Both forms fill seven columns, so
        // successive lines stay aligned.
        if (record.peak[i] == MqMeterData::kNoSignal)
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
