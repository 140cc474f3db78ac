#pragma once
// What every long-running program of the unit does first in main, before
// any socket: the process-wide settings that bound what its peers can make
// it hold.
//
// Open descriptors: every connection a peer makes to a bound endpoint costs
// the program one. The platform starts programs with a low soft limit (1024
// is common) under a far higher hard one: raising the soft limit to the
// hard one gives the program all the platform allows, and the accept guard
// (MqAcceptGuard.h) keeps peers' connections below it, with a reserve for
// the program's own work (README.md, "What it does not do").
//
// Freed memory: glibc raises its mmap threshold to the size of each large
// block it frees (up to 32 MiB), after which blocks of that size come from
// the heap and stay with the process when freed. One large message would
// then keep its size of memory for good; a fixed threshold makes every
// block of kMqMmapThreshold or more go back to the system when freed.
//
// Freed memory at the top of a heap goes back to the system once more than
// the trim threshold of it is free, one call to the kernel each time. At
// glibc's 128 KiB that is one call per block for a thread that frees many
// from the top down: libzmq's I/O thread, freeing the 16 KiB blocks of an
// unfinished message that the memory ceiling dropped (MqHeapCeiling.h),
// made thousands, for seconds on a loaded machine, and every message of
// the program waited behind them, its heartbeats too. kMqTrimThreshold
// gives such memory back a mebibyte at a time; a heap keeps at most that
// much free at its top.

#include <cstddef>

// Blocks of this size or more are mapped on their own and unmapped on free.
constexpr size_t kMqMmapThreshold = 256 * 1024;
// Free memory at the top of a heap that goes back to the system at once.
constexpr size_t kMqTrimThreshold = 1024 * 1024;

struct MqProcessSettings
{
    long openFilesBefore = -1; // soft descriptor limit found (-1: unknown)
    long openFiles = -1;       // soft descriptor limit in force afterwards
    int firstRefused = -1;     // the first descriptor a peer's connection may not take (-1: none)
    bool mmapThresholdSet = false;
    bool trimThresholdSet = false;
};

// Raises the soft descriptor limit to the hard one, arms the accept guard
// for it, and fixes glibc's mmap and trim thresholds. Logs nothing (it runs before the logger); the result
// says what took. Safe to call more than once.
MqProcessSettings MqPrepareProcess();
