/*
 * Turns one server payload into a Decision without side effects. Checks run from the general
 * (object, command) to the particular (streamId, then the command's own fields), and the parsed
 * message travels with the reaction, so the publisher can use the fields these checks found
 * present.
 */
#include "AudiocastReaction.h"

namespace audiocast {

namespace {

Reaction StreamMessage(const signalling::ServerMessage& m)
{
    // Set by now: the caller comes here only with a command and a streamId.
    const std::string& command = *m.command;
    if (command == "takeCandidate")
        return m.candidate && m.label ? Reaction::AddCandidate : Reaction::EndBadCandidate;
    if (command == "takeConfiguration") // an empty SDP never reaches GStreamer's parser
        return m.type && *m.type == "answer" && m.sdp && !m.sdp->empty() ? Reaction::SetAnswer
                                                                         : Reaction::EndBadAnswer;
    if (command == "notification")
        return m.definition && *m.definition == "publish_finished" ? Reaction::PublishFinished : Reaction::Ignore;
    return Reaction::Ignore;
}

} // namespace

Decision DecideOnServerMessage(const std::string& payload)
{
    Decision d;
    // A payload with a NUL byte is ignored unparsed; the returned message stays empty.
    if (payload.find('\0') != std::string::npos)
        return d;
    d.message = signalling::ParseServerMessage(payload);
    const signalling::ServerMessage& m = d.message;
    if (!m.isObject)
        return d;
    // "error", "stop" and "pong" are matched before the last branch because they are valid without
    // a streamId.
    if (!m.command)
        d.reaction = Reaction::EndNoCommand;
    else if (*m.command == "error")
        d.reaction = Reaction::EndError;
    else if (*m.command == "start")
        d.reaction = m.streamId ? Reaction::Start : Reaction::EndNoStreamId;
    else if (*m.command == "stop")
        d.reaction = Reaction::Stop;
    else if (*m.command == "pong")
        d.reaction = Reaction::Pong;
    else
        d.reaction = m.streamId ? StreamMessage(m) : Reaction::EndNoStreamId;
    return d;
}

bool EndsStream(Reaction reaction)
{
    switch (reaction) {
    case Reaction::Ignore:
    case Reaction::Start:
    case Reaction::Pong:
    case Reaction::AddCandidate:
    case Reaction::SetAnswer:
        return false;
    // A reaction not listed above ends the stream, so a new harmless one must join the list.
    default:
        return true;
    }
}

bool IsFault(Reaction reaction)
{
    return EndsStream(reaction) && reaction != Reaction::Stop && reaction != Reaction::PublishFinished;
}

} // namespace audiocast
