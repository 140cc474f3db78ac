#pragma once
// Keeps the connections peers make to a program's bound endpoints from
// taking its last descriptors.
//
// libzmq accepts every connection a peer makes, whatever the program holds:
// the ledger (MqPeerLedger.h) refuses a crowd only after the accept, so each
// connection a crowd keeps trying holds a descriptor until it is cut. Out of
// descriptors, libzmq 4.3.4's IPC listener ends the program (an assertion on
// EMFILE after accept), its TCP listener finds the listening socket ready
// again at once and spins, and the program's own work (a socket made again,
// a file opened) fails.
//
// So the program's accepts go through this guard (it takes the place of
// the C library's accept and accept4 in the program: libzmq calls them
// through the dynamic linker, which finds the program's own first, and the
// guard calls the C library's). A connection accepted onto a descriptor
// numbered at or past the limit less kMqOwnDescriptors is closed at once
// and the accept reports EAGAIN, which both libzmq listeners take as "none
// waiting" without a word: the peer sees its connection end, as a refused
// one's does, and connects again later. The kernel gives the lowest free
// number, so that descriptor's number is at most the count in use: the
// program's connections stay below the limit less the reserve, which is
// left for its own work. Should the limit still be reached (the program's
// own work took the reserve), a spare descriptor kept for that is given up
// to accept the waiting connection and close it, so that the listener does
// not spin on it; the spare is then opened again.
//
// Armed by MqPrepareProcess (MqProcess.h), every long-running program's
// first step; until then, and in programs that do not call it (Bootprom,
// Regpoke, which bind nothing), accepts are the C library's own.

#include <cstdint>

// Descriptors kept for the program's own work above its connections: what
// a program opens at most beyond what it holds in running (a subscriber
// socket made again with its connections, the drop watch's readings of
// /proc, a log or settings file).
constexpr int kMqOwnDescriptors = 32;

// Arms the guard for a soft descriptor limit of `limit` (-1: none): from
// then on a connection accepted onto descriptor limit - kMqOwnDescriptors
// or higher is closed at once. The first descriptor refused (-1 when none
// is). Safe to call again (the latest limit holds).
int MqGuardAccepts(long limit);

// Connections the guard closed so far (tests, diagnostics).
uint64_t MqAcceptsRefused();
