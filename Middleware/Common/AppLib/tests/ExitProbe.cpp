// A tiny program the tests start as a separate process: it leaves one of the
// library's objects open and exits, or reports the SIGINT disposition around
// MqDisableCzmqSignalHandler. Usage: ExitProbe <mode>.

#include "HeartBeater.h"
#include "Logger.h"
#include "MqPubHandler.h"
#include "MqReactor.h"
#include "MqSignals.h"
#include "Singleton.h"

#include <czmq.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The shape every program's publisher and reactor singletons have: the
// base constructor starts CZMQ before cSingleton registers the instance.
class ProbePublisher : public MqPubHandler
{
public:
    static ProbePublisher* GetInstance() { return cSingleton<ProbePublisher>::Get(); }
    MqSockPtr mpStates;

private:
    friend class cSingleton<ProbePublisher>;
    ProbePublisher() = default;
    ~ProbePublisher() override = default;
};

class ProbeReactor : public MqReactor
{
public:
    static ProbeReactor* GetInstance() { return cSingleton<ProbeReactor>::Get(); }

private:
    friend class cSingleton<ProbeReactor>;
    ProbeReactor() = default;
    ~ProbeReactor() override = default;
};

const char* SigintDisposition()
{
    struct sigaction sa;
    sigaction(SIGINT, nullptr, &sa);
    return sa.sa_handler == SIG_DFL ? "default" : "caught";
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "logger") == 0) {
        if (!Logger::GetInstance()->AttachMqOverIpc())
            return 2;
    } else if (strcmp(mode, "heartbeat") == 0) {
        if (!cHeartBeater::GetInstance()->ConnectMqOverIpc())
            return 2;
    } else if (strcmp(mode, "publisher") == 0) {
        ProbePublisher* pub = ProbePublisher::GetInstance();
        pub->mpStates.reset(MqPubHandler::BindMqOverIpc("probe.ipc", nullptr));
        if (pub->mpStates == nullptr)
            return 2;
    } else if (strcmp(mode, "reactor") == 0) {
        ProbeReactor::GetInstance();
    } else if (strcmp(mode, "disable-first") == 0) {
        MqDisableCzmqSignalHandler();
        zsock_t* sock = zsock_new(ZMQ_PUB);
        printf("after=%s\n", SigintDisposition());
        zsock_destroy(&sock);
    } else if (strcmp(mode, "disable-late") == 0) {
        zsock_t* sock = zsock_new(ZMQ_PUB);
        printf("before=%s\n", SigintDisposition());
        MqDisableCzmqSignalHandler();
        printf("after=%s\n", SigintDisposition());
        zsock_destroy(&sock);
        sock = zsock_new(ZMQ_SUB);
        printf("again=%s\n", SigintDisposition());
        zsock_destroy(&sock);
    } else {
        return 2;
    }
    printf("exiting\n");
    fflush(stdout);
    return 0;
}
