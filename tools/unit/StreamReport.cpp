#include "StreamReport.h"

#include "AnsweringPeer.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr size_t kRecordShown = 300;

// Channels are numbered from 1 in the text, while rmsDb counts from 0.
std::string Levels(const streampeer::cAnsweringPeer::Levels& levels)
{
    std::string text = "audio " + std::to_string(levels.buffers) + " buffers";
    for (size_t c = 0; c < levels.rmsDb.size(); ++c) {
        char level[48];
        std::snprintf(level, sizeof level, ", ch%zu %.1f dBFS", c + 1, levels.rmsDb[c]);
        text += level;
    }
    return text;
}

} // namespace

std::string StreamReport(const streampeer::cMediaServerStandIn& server, bool resetLevels)
{
    std::string text;
    for (const auto& stream : server.Streams()) {
        if (stream.streamId.empty())
            continue;
        text += "stream " + stream.streamId + (stream.tokenValid ? " token valid" : " token INVALID") +
                (stream.closed ? " closed" : " open") + "\n";
        const auto peer = server.Peer(stream.streamId);
        // A stream without a peer keeps its heading line and gets no details.
        if (!peer)
            continue;
        // The levels must be read before the reset, or the report would show what is left after
        // it.
        text += "  " + Levels(peer->AudioLevels()) + "\n";
        if (resetLevels)
            peer->ResetLevels();
        const auto video = peer->VideoFrames();
        // Without frames the video line is left out; the data line is there even for 0 records.
        if (video.frames > 0)
            text += "  video " + std::to_string(video.frames) + " frames " + std::to_string(video.width) + "x" +
                    std::to_string(video.height) + "\n";
        const auto records = peer->Records();
        text += "  data " + std::to_string(records.size()) + " records";
        if (!records.empty())
            text += ", last: " + records.back().substr(0, kRecordShown);
        text += "\n";
    }
    return text.empty() ? "no stream yet\n" : text;
}

std::map<std::string, size_t> OpenCollisions(const std::vector<streampeer::cMediaServerStandIn::StreamRecord>& streams)
{
    std::map<std::string, size_t> open;
    for (const auto& stream : streams)
        if (!stream.streamId.empty() && !stream.closed)
            ++open[stream.streamId];
    // erase returns the following element, so the loop head has no increment. Two open connections
    // on "a" and one on "b" leave only "a" with 2.
    for (auto it = open.begin(); it != open.end();)
        it = it->second > 1 ? std::next(it) : open.erase(it);
    return open;
}

std::string CollisionLines(const std::map<std::string, size_t>& collisions)
{
    std::string text;
    for (const auto& [id, connections] : collisions)
        text += "COLLISION: stream " + id + " published by " + std::to_string(connections) +
                " connections at once (publishers sharing the identifier; its records above mix them)\n";
    return text;
}
