#pragma once
// What both stream benchmarks share: the test bed with the stand-in server,
// the publisher's configuration for it and the latencies of the tone bursts
// that arrived.

#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/StreamBed.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace streamtest {

// The simulated capture starts a tone burst on every whole second of the
// monotonic clock.
constexpr int64_t kBurstPeriodUs = 1000000;

// Names the boards' interfaces, initialises GStreamer and starts the
// stand-in for kBedToken and kBedPath with its certificates in folder.
// Call before any thread starts. False with *error when it failed.
inline bool StartBenchBed(const std::string& folder, streampeer::cServerCertificates* certs,
                          streampeer::cMediaServerStandIn* server, std::string* error)
{
    return StartBed(folder, kBedToken, kBedPath, certs, server, error);
}

// Writes the publisher's configuration file at path: the stand-in at port
// with kBedToken and kBedPath, trusting caFile, no TURN server.
inline void WriteBenchConfig(const std::string& path, unsigned port, const std::string& caFile)
{
    BedConfig_t config;
    config.port = port;
    config.path = kBedPath;
    config.token = kBedToken;
    config.caFile = caFile;
    WriteBedConfig(path, config);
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
