#pragma once
// The set-up every streaming end-to-end run shares: the boards' interface
// names inside the veth sandbox, the stand-in media server with its
// certificates, and the card manager's meter message.

#include "PeriodicPublisher.h"

#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include <cstdint>
#include <string>

namespace streamtest {

// The sandbox's veth pair takes the boards' names: eth0 (169.254.2.2) and
// eth1 (169.254.2.3), on which the publishers wait for their address.
void NameInterfacesAsOnTheBoards();

// Makes the certificates in folder and starts the stand-in on the main
// board's address for stream token `token` and WebSocket path `path`.
// False with *error when either failed.
bool StartStandIn(const std::string& folder, const std::string& token, const std::string& path,
                  streampeer::cServerCertificates* certs, streampeer::cMediaServerStandIn* server,
                  std::string* error);

// The end-to-end runs' stream token and WebSocket path, and their TURN
// account, whose password would be a pipeline fragment if a publisher
// pasted it into a launch text.
constexpr const char* kBedToken = "s3cr3t";
constexpr const char* kBedPath = "/WebRTCAppEE/websocket";
constexpr const char* kBedTurnUser = "turn-user-7f3a";
constexpr const char* kBedTurnPassword = "p@ss word ! filesink location=x";

// NameInterfacesAsOnTheBoards, GStreamer's set-up for tests, then
// StartStandIn: what every end-to-end run inside the veth sandbox does
// first. Call before any thread starts.
bool StartBed(const std::string& folder, const std::string& token, const std::string& path,
              streampeer::cServerCertificates* certs, streampeer::cMediaServerStandIn* server, std::string* error);

// What a publisher's configuration file says of the stand-in (customer 7,
// probe "U1", the main board's address). The TURN members are written only
// with a turnServer, "Ca_File" only with a caFile.
struct BedConfig_t
{
    unsigned port = 0;
    std::string path;
    std::string token;
    std::string turnServer;
    std::string turnUser;
    std::string turnPassword;
    std::string caFile;
};
void WriteBedConfig(const std::string& file, const BedConfig_t& config);

// The process tests' configuration: kBedToken and kBedPath at port, a TURN
// server with the account above, trusting caFile (nothing when empty).
BedConfig_t ProcessTestConfig(unsigned port, const std::string& caFile);

// The process tests' bed: StartBed in `folder` with kBedToken and kBedPath,
// then ProcessTestConfig trusting the bed's CA written to *config
// (folder/Vardo.ExternalMqConf.json, where the publishers are told to read
// it).
bool StartProcessBed(const std::string& folder, streampeer::cServerCertificates* certs,
                     streampeer::cMediaServerStandIn* server, std::string* config, std::string* error);

// "ProbeMeterData-1" as the card's manager sends it: 16 peaks, 16
// averages, the phase mask, the clock lock word 1, the valid sources and a
// preset count.
FakeMessage CardMeterMessage(const int16_t* peaks, const int16_t* averages, uint32_t phase, uint32_t validSources);

} // namespace streamtest
