#pragma once
// What Audiocast does with one message from the media server, as a pure
// decision (the publisher carries it out). A message the protocol does not
// allow ends the stream as a fault and the program exits non-zero, so that
// the platform restarts it; the server's own "stop" and "publish_finished"
// end it in order.

#include "SignalMessages.h"

#include <string>

namespace audiocast {

enum class Reaction {
    Ignore,          // not a JSON object, an unknown command, a notification to pass by
    EndNoCommand,    // no "command"
    EndError,        // "error"
    EndNoStreamId,   // "start" or another command without "streamId"
    Start,           // build the pipeline
    Stop,            // "stop": the stream is over
    Pong,            // the answer to our ping
    AddCandidate,    // a remote ICE candidate
    EndBadCandidate, // a candidate without label or text
    SetAnswer,       // the SDP answer
    EndBadAnswer,    // takeConfiguration without type or SDP (or an empty one), or not an answer
    PublishFinished, // notification "publish_finished"
};

struct Decision
{
    Reaction reaction = Reaction::Ignore;
    signalling::ServerMessage message;
};

Decision DecideOnServerMessage(const std::string& payload);

// The stream ends on this reaction; as a fault (exit status 1).
bool EndsStream(Reaction reaction);
bool IsFault(Reaction reaction);

} // namespace audiocast
