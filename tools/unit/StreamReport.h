#pragma once
// What the media-server stand-in received, as text: one block per stream
// with its identifier, whether its publish token was valid, its audio level
// per channel (dBFS, median over the decoded buffers), its video frames and
// size, the number of data records and the last one.

#include <string>

namespace streamtest {
class cMediaServerStandIn;
}

std::string StreamReport(const streamtest::cMediaServerStandIn& server, bool resetLevels);
