#pragma once
// The start-up both loudness programs share on the back-end program
// skeleton (BackendProgram.h):
//   - the -m meter set (decimal);
//   - the heartbeat key: the program's name for meter set 0, the name
//     followed by the meter set otherwise ("Loudd2", "Cardloud1");
//   - the loudness reactor (LcReactor.h) and the readers that hand every
//     text and binary message to the program's dispatcher;
//   - the set-up, in this order: the meter set into the reactor, the
//     program's own statics (prepare), the dispatcher, the calculation's
//     memory, the publisher (its sockets bound, the board slot, log level
//     Info; Critical "Failed to initialize HWM Pubs." when a socket could
//     not be bound), the program's subscriptions and the 100 ms publication
//     step. The publisher and the subscriptions are both tried, so every
//     fault is logged; the set-up fails when any step failed, and the
//     program never runs looking healthy without its sockets;
//   - the clean-up: the publisher's sockets and the calculation's memory.
// What differs between the two programs is in LoudnessProgramSettings.
//
// Process-wide (cSingleton); main thread, the readers and the step on the
// reactor's.

#include "BackendProgram.h"
#include "LogSite.h"
#include "Singleton.h"

#include <cstdint>
#include <functional>

class cLoudnessCalc;
class cLoudnessParser;
class cLoudnessPublisher;

struct LoudnessProgramSettings
{
    // The program's part of the skeleton's settings: name, usage, default
    // slot, address retry, heartbeat link, afterOptions, beatAllowed,
    // everySecond, exitLine. The reactor, readers, set-up, clean-up and
    // heartbeat key are this start-up's.
    BackendSettings backend;
    uint32_t defaultMeterSet = 0;

    // The program's singletons; null when one could not be made.
    cLoudnessParser* (*parser)() = nullptr;
    cLoudnessCalc* (*calc)() = nullptr;
    cLoudnessPublisher* (*publisher)() = nullptr;
    // The three from the program's classes, each with its GetInstance.
    template <class Parser, class Calc, class Publisher>
    void UseParts()
    {
        parser = []() -> cLoudnessParser* { return Parser::GetInstance(); };
        calc = []() -> cLoudnessCalc* { return Calc::GetInstance(); };
        publisher = []() -> cLoudnessPublisher* { return Publisher::GetInstance(); };
    }

    // Before the dispatcher is made: the meter set (and the program's other
    // numbers) into the program's statics.
    std::function<void(uint32_t meterSet)> prepare;
    // The program's subscriptions; false when one it needs failed.
    std::function<bool(MqReactor* reactor, uint32_t meterSet)> subscribe;
};

class cLoudnessProgram : public cLogSite<cLoudnessProgram>
{
public:
    static constexpr uint32_t kStepMs = 100;

    static cLoudnessProgram* GetInstance();
    static void DeleteInstance();

    // Adds -m to the options and runs the skeleton; the exit status.
    [[nodiscard]] int Run(const LoudnessProgramSettings& settings, cBackendOptions& options, int argc, char** argv);

    uint32_t MeterSet() const { return mlMeterSet; }

private:
    friend class cSingleton<cLoudnessProgram>;
    cLoudnessProgram() = default;
    ~cLoudnessProgram() = default;
    cLoudnessProgram(const cLoudnessProgram&) = delete;
    cLoudnessProgram& operator=(const cLoudnessProgram&) = delete;

    bool SetUp();
    bool SetUpPublisher(int slot, const char* address);
    void CleanUp();

    static int OnText(const char* topic, const char* data);
    static int OnBinary(const char* topic, const MqFrames& frames);
    static int OnStep(zloop_t* loop, int timerId, void* arg);

    LoudnessProgramSettings mSettings;
    uint32_t mlMeterSet = 0;
};
