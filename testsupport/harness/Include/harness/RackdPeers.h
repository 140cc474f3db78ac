#pragma once
// Everything the main-board hardware manager (Rackd) listens to, faked: the
// supervisor (heartbeat monitor: beats in, "HbSysStatusEvent" and
// "HbAppCmd" out), the application server (appServer.ipc and TCP 7000 of the
// main board), the GPI command handler (GPICmdHandlerPub.ipc), the front
// panel's meter publisher (FpMeterPub.ipc) and Dolby zoom publisher (TCP
// 127.0.0.1:6002), and the option card's hardware manager (TCP
// 169.254.2.3:2000). The fixed TCP endpoints need the network sandbox.
//
// Readiness without sleeping: WaitHeard publishes to every subscribed socket
// a topic that begins with one of the program's subscriptions but that no
// dispatcher row takes, until the log sink shows the program's "Topic <t>
// not handled" line for each: then every connection carries messages.

#include "harness/FakePeer.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"

#include <string>
#include <vector>

namespace harness {

class cRackdPeers
{
public:
    struct Options
    {
        bool optionCard = true; // bind the option card's TCP publisher
    };

    // Binds every fake; false with Error() naming the one that failed.
    bool Start(const Options& options);
    bool Start() { return Start(Options()); }
    const std::string& Error() const { return mError; }

    // Pings every subscribed socket (the option card's only when `optionCard`)
    // until the program says it did not handle each ping; false on time-out,
    // with Error() naming the silent ones.
    bool WaitHeard(const testsupport::cFakeLogSink& sink, testsupport::Millis timeout, bool optionCard = true);

    // The ping topic sent by each peer (for tests that count log lines).
    static std::vector<std::string> PingTopics();

    testsupport::cFakeHbMon supervisor;
    cFakePeer appServer{"application server"};
    cFakePeer gpiHandler{"GPI command handler"};
    cFakePeer frontPanel{"front panel (FpMeterPub)"};
    cFakePeer dolbyZoom{"front panel (Dolby zoom, TCP 6002)"};
    cFakePeer optionCard{"option card (TCP 2000)"};

private:
    std::string mError;
};

} // namespace harness
