/*
 * Drives a loudness program with a new raw block every 100 ms and watches its results to decide
 * when to send start commands. Start binds the endpoints and sets block 0, then Run alternates
 * between serving results until the next deadline and setting the next block. Derived classes
 * supply the endpoints, the block format and the commands through virtual methods.
 */
#include "BoardFeeder.h"

#include "LoudnessData.h"
#include "MqEndpoint.h"
#include "PowerScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::chrono::milliseconds kBlockPeriod(100);
constexpr std::chrono::seconds kResendEvery(2);
// Readings missing this long mean the program is not measuring (any more).
constexpr std::chrono::seconds kSilence(3);
constexpr double kFullScale = 32768.0;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

// Both names are kept as pointers, so they must outlive the feeder; the derived classes pass
// string literals.
cBoardFeeder::cBoardFeeder(const char* board, const char* program, double targetLufs, double phase)
    : mpBoard(board), mpProgram(program), mLevel(targetLufs, phase)
{
}

bool cBoardFeeder::Start()
{
    if (!BindPeers())
        return false;
    // Set before the publisher starts, so its first message already has a level.
    SetBlock(mLevel.Block(0));
    if (!mRaw.Start(RawName(), RawTopic(), kBlockPeriod)) {
        msError = "cannot bind " + MqIpcEndpoint(RawName().c_str());
        return false;
    }
    if (!mResults.Connect(ResultEndpoint())) {
        msError = "cannot connect " + ResultEndpoint();
        return false;
    }
    Say("sending \"" + RawTopic() + "\" on " + MqIpcEndpoint(RawName().c_str()) + " every 100 ms; reading " + mpProgram +
        "'s results on " + ResultEndpoint());
    return true;
}

int cBoardFeeder::Run(const volatile sig_atomic_t& stop)
{
    mStarted = Clock::now();
    Clock::time_point next = mStarted;
    for (uint64_t block = 1; !stop; ++block) {
        // Deadlines build on the start time, so a late block does not shift those after it.
        next += kBlockPeriod;
        Serve(next);
        SetBlock(mLevel.Block(block));
    }
    mRaw.Stop();
    Say("stopped after " + std::to_string(mRaw.Sent()) + " blocks");
    return 0;
}

void cBoardFeeder::Serve(Clock::time_point until)
{
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        // The cast drops fractions: with 0.4 ms left it gives 0, which is raised to 1 ms.
        auto record = mResults.Receive(std::max(wait, std::chrono::milliseconds(1)));
        if (record && record->Momentary() != kLuNoLoudness) {
            mbHadValid = true;
            mLastValid = Clock::now();
        }
        KeepMeasuring(Clock::now());
    }
}

void cBoardFeeder::KeepMeasuring(Clock::time_point now)
{
    // mbHadValid is needed because mLastValid has no meaningful time before the first reading.
    const bool measuring = mbHadValid && now - mLastValid < kSilence;
    if (measuring != mbMeasuring) {
        mbMeasuring = measuring;
        char text[96];
        // The second format uses only the name; printf-style functions ignore surplus arguments.
        std::snprintf(text, sizeof(text), measuring ? "%s measures (%.1f s after the feeder started)"
                                                    : "%s sends no readings for 3 s: starting it again",
                      mpProgram, Seconds(now - mStarted));
        Say(text);
    }
    // If the last valid reading came at 10 s, commands go out at about 13 s, then 15 s and 17 s,
    // until readings return.
    if (measuring || (mbStartSent && now - mLastStartSent < kResendEvery))
        return;
    SendStartCommands();
    mbStartSent = true;
    mLastStartSent = now;
}

void cBoardFeeder::Say(const std::string& line) const
{
    std::printf("feeder [%s]: %s\n", mpBoard, line.c_str());
    std::fflush(stdout);
}

uint32_t cBoardFeeder::PeakSample(double truePeak)
{
    // -20 dB gives 3276.8, rounded to 3277; 0 dB would give 32768 and is held at 32767, and very
    // low levels at 1.
    const double sample = std::round(kFullScale * std::pow(10.0, truePeak / 20.0));
    return static_cast<uint32_t>(std::clamp(sample, 1.0, kFullScale - 1.0));
}

uint64_t cBoardFeeder::BlockPower(double loudness, double scaleC)
{
    // Turns decibels back into power: a sum of 60 gives 1000000, and each further 10 multiplies it
    // by ten.
    return static_cast<uint64_t>(
        std::llround(std::pow(10.0, (loudness + scaleC + cPowerScale::kLoudnessOffset) / 10.0)));
}
