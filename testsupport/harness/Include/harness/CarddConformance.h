#pragma once
// What the option card's hardware manager (Cardd) publishes, socket by
// socket, written from the message descriptions: its states socket (TCP
// port 2000 of the card's address: "MXOptSDIStatus"), the probe's meter
// data and raw loudness sockets (local, named with 1 whatever the probe).

#include "harness/StateObserver.h"

#include <memory>
#include <string>
#include <vector>

namespace harness {

// "MXOptSDIStatus" {Status, Slot, Cage, Index, ConnType, StatusStr}.
std::shared_ptr<const cConformanceTable> CarddStatesTable();
// "ProbeMeterData-<probe>": Peak and Ave (16 x int16 each), then four uint32.
std::shared_ptr<const cConformanceTable> CarddProbeMeterDataTable(int probe);
// "ProbeLuRawData-<probe>": 16 peak words (uint32), 16 power sums (uint64),
// the preset count (uint32).
std::shared_ptr<const cConformanceTable> CarddRawLoudnessTable(int probe);

// Every endpoint Cardd binds, with its table, for the card's address.
std::vector<ObservedEndpoint> CarddEndpoints(const std::string& cardAddress, int probe);

} // namespace harness
