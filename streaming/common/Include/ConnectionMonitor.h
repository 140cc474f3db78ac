#pragma once
// The connection watch of one stream, as a pure state machine: the caller
// runs Tick at its period (5 s per stream on the option card, 3 s on the
// main board) with what it sees, and acts on the result (send the ping, send
// the connection status, end the stream).
//
// Thresholds: the data channel must open within 21 ticks and a non-open
// WebSocket is tolerated for 41 ticks, both counted over all streams'
// monitors together (MonitorShared); a stream ends at the fifth ping after
// the last pong.

struct MonitorShared
{
    int dataChannelWaits = 0; // ticks that found the data channel not open
    int webSocketWaits = 0;   // ticks that found an open data channel but no open WebSocket
};

class cConnectionMonitor
{
public:
    static constexpr int kMaxDataChannelWaits = 20;
    static constexpr int kMaxWebSocketWaits = 40;
    static constexpr int kMaxMissedPongs = 3;

    enum class Verdict {
        Continue,
        Interrupted,            // the program is ending
        DataChannelNeverOpened, // more than kMaxDataChannelWaits
        NoConnection,           // the stream has no WebSocket at all
        WebSocketNotOpen,       // more than kMaxWebSocketWaits
        PongTimeout,            // more than kMaxMissedPongs pings unanswered
    };

    struct Inputs
    {
        bool interrupted = false;
        bool dataChannelOpen = false;
        bool hasConnection = false;
        bool webSocketOpen = false;
    };

    struct Result
    {
        Verdict verdict = Verdict::Continue;
        bool sendPing = false;   // before anything else
        bool sendStatus = false; // the connection status, after the ping
        int count = 0;           // the counter that decided an end
    };

    Result Tick(const Inputs& in, MonitorShared& shared);
    // The server answered a ping.
    void PongSeen() { miPingState |= kPongSeen; }

    int PingState() const { return miPingState; }
    int MissedPongs() const { return miMissedPongs; }

private:
    static constexpr int kPingSent = 1;
    static constexpr int kPongSeen = 2;

    int miPingState = 0;
    int miMissedPongs = 0;
};
