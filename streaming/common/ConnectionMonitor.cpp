/*
 * Settles one stream's tick by testing interruption, data channel, connection and WebSocket in
 * that order; only a tick that passes them all reaches the ping count.
 */
#include "ConnectionMonitor.h"

cConnectionMonitor::Result cConnectionMonitor::Tick(const Inputs& in, MonitorShared& shared)
{
    Result r;
    if (in.interrupted) {
        r.verdict = Verdict::Interrupted;
        return r;
    }
    if (!in.dataChannelOpen) {
        if (++shared.dataChannelWaits > kMaxDataChannelWaits) {
            r.verdict = Verdict::DataChannelNeverOpened;
            r.count = shared.dataChannelWaits;
        } else {
            r.sendStatus = true;
        }
        return r;
    }
    shared.dataChannelWaits = 0;
    if (!in.hasConnection) {
        r.verdict = Verdict::NoConnection;
        return r;
    }
    if (!in.webSocketOpen) {
        if (++shared.webSocketWaits > kMaxWebSocketWaits) {
            r.verdict = Verdict::WebSocketNotOpen;
            r.count = shared.webSocketWaits;
        } else {
            r.sendStatus = true;
        }
        return r;
    }
    r.sendPing = true;
    // State 0 (no ping yet) and 3 (ping sent, pong seen) both differ from 1, so either starts the
    // count afresh. Without a pong the next ticks count 1, 2, 3, and 4 ends the stream.
    if (miPingState != kPingSent) {
        miPingState = kPingSent;
        miMissedPongs = 0;
        r.sendStatus = true;
        return r;
    }
    if (++miMissedPongs > kMaxMissedPongs) {
        r.verdict = Verdict::PongTimeout;
        r.count = miMissedPongs;
        return r;
    }
    r.sendStatus = true;
    return r;
}
