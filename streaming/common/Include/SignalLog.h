#pragma once
// The publishers' signal log: one line per fatal signal, kept across runs in
// a small file ("[SIGNAL <n> (<name>)] <text>"), also written to standard
// error. Everything here is async-signal-safe (write, open, lseek,
// ftruncate, close; no allocation, no stdio), for use inside a handler.

#include <cstddef>

// The Linux name of signal n ("SIGSEGV"), "UNKNOWN" for 16 and above 20.
const char* SignalName(int n);

// Writes value as signed decimal text (at most 31 characters).
void WriteDecimal(int fd, long value);

// Appends the line to the file at path (created 0644, never through a link);
// a file of kSignalLogLimit bytes or more is emptied first.
constexpr long kSignalLogLimit = 102400;
void WriteSignalLog(const char* path, int n, const char* text);
