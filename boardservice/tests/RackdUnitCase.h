#pragma once
// What Rackd has around it in the whole unit (tools/run-unit.sh), beside the
// fakes of cRackdBenchRun, for the benchmark to measure the unit's case:
//   - the programme on the simulated boards (unit-programme): every 100 ms
//     the meters' words and the loudness blocks, the first SDI input locked
//     to a 1080i25 picture, the Dolby detection in the music;
//   - the application server's state at start, as unit-appserver sends it:
//     the probe data on, a preset and the probe's input matrix, the volume,
//     and the loudness cluster and start of meter set 0;
//   - the unit's subscribers of Rackd's publishers: one process for each
//     program of the unit that reads Rackd (each a source of its own, as in
//     the unit), with that program's connections and the topics it takes
//     from Rackd (RackdUnitCase.cpp names where each comes from).
// Without them Rackd steps an unlocked input, no loudness and no preset, and
// sends each message to one observer: a wake-up cost half the unit's.

#include "harness/RackdPeers.h"
#include "harness/StateObserver.h"
#include "testsupport/Process.h"

#include <memory>
#include <string>
#include <vector>

class cRackdUnitCase
{
public:
    cRackdUnitCase() = default;
    ~cRackdUnitCase() { Stop(); }
    cRackdUnitCase(const cRackdUnitCase&) = delete;
    cRackdUnitCase& operator=(const cRackdUnitCase&) = delete;

    // Starts the subscribers (self: this program, which runs
    // RackdUnitSubscriberMain when given kSubscriberOption) and the
    // programme, and sends the application server's state until Rackd sends
    // the programme's loudness blocks to the observer. False with Error()
    // when a part could not be started or Rackd did not take it.
    bool Start(const std::string& self, harness::cRackdPeers& peers, harness::cStateObserver& observer);
    void Stop();
    const std::string& Error() const { return mError; }
    // Subscriber processes, and their connections to Rackd.
    size_t Processes() const;
    static size_t Connections();

    static constexpr const char* kSubscriberOption = "--unit-subscriber";

private:
    bool StartSubscribers(const std::string& self);
    bool SendApplicationState(harness::cRackdPeers& peers, harness::cStateObserver& observer);

    std::vector<std::unique_ptr<testsupport::cProcess>> mSubscribers;
    testsupport::cProcess mProgramme;
    std::string mError;
};

// The subscriber process of one program of the unit (`row`, its row of
// the table in decimal, as Start passes it): connects and subscribes as that
// program does, reads all it gets, until it is killed. 2 for a row the table
// lacks.
int RackdUnitSubscriberMain(const char* row);
