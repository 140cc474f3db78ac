#pragma once
// What a process received over TCP, as the kernel counts it: a test's
// evidence that a program's subscription was served by a publisher whose
// messages it cannot see otherwise, or of how far a library reading a
// connection of the test's own process has got.

#include <netinet/in.h>
#include <sys/types.h>

namespace testsupport {

// The bytes the kernel received, all told, on the established TCP
// connections of process pid to a remote port; -1 when it has none.
long TcpBytesReceived(pid_t pid, unsigned remotePort);

// The two ends of a TCP connection over IPv4, this host's first.
struct TcpEnds
{
    sockaddr_in self;
    sockaddr_in peer;
};

// The ends of a connection this process's listener on `port` accepted (the
// one on the lowest descriptor when there are several); false when there is
// none.
bool TcpAccepted(unsigned port, TcpEnds* ends);

// Of the established TCP connection with these ends: the bytes its reader
// has taken from the kernel so far (what the kernel received on it less
// what still waits there), asked of the kernel's socket table, so that the
// reader's descriptor is not touched (ThreadSanitizer counts a look at a
// descriptor that another thread shuts down as a race). -1 once it is no
// longer established (cut or ended).
long TcpBytesTaken(const TcpEnds& ends);

} // namespace testsupport
