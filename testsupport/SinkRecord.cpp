/*
 * Takes apart what a log sink received. ParseSinkRecord reads a JSON frame into typed fields and
 * keeps the raw text even when the frame does not fit. SplitSinkMessage cuts a message at its bars
 * into time, name, level and body, and SplitCallSite looks for a source position in that body.
 */
#include "testsupport/SinkRecord.h"

#include "MqLogRecord.h"

#include <rapidjson/document.h>

#include <cctype>

namespace testsupport {

namespace {

// Empty text is refused too, so the number conversions get at least one digit.
bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (!isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Splits off the text before the next '|' at `pos`; false when there is none.
bool NextField(const std::string& text, size_t& pos, std::string& field)
{
    const size_t bar = text.find('|', pos);
    if (bar == std::string::npos)
        return false;
    field = text.substr(pos, bar - pos);
    pos = bar + 1;
    return true;
}

void SplitCallSite(SinkMessageParts& parts)
{
    size_t pos = 0;
    std::string file;
    std::string line;
    // Nine digits fit in a 32-bit unsigned, so the conversion below cannot overflow.
    if (!NextField(parts.body, pos, file) || !NextField(parts.body, pos, line) || file.empty() ||
        !AllDigits(line) || line.size() > 9)
        return;
    const std::string rest = parts.body.substr(pos);
    // The size check keeps a lone quote from passing as both the opening and the closing one.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
        return;
    parts.hasCallSite = true;
    parts.file = file;
    parts.line = static_cast<unsigned>(std::stoul(line));
    parts.text = rest.substr(1, rest.size() - 2);
}

} // namespace

SinkRecord ParseSinkRecord(const std::string& frame)
{
    SinkRecord record;
    record.raw = frame;
    try {
        rapidjson::Document doc;
        // The iterative parser keeps deep nesting from using up the call stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(frame.c_str(), frame.size());
        if (doc.HasParseError() || !doc.IsObject())
            return record;
        auto type = doc.FindMember(mqlogrecord::kMsgType);
        auto level = doc.FindMember(mqlogrecord::kLevel);
        auto name = doc.FindMember(mqlogrecord::kName);
        auto message = doc.FindMember(mqlogrecord::kMessage);
        auto end = doc.MemberEnd();
        // The types are tested first, as rapidjson's getters require the matching type.
        if (type == end || !type->value.IsInt() || level == end || !level->value.IsInt() ||
            name == end || !name->value.IsString() || message == end || !message->value.IsString())
            return record;
        record.msgType = type->value.GetInt();
        record.level = level->value.GetInt();
        record.name.assign(name->value.GetString(), name->value.GetStringLength());
        record.message.assign(message->value.GetString(), message->value.GetStringLength());
        auto title = doc.FindMember(mqlogrecord::kTitle);
        if (title != end) {
            if (!title->value.IsString())
                return record;
            record.title = std::string(title->value.GetString(), title->value.GetStringLength());
        }
        // Set last: a title that is not a string leaves the record invalid with its other fields
        // filled.
        record.valid = true;
    } catch (const std::exception&) {
        record.valid = false;
    }
    return record;
}

std::optional<SinkMessageParts> SplitSinkMessage(const std::string& message)
{
    SinkMessageParts parts;
    size_t pos = 0;
    std::string time;
    // The largest 19-digit number still fits in 64 unsigned bits, so stoull cannot throw.
    if (!NextField(message, pos, time) || !AllDigits(time) || time.size() > 19 ||
        !NextField(message, pos, parts.name) || !NextField(message, pos, parts.levelName))
        return std::nullopt;
    parts.timeMs = std::stoull(time);
    parts.body = message.substr(pos);
    SplitCallSite(parts);
    return parts;
}

} // namespace testsupport
