#pragma once
// Watches a hardware manager's meter-data messages ("MeterData" of Rackd,
// "ProbeMeterData-1" of Cardd; their form is MqMeterData.h's). It keeps
// counts only, so it can run for days.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MeterRecord_t
{
    std::array<int16_t, 16> peak;
    std::array<int16_t, 16> average;
    uint32_t clockLocked;
    uint32_t validSources;
};

class cMeterWatch
{
public:
    // A record from a message's frames (the topic first); false when a frame
    // is missing or has the wrong size.
    [[nodiscard]] static bool Decode(const std::vector<std::string>& frames, MeterRecord_t* out);

    // Counts one record: whether any meter had a level, and whether the
    // levels differ from the previous record's.
    void Add(const MeterRecord_t& record);

    uint64_t Records() const { return muRecords; }
    uint64_t WithLevels() const { return muWithLevels; }
    uint64_t Changes() const { return muChanges; }
    // The levels moved: at least kMovingChanges records with levels differed
    // from the one before (a meter frozen at one level, or at no signal,
    // never does).
    bool Moving() const { return muChanges >= kMovingChanges; }
    static constexpr uint64_t kMovingChanges = 10;

    // One line: the first meters' peaks in dB, the lock word and the counts.
    static std::string Describe(const MeterRecord_t& record);

private:
    uint64_t muRecords = 0;
    uint64_t muWithLevels = 0;
    uint64_t muChanges = 0;
    bool mbHavePrevious = false;
    MeterRecord_t mPrevious{};
};
