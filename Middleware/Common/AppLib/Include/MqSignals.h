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
// first thing too, until their Qt loop takes the signals over.
//
// The stop request is StopDeadline.h's: the platform's waits see it.
void MqDisableCzmqSignalHandler();

// CZMQ's handler off, ours on for SIGINT and SIGTERM.
void MqInstallStopSignals();
// True once SIGINT or SIGTERM arrived (or MqRequestStop was called).
bool MqStopRequested();
// The same request from code (tests, a program leaving its start-up).
void MqRequestStop();
// Forgets the request (tests).
void MqClearStopRequest();
