#pragma once
// A TCP port a test can bind, chosen by the kernel.

#include <string>

namespace testsupport {

// A port on `address` that was free a moment ago (the kernel's choice of an
// ephemeral port, so parallel tests rarely meet); 0 when none could be had.
// Bind it soon: nothing holds it for the caller.
unsigned FreeTcpPort(const std::string& address = "127.0.0.1");

} // namespace testsupport
