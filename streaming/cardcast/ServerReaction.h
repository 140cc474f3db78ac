#pragma once
// What a Cardcast stream does with one message from the media server, as a
// pure decision (the stream carries it out). Remote input never aborts the
// program: a message the protocol does not allow ends the stream as a fault,
// and the program then ends non-zero so that the platform restarts it.

#include "SignalMessages.h"

#include <string>

namespace cardcast {

enum class Reaction {
    Ignore,             // payload holding a zero byte: warned and dropped
    EndEmpty,           // empty payload
    EndNotJson,         // not a JSON object
    EndNoCommand,       // no "command"
    Start,              // build the stream's pipelines
    SetAnswer,          // the SDP answer
    EndBadAnswer,       // an answer without its SDP, or with an empty one
    AddCandidate,       // a remote ICE candidate
    EndBadCandidate,    // a candidate without label or text
    Pong,               // the answer to our ping
    ErrorDelete,        // "error" streamIdInUse / notSetRemoteDescription: DELETE the broadcast, end
    Error,              // any other "error": end
    Stop,               // "stop": end
    PublishFinished,    // notification: end
    SessionRestored,    // notification: DELETE and wait until gone, then end
    PublishStarted,     // notification on the video stream: the broadcast runs
    Notification,       // any other notification: relay, continue
    EndUnknownCommand,  // anything else
};

struct ServerDecision
{
    Reaction reaction = Reaction::Ignore;
    signalling::ServerMessage message;
};

// isVideoStream: the stream is the video stream (number 0).
ServerDecision DecideOnServerMessage(const std::string& payload, bool isVideoStream);

// The stream ends on this reaction.
bool EndsStream(Reaction reaction);
// The end is a fault (the program exits non-zero), not the server's orderly
// request.
bool IsFault(Reaction reaction);
// The error record goes out on the data channel ("error", "notification").
bool SendsErrorRecord(Reaction reaction);

} // namespace cardcast
