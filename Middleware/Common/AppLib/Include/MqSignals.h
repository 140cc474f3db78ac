#pragma once
// CZMQ installs its own SIGINT/SIGTERM handler the first time it is used;
// back-end programs keep it (it ends the reactor loop). Programs with their
// own event loop (Qt, GLib) call this first thing in main, before any Logger,
// heartbeat or socket is created, and install their own handler afterwards.
void MqDisableCzmqSignalHandler();
