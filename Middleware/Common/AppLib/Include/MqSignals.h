#pragma once
// Signal handling of the unit's programs.
//
// CZMQ installs its own SIGINT/SIGTERM handler the first time it is used.
// Programs with their own event loop (Qt, GLib) call
// MqDisableCzmqSignalHandler first thing in main, before any Logger,
// heartbeat or socket is created, and install their own handler afterwards.
//
// Back-end programs call MqInstallStopSignals instead, as early: SIGINT and
// SIGTERM then set the stop request, which ends a running reactor loop (the
// loop and the readers check it) and which long waits before the loop check
// with MqStopRequested. The handler only stores flags and arms the stop's
// deadline (StopDeadline.h; async-signal-safe). The front panels take it
// first thing too, until their Qt loop takes the signals over. Both have
// taken the signals before their libraries started (MqTakeStopSignalsFirst).
//
// The stop request is StopDeadline.h's: the platform's waits see it.
void MqDisableCzmqSignalHandler();

// CZMQ's handler off, ours on for SIGINT and SIGTERM.
void MqInstallStopSignals();
// Ours on for SIGINT and SIGTERM, nothing else: no environment, no CZMQ.
void MqTakeStopSignals();
// A program's first code, an entry of its .preinit_array (the skeletons of
// the back ends and of the front panels put it there): the stop's deadline
// under the base name of argv[0] (InstallStopDeadline) and
// MqTakeStopSignals. It runs before every library's initialisers, which
// take a tenth of a second and more in a sanitizer build (a program's own
// constructors run after them, just before main), so that only the
// runtime's own start (the loader, a sanitizer's set-up) comes before the
// signals are taken. The program takes them again in main, under its own
// name and with CZMQ's handler off (MqInstallStopSignals).
void MqTakeStopSignalsFirst(int argc, char** argv, char** env);
// True once SIGINT or SIGTERM arrived (or MqRequestStop was called).
bool MqStopRequested();
// The same request from code (tests, a program leaving its start-up).
void MqRequestStop();
// Forgets the request, and ends the stop's deadline it armed (tests).
void MqClearStopRequest();
