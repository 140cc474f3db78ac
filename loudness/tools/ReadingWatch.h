#pragma once
// Prints one loudness program's readings once a second, the way the front
// panel's loudness page would show them: momentary, short-term, integrated
// (the user's window) and programme loudness, loudness range and true peak.
//
// Run() serves one thread until the stop flag is set; its result is 0 when
// valid readings were still arriving at the end (within the last 3 s),
// 1 otherwise, so a script can tell that the unit measured.

#include "ResultSubscriber.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

class cReadingWatch
{
public:
    // `label` names the board and program in each line ("[main] Loudd").
    cReadingWatch(std::string label, std::string endpoint);

    // False, with Error(), when the subscription could not be made.
    bool Start();
    const std::string& Error() const { return msError; }

    int Run(const volatile sig_atomic_t& stop);

    // "M -23.4  S -23.1 ..." for one record.
    static std::string Describe(const LoudnessMessage_t& record);
    // Tenths of a LU (-990: none) and hundredths of a dB (-9900: none) as
    // printed: "-23.4", or "--".
    static std::string Tenths(int16_t tenths);
    static std::string Hundredths(int16_t hundredths);

private:
    using Clock = std::chrono::steady_clock;

    void PrintSecond();
    int Summary(Clock::time_point now) const;

    std::string msLabel;
    std::string msEndpoint;
    std::string msError;
    cResultSubscriber mResults;
    LoudnessMessage_t mLast;
    uint64_t mReadings = 0;
    uint64_t mValid = 0;
    uint64_t mSinceLastLine = 0;
    Clock::time_point mLastValid;
};
