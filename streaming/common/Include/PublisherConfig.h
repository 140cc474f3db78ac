#pragma once
// The external streaming configuration both publishers read (written by a
// provisioning service; never by the publishers): customer and unit, the
// media server's host, port and WebSocket path, the stream token, the
// optional STUN and TURN relays, and an optional CA file for a media server
// whose certificate a private CA signs.
//
// A file is taken whole or not at all: every required key must be present
// and valid, and every text must be safe where it goes (the unit text in the
// stream identifier, the host and path in URLs, everything in JSON
// messages). A refused file leaves every value at its reset state (port 443,
// texts empty).
//
// Not thread-safe: load it before the stream threads start, then read it.

#include "LineSink.h"
#include "Secret.h"

#include <string>

// Stream numbers of the option-card publisher: 0 video, 1..4 audio, 5 data.
constexpr int kVideoStream = 0;
constexpr int kDataStream = 5;

// "C<customer>_<unit>_<n>_vstream" for stream 0, "..._dstream" for stream 5,
// "..._astream" for any other. Empty when the customer is 0 or the unit
// text is empty.
std::string GenerateStreamId(int customerId, const std::string& unit, int streamNumber);
// The audio form whatever the number (the main-board publisher).
std::string GenerateAudioStreamId(int customerId, const std::string& unit, int streamNumber);

class cPublisherConfig
{
public:
    static constexpr int kDefaultPort = 443;
    static constexpr int kMaxUnitText = 127;

    // Reads the file at path (a regular file of at most 64 KiB: a FIFO, a
    // device or a link there is refused unread, SettingFile.h); the console
    // lines (one per value read, never a secret) go to lines. True when it
    // was read and every required key is valid; false (values reset)
    // otherwise. Every failed rule is found in one pass.
    [[nodiscard]] bool Load(const char* path, const LineSink& lines = LineSink());
    void Reset();

    bool Loaded() const { return mbLoaded; }
    int CustomerId() const { return miCustomerId; }
    const std::string& Unit() const { return msUnit; }
    const std::string& Host() const { return msHost; }
    int Port() const { return miPort; }
    const std::string& Endpoint() const { return msEndpoint; }
    const cSecret& StreamToken() const { return mStreamToken; }
    const std::string& StunServer() const { return msStun; }
    const std::string& TurnServer() const { return msTurn; }
    const cSecret& TurnUser() const { return mTurnUser; }
    const cSecret& TurnPassword() const { return mTurnPassword; }
    // Empty: the system's CA file alone verifies the media server.
    const std::string& CaFile() const { return msCaFile; }
    // The host is a dotted IPv4 address (not a name to resolve).
    bool HostIsAddress() const { return mbHostIsAddress; }

private:
    bool mbLoaded = false;
    int miCustomerId = 0;
    std::string msUnit;
    std::string msHost;
    int miPort = kDefaultPort;
    std::string msEndpoint;
    cSecret mStreamToken;
    std::string msStun;
    std::string msTurn;
    cSecret mTurnUser;
    cSecret mTurnPassword;
    std::string msCaFile;
    bool mbHostIsAddress = false;
};
