#pragma once
// What a process received over TCP, as the kernel counts it: a test's
// evidence that a program's subscription was served by a publisher whose
// messages it cannot see otherwise.

#include <sys/types.h>

namespace testsupport {

// The bytes the kernel received, all told, on the established TCP
// connections of process pid to a remote port; -1 when it has none.
long TcpBytesReceived(pid_t pid, unsigned remotePort);

} // namespace testsupport
