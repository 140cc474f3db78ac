#include "StreamBed.h"

#include "testsupport/Process.h"

namespace streamtest {

void NameInterfacesAsOnTheBoards()
{
    using testsupport::OutputOf;
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"unit0", "eth0"}, {"unit1", "eth1"}}) {
        if (OutputOf({"ip", "-o", "link", "show"}).find(std::string(" ") + from + "@") == std::string::npos)
            continue;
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

FakeMessage CardMeterMessage(const int16_t* peaks, const int16_t* averages, uint32_t phase, uint32_t validSources)
{
    std::string p, a;
    for (int i = 0; i < 16; ++i) {
        p += cPeriodicPublisher::Le16(peaks[i]);
        a += cPeriodicPublisher::Le16(averages[i]);
    }
    return {"ProbeMeterData-1",
            {p, a, cPeriodicPublisher::Le32(phase), cPeriodicPublisher::Le32(1), cPeriodicPublisher::Le32(validSources),
             cPeriodicPublisher::Le32(4)}};
}

} // namespace streamtest
