#pragma once
// The media-server signalling texts: what the publishers send, built with a
// JSON writer (so identifiers, SDP and candidate texts are escaped), and the
// members of what the server sends, read with every type checked.

#include "Secret.h"

#include <optional>
#include <string>

namespace signalling {

// {"command":"publish","streamId":…,"token":…,"video":…,"audio":…}. The
// text holds the publish token: a secret.
cSecret PublishMessage(const std::string& streamId, const cSecret& token, bool video, bool audio);
// {"command":"takeConfiguration","streamId":…,"type":"offer","sdp":…}
std::string OfferMessage(const std::string& streamId, const std::string& sdp);
// {"command":"takeCandidate","streamId":…,"label":n,"id":n,"candidate":…};
// the main-board publisher sends id as decimal text (idAsText).
std::string CandidateMessage(const std::string& streamId, unsigned mline, const std::string& candidate,
                             bool idAsText = false);
// {"command":"ping"}
std::string PingMessage();

// A server text. Each optional member is set only when present with the
// right type (label: a non-negative integer that fits 32 bits).
struct ServerMessage
{
    bool isObject = false; // the text is a JSON object
    std::optional<std::string> command;
    std::optional<std::string> type;
    std::optional<std::string> sdp;
    std::optional<unsigned> label;
    std::optional<std::string> candidate;
    std::optional<std::string> definition;
    std::optional<std::string> streamId;
};
ServerMessage ParseServerMessage(const std::string& text);

// Every occurrence of from in text replaced by to, left to right, not
// overlapping; case-sensitive, or ignoring ASCII case.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to,
                       bool ignoreCase = false);

} // namespace signalling
