// unit-mediaserver: stands in for the WebRTC media server the streaming
// programs publish to. It makes a CA and a server certificate for
// 169.254.2.2, serves the publishers' TLS WebSocket and REST requests there
// (streaming/peer's stand-in: a real webrtcbin answers each stream,
// decodes its audio and video and keeps its data records), and writes the
// publishers' configuration file for this server with a stream token made
// for the run.
//
//   unit-mediaserver --folder DIR [--port N]
//
// DIR receives ca.pem, server.pem, server.key, Vardo.ExternalMqConf.json
// (mode 0600) and, every 5 s and at the end, streams.txt: per stream what
// arrived (audio level of each channel, video frames, data records and the
// last one), and a "COLLISION:" line for each stream identifier that two
// publishers used at once at any check so far (one a second). SIGINT or
// SIGTERM ends it (status 0).

#include "JsonMembers.h"
#include "StreamReport.h"

#include "MediaServerStandIn.h"
#include "MqNames.h"
#include "MqPublisherConfig.h"
#include "ReplaceFile.h"
#include "ServerCertificates.h"

#include <gst/gst.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

volatile sig_atomic_t gStop = 0;

void OnSignal(int)
{
    gStop = 1;
}

constexpr const char* kAddress = "169.254.2.2";
constexpr const char* kPath = "/WebRTCAppEE/websocket";
constexpr unsigned kReportSeconds = 5;

// 32 hexadecimal digits from the system's random source.
std::string MakeToken()
{
    unsigned char bytes[16] = {};
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && read(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
    if (fd >= 0)
        close(fd);
    if (!ok)
        return std::string();
    std::string token;
    for (unsigned char b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    return token;
}

// Customer 7, unit "U1"; no relays.
std::string Configuration(unsigned port, const std::string& token, const std::string& caFile)
{
    using namespace mqpublisherconfig;
    using unitjson::Text;
    rapidjson::StringBuffer out;
    unitjson::Writer w(out);
    w.StartObject();
    w.Key(kCustomerDetails);
    w.StartObject();
    unitjson::Int(w, kCustomerId, 7);
    Text(w, kCreatedForProbeId, "U1");
    w.EndObject();
    w.Key(kZorvikStreams);
    w.StartObject();
    Text(w, kHost, kAddress);
    unitjson::Int(w, kPort, static_cast<int>(port));
    Text(w, kWsAudioStreamEndpoint, kPath);
    Text(w, kStreamToken, token);
    for (const char* relay : {kStunServer, kTurnServer, kUsername, kPassword})
        Text(w, relay, "");
    Text(w, kCaFile, caFile);
    w.EndObject();
    w.EndObject();
    return std::string(out.GetString()) + "\n";
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    unsigned port = mqnames::kMediaServerPort;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--folder") == 0)
            folder = argv[i + 1];
        else if (std::strcmp(argv[i], "--port") == 0)
            port = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else
            folder.clear();
    }
    if (folder.empty() || argc % 2 == 0 || port == 0 || port > 65535) {
        std::fprintf(stderr, "usage: %s --folder DIR [--port N]\n", argv[0]);
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // GStreamer's plugin path and registry come from the environment
    // (tools/run-unit.sh sets them for the run).
    gst_init(nullptr, nullptr);
    streampeer::cServerCertificates certs;
    if (!certs.Make(folder, kAddress, "media.unit.test")) {
        std::fprintf(stderr, "unit-mediaserver: certificates: %s\n", certs.Error().c_str());
        return 1;
    }
    const std::string token = MakeToken();
    streampeer::cMediaServerStandIn server;
    streampeer::cMediaServerStandIn::Options options;
    options.address = kAddress;
    options.port = port;
    options.webSocketPath = kPath;
    options.streamToken = token;
    options.certFile = certs.CertFile();
    options.keyFile = certs.KeyFile();
    if (token.empty() || !server.Start(options)) {
        std::fprintf(stderr, "unit-mediaserver: cannot start: %s\n", token.empty() ? "no random token" : server.Error().c_str());
        return 1;
    }
    const std::string config = folder + "/Vardo.ExternalMqConf.json";
    if (!streampeer::ReplaceFile(config, Configuration(server.Port(), token, certs.CaFile()), 0600)) {
        std::fprintf(stderr, "unit-mediaserver: cannot write %s\n", config.c_str());
        return 1;
    }
    std::printf("unit-mediaserver: listening on wss://%s:%u%s; configuration %s\n", kAddress, server.Port(), kPath,
                config.c_str());
    std::fflush(stdout);
    const std::string report = folder + "/streams.txt";
    // A collision seen once stays in every later report.
    std::map<std::string, size_t> collisions;
    for (unsigned tick = 0; gStop == 0; ++tick) {
        sleep(1);
        for (const auto& [id, connections] : OpenCollisions(server.Streams()))
            collisions[id] = std::max(collisions[id], connections);
        if (tick % kReportSeconds == kReportSeconds - 1)
            (void)streampeer::ReplaceFile(report, StreamReport(server, true) + CollisionLines(collisions), 0644);
    }
    const std::string last = StreamReport(server, false) + CollisionLines(collisions);
    (void)streampeer::ReplaceFile(report, last, 0644);
    std::printf("%s", last.c_str());
    server.Stop();
    return 0;
}
