#pragma once
// What the media-server stand-in received, as text: one block per stream
// with its identifier, whether its publish token was valid, its audio level
// per channel (dBFS, median over the decoded buffers), its video frames and
// size, the number of data records and the last one.

#include "MediaServerStandIn.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

std::string StreamReport(const streampeer::cMediaServerStandIn& server, bool resetLevels);

// Stream identifiers that two or more open connections publish at once (two
// publishers sharing an identifier), each with the number of connections.
std::map<std::string, size_t> OpenCollisions(const std::vector<streampeer::cMediaServerStandIn::StreamRecord>& streams);
// One "COLLISION: ..." line per identifier; empty for none.
std::string CollisionLines(const std::map<std::string, size_t>& collisions);
