#pragma once
// What a process received over TCP, as the kernel counts it: a test's
// evidence that a program's subscription was served by a publisher whose
// messages it cannot see otherwise, or of how far a library reading a
// connection of the test's own process has got.

#include <sys/types.h>

namespace testsupport {

// The bytes the kernel received, all told, on the established TCP
// connections of process pid to a remote port; -1 when it has none.
long TcpBytesReceived(pid_t pid, unsigned remotePort);

// Of the established TCP connection over 127.0.0.1 from port `peerPort`
// to this host's `port`, at its end on `port`: the bytes its reader has
// taken from the kernel so far (what the kernel received on it less what
// still waits there), asked of the kernel's socket table, so that the
// reader's descriptor is not touched (ThreadSanitizer counts a look at a
// descriptor that another thread shuts down as a race). -1 once it is no
// longer established (cut or ended).
long TcpLoopbackBytesTaken(unsigned port, unsigned peerPort);

} // namespace testsupport
