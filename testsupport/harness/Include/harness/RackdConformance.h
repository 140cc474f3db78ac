#pragma once
// What the main-board hardware manager (Rackd) publishes, socket by socket,
// written from the message descriptions: the states socket (local
// "hwmStatesPub.ipc" and TCP port 2000 of the board address, the same
// documents on both), the meter-data socket, the probe's meter data on TCP
// 169.254.2.2:2101, the probe's and the programme's raw loudness sockets.

#include "harness/StateObserver.h"

#include <memory>
#include <string>
#include <vector>

namespace harness {

// The states socket's documents ("HwmVolume", "HwmEncoderState_*", ...).
std::shared_ptr<const cConformanceTable> RackdStatesTable();
// "MeterData": peaks and averages (16 x int16 each), then four uint32.
std::shared_ptr<const cConformanceTable> RackdMeterDataTable();
// "ProbeMeterData-1": the same frames.
std::shared_ptr<const cConformanceTable> RackdProbeMeterDataTable();
// "LoudnessDspData": true peak (uint16) and power (uint64).
std::shared_ptr<const cConformanceTable> RackdProgrammeLoudnessTable();
// "IOMXLoudnessDspData_1": the same frames.
std::shared_ptr<const cConformanceTable> RackdProbeLoudnessTable();

// Every endpoint Rackd binds, with its table, for a board address.
std::vector<ObservedEndpoint> RackdEndpoints(const std::string& boardAddress);

// A states topic in the first probe's form ("IOMX<topic>_1"), or its
// republished form ("IOMX<topic>_Repub_1").
std::string RackdProbeTopic(const char* topic, bool republish);

// The endpoints of the states socket (local first, then TCP).
std::string RackdStatesIpc();
std::string RackdStatesTcp(const std::string& boardAddress);

} // namespace harness
