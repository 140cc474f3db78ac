#pragma once
// What the test tool peer-crowd reports (testsupport/tools/PeerCrowdMain.cpp)
// every second and at its end, one line of its processes' sums:
// "peer-crowd: made N, ended E, refused R, held H, handshake mean M ms,
// longest L ms".

#include <optional>
#include <string>

namespace testsupport {

struct PeerCrowdFigures
{
    long made = 0;    // connections through their handshake
    long ended = 0;   // of those, ended by the program later
    long refused = 0; // ended in their handshake, or never answered
    long held = 0;    // held at the time of the line
    double meanMs = 0; // the handshakes of those made
    double longestMs = 0;
};

// The last whole line in `out`, without its "peer-crowd: "; empty without one.
std::string LastPeerCrowdLine(const std::string& out);
// Its figures; none without a whole line.
std::optional<PeerCrowdFigures> LastPeerCrowdFigures(const std::string& out);

} // namespace testsupport
