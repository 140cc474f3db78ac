#pragma once
// The hardware manager's reactor set-up: its objects in a fixed order, the
// publishers, the subscriptions and the periodic steps, and their teardown.
//
// Subscriptions (string socket): the application server (appServer.ipc and
// the probe's "AppProbeIOMatrixStream-1" and "AppProbeSetLuConf-1"), the
// front panel (FpMeterPub.ipc, and the Dolby zoom pair on TCP
// 127.0.0.1:6002), the option card's "MXOptSDIStatus" on TCP
// 169.254.2.3:2000 (not on the option card itself, slot 1) and the GPI
// command handler. The supervisor's topics come with the program skeleton.
//
// Steps (the heartbeat's one-second timer is the skeleton's; EverySecond
// runs in it): encoders and the SDI signal every 10 ms; meters, meter data,
// SFP writes, the player, the signal status, the audio clock, volume then
// balance, the sample reader, loudness and phase meters every 100 ms; all
// on one 10 ms timer, so the loop wakes once for all of them
// (PeriodicSteps.h). The
// steps and the clean-up only look up the objects the start-up order made
// (never make one, so none comes into being at exit); a step whose object
// does not exist does nothing; the SFP write step exists only
// with the SFP manager, the player's four only with the audio clock, the
// player and the dispatcher.
//
// Main thread only.

#include "MqReactor.h"

namespace rackd {

// Builds everything; false when the reactor could not be obtained (the loop
// is then skipped).
bool InitReactorLoop(int slot, const char* address);
// The publisher's sockets; the timers and the reactor's sockets are ended by
// the skeleton.
void CleanReactorLoop();
// The skeleton's one-second call after the heartbeat.
void EverySecond();
// The string reader: the dispatcher's result (-1 ends the loop).
int MqReader(const char* topic, const char* text);

} // namespace rackd
