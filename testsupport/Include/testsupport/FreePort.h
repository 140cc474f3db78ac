#pragma once
// TCP ports of tests: a free one chosen by the kernel, and the wait for a
// port a closed ZeroMQ socket still holds.

#include "testsupport/Wait.h"

#include <string>
#include <vector>

namespace testsupport {

// A port on `address` that was free a moment ago (the kernel's choice of an
// ephemeral port, so parallel tests rarely meet); 0 when none could be had.
// Bind it soon: nothing holds it for the caller.
unsigned FreeTcpPort(const std::string& address = "127.0.0.1");

// ZeroMQ closes a socket in its I/O thread after zmq_close has returned, so
// a fixed port bound by one test's fake may still be held when the next
// test binds it. A fake calls this after closing its socket: it waits until
// every "tcp://<address>:<port>" among the endpoints can be bound again (as
// ZeroMQ binds, with SO_REUSEADDR, so connections in TIME_WAIT do not
// count). Other endpoints are skipped. False when one stayed held.
bool WaitTcpReleased(const std::vector<std::string>& endpoints, Millis timeout = Millis(10000));

} // namespace testsupport
