#pragma once
// Fakes of everything the real Cardd listens to, on the boards' fixed
// addresses (so inside the network sandbox): the log sink, the supervisor
// (TCP 10000/10001 of the main board), the main board's application server
// (TCP 7000), the card's own application server (TCP 7000 of the card) and
// the main-board hardware manager's states (TCP 2000 of the main board).

#include "harness/FakePeer.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"

#include <string>

struct cCarddPeers {
    testsupport::cFakeLogSink sink;
    testsupport::cFakeHbMon supervisor;
    harness::cFakePeer appServer{"main board's application server"};
    harness::cFakePeer cardApp{"card's application server"};
    harness::cFakePeer rackd{"main-board hardware manager"};

    // Starts them all; false with Error() naming the first that failed.
    bool Start()
    {
        using namespace mqnames;
        testsupport::cFakeHbMon::Options hb;
        hb.tcpAddress = kMainBoardAddress;
        if (!sink.Start())
            return Fail("log sink: " + sink.Error());
        if (!supervisor.Start(hb))
            return Fail("supervisor: " + supervisor.Error());
        return Started(appServer, MqTcpEndpoint(kMainBoardAddress, kAppServerPort)) &&
               Started(cardApp, MqTcpEndpoint(kOptionCardAddress, kAppServerPort)) &&
               Started(rackd, MqTcpEndpoint(kMainBoardAddress, kHwmStatesPort));
    }
    const std::string& Error() const { return msError; }

private:
    bool Started(harness::cFakePeer& peer, const std::string& endpoint)
    {
        return peer.Start({endpoint}) || Fail(peer.Name() + ": " + peer.Error());
    }
    bool Fail(const std::string& error)
    {
        msError = error;
        return false;
    }

    std::string msError;
};
