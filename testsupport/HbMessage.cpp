/*
 * Turns the frames of a heartbeat message into an HbMessage. The frames, topic and body are kept
 * whatever they hold, so tests can look at malformed messages too. The JSON is read only for a
 * beat or a forwarded command of exactly two frames, and beatValid or commandValid is set once the
 * needed fields have the right types.
 */
#include "testsupport/HbMessage.h"

#include "MqHeartbeat.h"
#include "MqNames.h"

#include <rapidjson/document.h>

namespace testsupport {

namespace {

void ReadBeat(HbMessage& message, const rapidjson::Document& doc)
{
    auto key = doc.FindMember(mqheartbeat::kHbKey);
    auto version = doc.FindMember(mqheartbeat::kVersion);
    auto state = doc.FindMember(mqheartbeat::kState);
    auto end = doc.MemberEnd();
    // Each end test comes before the member is touched, since the end iterator must not be read.
    // Nothing is stored until all three fields fit, so a bad beat leaves no half-filled message.
    if (key == end || !key->value.IsString() || version == end || !version->value.IsString() ||
        state == end || !state->value.IsInt())
        return;
    message.hbKey.assign(key->value.GetString(), key->value.GetStringLength());
    message.version.assign(version->value.GetString(), version->value.GetStringLength());
    message.state = state->value.GetInt();
    message.beatValid = true;
}

void ReadCommand(HbMessage& message, const rapidjson::Document& doc)
{
    auto command = doc.FindMember(mqheartbeat::kCommand);
    // IsInt takes whole numbers within 32 bits, so 1.5 or 4294967296 leaves the command invalid.
    if (command == doc.MemberEnd() || !command->value.IsInt())
        return;
    message.command = command->value.GetInt();
    message.commandValid = true;
}

} // namespace

bool HbMessage::IsBeat() const
{
    return topic == mqnames::kTopicHbProc;
}

bool HbMessage::IsRepubRequest() const
{
    return topic == mqnames::kTopicHbReqRepubSysStatus;
}

bool HbMessage::IsFwdAppCmd() const
{
    return topic == mqnames::kTopicHbFwdAppCmd;
}

HbMessage ParseHbMessage(const std::vector<std::string>& frames)
{
    HbMessage message;
    message.frames = frames;
    if (!frames.empty())
        message.topic = frames[0];
    if (frames.size() > 1)
        message.body = frames[1];
    if (frames.size() != 2 || !(message.IsBeat() || message.IsFwdAppCmd()))
        return message;
    try {
        rapidjson::Document doc;
        // The iterative parser keeps its state on the heap, so a body with thousands of nested
        // arrays does not use up the call stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(message.body.c_str(), message.body.size());
        // FindMember may only be used on an object, so arrays and plain values end here.
        if (doc.HasParseError() || !doc.IsObject())
            return message;
        if (message.IsBeat())
            ReadBeat(message, doc);
        else
            ReadCommand(message, doc);
    } catch (const std::exception&) {
        // An exception may come midway, so neither flag may stay set.
        message.beatValid = false;
        message.commandValid = false;
    }
    return message;
}

} // namespace testsupport
