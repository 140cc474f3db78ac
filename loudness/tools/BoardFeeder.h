#pragma once
// Stands in, on one board, for what feeds that board's loudness program
// until the hardware manager exists: the manager's raw loudness publisher
// (one block every 100 ms with a programme-like level) and the commands that
// make the program measure (the application server's and the manager's).
//
// The feeder reads the program's own results: until valid readings arrive
// (the program starts later, or restarts) it sends the start commands again
// every two seconds; once the program measures it sends nothing more, since
// each start resets the measurement.
//
// Run() serves one thread until the stop flag is set (a signal handler sets it).

#include "ProgrammeLevel.h"
#include "ResultSubscriber.h"
#include "RawBlockSource.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

class cBoardFeeder
{
public:
    virtual ~cBoardFeeder() = default;
    cBoardFeeder(const cBoardFeeder&) = delete;
    cBoardFeeder& operator=(const cBoardFeeder&) = delete;

    // Binds the stand-in endpoints and starts the raw blocks; false, with
    // Error(), when an endpoint could not be bound.
    bool Start();
    const std::string& Error() const { return msError; }

    // 0 once the stop flag is set.
    int Run(const volatile sig_atomic_t& stop);

    // Peak sample of a true peak, full scale 32768 as the logic reports it
    // (1..32767).
    static uint32_t PeakSample(double truePeak);
    // Block power of a loudness on a board's power scale (constant C).
    static uint64_t BlockPower(double loudness, double scaleC);

protected:
    cBoardFeeder(const char* board, const char* program, double targetLufs, double phase);

    // The endpoints other than the raw publisher's; false with msError set.
    virtual bool BindPeers() = 0;
    // The local endpoint name of the raw publisher.
    virtual std::string RawName() const = 0;
    virtual std::string RawTopic() const = 0;
    virtual std::string ResultEndpoint() const = 0;
    virtual void SetBlock(const ProgrammeBlock_t& block) = 0;
    virtual void SendStartCommands() = 0;

    cRawBlockSource mRaw;
    std::string msError;

private:
    using Clock = std::chrono::steady_clock;

    void Serve(Clock::time_point until);
    void KeepMeasuring(Clock::time_point now);
    void Say(const std::string& line) const;

    const char* mpBoard;
    const char* mpProgram;
    cProgrammeLevel mLevel;
    cResultSubscriber mResults;
    Clock::time_point mStarted;
    Clock::time_point mLastValid;
    Clock::time_point mLastStartSent;
    bool mbHadValid = false;
    bool mbMeasuring = false;
    bool mbStartSent = false;
};
