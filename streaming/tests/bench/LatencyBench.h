#pragma once
// What both stream benchmarks share: the test bed with the stand-in server,
// the publisher's configuration for it and the latencies of the tone bursts
// that arrived.

#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/GstTestEnv.h"
#include "testbed/StreamBed.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace streamtest {

// The simulated capture starts a tone burst on every whole second of the
// monotonic clock.
constexpr int64_t kBurstPeriodUs = 1000000;
constexpr const char* kBenchToken = "s3cr3t";
constexpr const char* kBenchPath = "/WebRTCAppEE/websocket";

// Names the boards' interfaces, initialises GStreamer and starts the
// stand-in for kBenchToken and kBenchPath with its certificates in folder.
// Call before any thread starts. False with *error when it failed.
inline bool StartBenchBed(const std::string& folder, streampeer::cServerCertificates* certs,
                          streampeer::cMediaServerStandIn* server, std::string* error)
{
    NameInterfacesAsOnTheBoards();
    InitGstForTests();
    return StartStandIn(folder, kBenchToken, kBenchPath, certs, server, error);
}

// Writes the publisher's configuration file at path: customer 7, probe
// "U1", the stand-in on the main board's address at port with kBenchToken
// and kBenchPath, trusting caFile.
inline void WriteBenchConfig(const std::string& path, unsigned port, const std::string& caFile)
{
    std::ofstream(path) << R"({"CustomerDetails":{"CustomerID":7,"CreatedForProbeID":"U1"},)"
                        << R"("ZorvikStreams":{"Host":"169.254.2.2","Port":)" << port
                        << R"(,"WS_AudioStream_Endpoint":")" << kBenchPath << R"(","StreamToken":")" << kBenchToken
                        << R"(","Ca_File":")" << caFile << "\"}}";
}

// The latency in ms of each burst onset from onsets[from] on (arrival past
// the whole second it started on), sorted ascending.
inline std::vector<double> SortedBurstLatenciesMs(const std::vector<int64_t>& onsets, size_t from)
{
    std::vector<double> latencies;
    for (size_t i = from; i < onsets.size(); ++i)
        latencies.push_back(static_cast<double>(onsets[i] % kBurstPeriodUs) / 1000.0);
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

} // namespace streamtest
