/*
 * Builds the JSON messages sent to the signalling server and parses the ones it sends back. The
 * builders write through a RapidJSON writer, which does the escaping, and the parser returns
 * optional fields without judging which ones a command needs. ReplaceAll is a separate text
 * helper.
 */
#include "SignalMessages.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <limits>

namespace signalling {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void Text(Writer& w, const char* key, const std::string& value)
{
    w.Key(key);
    // The explicit length keeps a value whole even if it contains a zero byte.
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// An absent member and one of another type both give nullopt, while an empty string is returned as
// a value.
std::optional<std::string> StringMember(const rapidjson::Value& o, const char* name)
{
    const auto it = o.FindMember(name);
    if (it == o.MemberEnd() || !it->value.IsString())
        return std::nullopt;
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

} // namespace

cSecret PublishMessage(const std::string& streamId, const cSecret& token, bool video, bool audio)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Text(w, "command", "publish");
    Text(w, "streamId", streamId);
    w.Key("token");
    w.String(token.c_str(), static_cast<rapidjson::SizeType>(token.Size()));
    w.Key("video");
    w.Bool(video);
    w.Key("audio");
    w.Bool(audio);
    w.EndObject();
    cSecret message(std::string_view(buffer.GetString(), buffer.GetSize()));
    // The finished message contains the token, so the buffer is wiped once the cSecret has its
    // copy.
    WipeMemory(const_cast<char*>(buffer.GetString()), buffer.GetSize());
    return message;
}

std::string OfferMessage(const std::string& streamId, const std::string& sdp)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Text(w, "command", "takeConfiguration");
    Text(w, "streamId", streamId);
    Text(w, "type", "offer");
    Text(w, "sdp", sdp);
    w.EndObject();
    // The writer escapes a zero byte inside a value, so the C string is the whole message.
    return buffer.GetString();
}

std::string CandidateMessage(const std::string& streamId, unsigned mline, const std::string& candidate,
                             bool idAsText)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    Text(w, "command", "takeCandidate");
    Text(w, "streamId", streamId);
    w.Key("label");
    w.Uint(mline);
    // For mline 1 the message has "label":1 and either "id":"1" or "id":1, depending on the flag.
    if (idAsText) {
        Text(w, "id", std::to_string(mline));
    } else {
        w.Key("id");
        w.Uint(mline);
    }
    Text(w, "candidate", candidate);
    w.EndObject();
    return buffer.GetString();
}

std::string PingMessage()
{
    return "{\"command\":\"ping\"}";
}

ServerMessage ParseServerMessage(const std::string& text)
{
    ServerMessage m;
    rapidjson::Document doc;
    try {
        // Iterative parsing keeps nested input from a peer off the call stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        if (doc.HasParseError() || !doc.IsObject())
            return m;
        // Set only after the text proved to be a JSON object, so callers can tell a message
        // without known fields from unusable input.
        m.isObject = true;
        m.command = StringMember(doc, "command");
        m.type = StringMember(doc, "type");
        m.sdp = StringMember(doc, "sdp");
        m.candidate = StringMember(doc, "candidate");
        m.definition = StringMember(doc, "definition");
        m.streamId = StringMember(doc, "streamId");
        const auto label = doc.FindMember("label");
        // A negative, fractional or textual label leaves the field unset.
        if (label != doc.MemberEnd() && label->value.IsUint())
            m.label = label->value.GetUint();
    } catch (const std::exception&) {
        // A fresh message is returned so that no half-filled one gets out.
        return ServerMessage();
    }
    return m;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to, bool ignoreCase)
{
    // An empty pattern would match everywhere without moving pos, and the loop would not end.
    if (from.empty())
        return text;
    auto matchesAt = [&](size_t pos) {
        for (size_t i = 0; i < from.size(); ++i) {
            const char a = text[pos + i], b = from[i];
            // tolower needs the unsigned value, as a negative char is outside its defined range.
            if (ignoreCase ? tolower(static_cast<unsigned char>(a)) != tolower(static_cast<unsigned char>(b))
                           : a != b)
                return false;
        }
        return true;
    };
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        // The length test comes first because matchesAt reads from.size() characters without
        // checking the end.
        if (pos + from.size() <= text.size() && matchesAt(pos)) {
            // Inserted text is not searched again, and matches do not overlap: replacing "aa" by
            // "b" in "aaa" gives "ba".
            out += to;
            pos += from.size();
        } else {
            out += text[pos++];
        }
    }
    return out;
}

} // namespace signalling
