/*
 * Turns one server payload into a reaction plus the parsed message, and classifies reactions,
 * without touching a stream or keeping state. DecideOnServerMessage comes first; its reaction can
 * then be put to the three predicates, which tell whether the stream ends, whether that end is a
 * fault and whether an error record goes out. IsFault builds on EndsStream, so a reaction that
 * lets the stream continue is not a fault.
 */
#include "ServerReaction.h"

namespace cardcast {

ServerDecision DecideOnServerMessage(const std::string& payload, bool isVideoStream)
{
    ServerDecision d;
    // The search goes by length, so a zero byte is found at any position, and such a payload never
    // reaches the parser.
    if (payload.find('\0') != std::string::npos) {
        d.reaction = Reaction::Ignore;
        return d;
    }
    if (payload.empty()) {
        d.reaction = Reaction::EndEmpty;
        return d;
    }
    // From here on d.message is filled, also for the End reactions below; the returns above leave
    // it default-constructed.
    d.message = signalling::ParseServerMessage(payload);
    const signalling::ServerMessage& m = d.message;
    if (!m.isObject) {
        d.reaction = Reaction::EndNotJson;
        return d;
    }
    // Holds for an answer too: {"type":"answer"} without a command ends the stream here, before
    // its type is looked at.
    if (!m.command) {
        d.reaction = Reaction::EndNoCommand;
        return d;
    }
    const std::string& command = *m.command;
    if (command == "start") {
        d.reaction = Reaction::Start;
    } else if (command == "error") {
        const std::string definition = m.definition.value_or("");
        // A missing definition reads as empty and so gives Error, not ErrorDelete.
        d.reaction = definition == "streamIdInUse" || definition == "notSetRemoteDescription" ? Reaction::ErrorDelete
                                                                                             : Reaction::Error;
    } else if (command == "stop") {
        d.reaction = Reaction::Stop;
    } else if (command == "notification") {
        const std::string definition = m.definition.value_or("");
        // "publish_started" on a stream other than the video stream falls through to Notification.
        if (definition == "publish_finished")
            d.reaction = Reaction::PublishFinished;
        else if (definition == "session_restored")
            d.reaction = Reaction::SessionRestored;
        else if (definition == "publish_started" && isVideoStream)
            d.reaction = Reaction::PublishStarted;
        else
            d.reaction = Reaction::Notification;
    } else if (m.type && *m.type == "answer") {
        // An empty SDP never reaches GStreamer's parser (which asserts on it).
        d.reaction = m.sdp && !m.sdp->empty() ? Reaction::SetAnswer : Reaction::EndBadAnswer;
    } else if (command == "takeCandidate") {
        // Only the presence of both members is tested, so an empty candidate text still gives
        // AddCandidate.
        d.reaction = m.label && m.candidate ? Reaction::AddCandidate : Reaction::EndBadCandidate;
    } else if (command == "pong") {
        d.reaction = Reaction::Pong;
    } else {
        d.reaction = Reaction::EndUnknownCommand;
    }
    return d;
}

bool EndsStream(Reaction reaction)
{
    // The reactions that continue are listed; a new enumerator falls to the default and ends the
    // stream, as a fault too unless IsFault lists it.
    switch (reaction) {
    case Reaction::Ignore:
    case Reaction::Start:
    case Reaction::SetAnswer:
    case Reaction::AddCandidate:
    case Reaction::Pong:
    case Reaction::PublishStarted:
    case Reaction::Notification:
        return false;
    default:
        return true;
    }
}

bool IsFault(Reaction reaction)
{
    switch (reaction) {
    case Reaction::Stop:
    case Reaction::PublishFinished:
    case Reaction::SessionRestored:
        return false;
    default:
        return EndsStream(reaction);
    }
}

bool SendsErrorRecord(Reaction reaction)
{
    // Independent of ending: PublishStarted and Notification send a record while the stream goes
    // on, and Stop ends it without one.
    switch (reaction) {
    case Reaction::ErrorDelete:
    case Reaction::Error:
    case Reaction::PublishFinished:
    case Reaction::SessionRestored:
    case Reaction::PublishStarted:
    case Reaction::Notification:
        return true;
    default:
        return false;
    }
}

} // namespace cardcast
