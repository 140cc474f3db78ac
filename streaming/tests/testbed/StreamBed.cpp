/*
 * Builds the test bed in layers: StartStandIn makes the certificates and hands their paths to the
 * server, StartBed first prepares the interfaces and GStreamer, and StartProcessBed adds a
 * configuration file. A failed step ends the chain with false, and StartStandIn fills *error. The
 * address in the certificate and the one in the configuration are separate literals that have to
 * agree.
 */
#include "StreamBed.h"

#include "GstTestEnv.h"

#include "testsupport/Process.h"

#include <fstream>

namespace streamtest {

void NameInterfacesAsOnTheBoards()
{
    using testsupport::OutputOf;
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"unit0", "eth0"}, {"unit1", "eth1"}}) {
        // ip lists a veth link as "unit0@peer", hence the blank before and the @ after the name. A
        // link that is absent or already renamed is skipped, so a second call changes nothing.
        if (OutputOf({"ip", "-o", "link", "show"}).find(std::string(" ") + from + "@") == std::string::npos)
            continue;
        // Taken down first, since Linux may refuse to rename a link that is up.
        OutputOf({"ip", "link", "set", from, "down"});
        OutputOf({"ip", "link", "set", from, "name", to});
        OutputOf({"ip", "link", "set", to, "up"});
    }
}

bool StartStandIn(const std::string& folder, const std::string& token, const std::string& path,
                  streampeer::cServerCertificates* certs, streampeer::cMediaServerStandIn* server,
                  std::string* error)
{
    if (!certs->Make(folder, "169.254.2.2", "media.unit.test")) {
        *error = certs->Error();
        return false;
    }
    streampeer::cMediaServerStandIn::Options options;
    options.streamToken = token;
    options.certFile = certs->CertFile();
    options.keyFile = certs->KeyFile();
    options.webSocketPath = path;
    if (!server->Start(options)) {
        *error = server->Error();
        return false;
    }
    return true;
}

bool StartBed(const std::string& folder, const std::string& token, const std::string& path,
              streampeer::cServerCertificates* certs, streampeer::cMediaServerStandIn* server, std::string* error)
{
    // Runs before the server starts: InitGstForTests calls setenv, which must not run while other
    // threads read the environment.
    NameInterfacesAsOnTheBoards();
    InitGstForTests();
    return StartStandIn(folder, token, path, certs, server, error);
}

void WriteBedConfig(const std::string& file, const BedConfig_t& config)
{
    std::ofstream out(file);
    // Values are pasted in unescaped, so they must not contain a double quote or a backslash. Each
    // optional part below brings its own leading comma, which keeps the JSON valid with or without
    // it.
    out << R"({"CustomerDetails":{"CustomerID":7,"CreatedForProbeID":"U1"},)"
        << R"("ZorvikStreams":{"Host":"169.254.2.2","Port":)" << config.port << R"(,"WS_AudioStream_Endpoint":")"
        << config.path << R"(","StreamToken":")" << config.token << "\"";
    if (!config.turnServer.empty())
        out << R"(,"Stun_Server":"","Turn_Server":")" << config.turnServer << R"(","Username":")" << config.turnUser
            << R"(","Password":")" << config.turnPassword << "\"";
    if (!config.caFile.empty())
        out << R"(,"Ca_File":")" << config.caFile << "\"";
    out << "}}";
}

BedConfig_t ProcessTestConfig(unsigned port, const std::string& caFile)
{
    BedConfig_t config;
    config.port = port;
    config.path = kBedPath;
    config.token = kBedToken;
    config.turnServer = "turn.unit.test:3478";
    config.turnUser = kBedTurnUser;
    config.turnPassword = kBedTurnPassword;
    config.caFile = caFile;
    return config;
}

bool StartProcessBed(const std::string& folder, streampeer::cServerCertificates* certs,
                     streampeer::cMediaServerStandIn* server, std::string* config, std::string* error)
{
    if (!StartBed(folder, kBedToken, kBedPath, certs, server, error))
        return false;
    *config = folder + "/Vardo.ExternalMqConf.json";
    // The port is asked of the running server, as the options it was started with name none.
    WriteBedConfig(*config, ProcessTestConfig(server->Port(), certs->CaFile()));
    return true;
}

FakeMessage CardMeterMessage(const int16_t* peaks, const int16_t* averages, uint32_t phase, uint32_t validSources)
{
    std::string p, a;
    // 16 values of 2 bytes make each of the two level frames 32 bytes long; the four words after
    // them take 4 bytes each.
    for (int i = 0; i < 16; ++i) {
        p += cPeriodicPublisher::Le16(peaks[i]);
        a += cPeriodicPublisher::Le16(averages[i]);
    }
    return {"ProbeMeterData-1",
            {p, a, cPeriodicPublisher::Le32(phase), cPeriodicPublisher::Le32(1), cPeriodicPublisher::Le32(validSources),
             cPeriodicPublisher::Le32(4)}};
}

} // namespace streamtest
