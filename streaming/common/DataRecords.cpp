/*
 * Builds each record in a string buffer through a JSON writer, then wraps it in quotes or gives it
 * up when it is too long. Free text reaches the writer only through Text, which cleans its
 * encoding, or Embedded, which first tests whether it is JSON. The functions share no state, so
 * every call stands alone.
 */
#include "DataRecords.h"

#include "MqStreamingStatus.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace records {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The size is passed along so that a zero byte inside the value does not cut it short.
void Text(Writer& w, const char* key, const std::string& value)
{
    const std::string valid = ValidUtf8(value);
    w.Key(key);
    w.String(valid.c_str(), static_cast<rapidjson::SizeType>(valid.size()));
}

// A relayed text: as it is when it is JSON, else as a string.
void Embedded(Writer& w, const char* key, const std::string& text)
{
    rapidjson::Document doc;
    bool json = false;
    try {
        // The iterative parser keeps deeply nested input from using up the stack. Badly encoded
        // text fails the parse too, and so takes the string path, where it is cleaned.
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.c_str(),
                                                                                          text.size());
        json = !doc.HasParseError();
    } catch (const std::exception&) {
        json = false;
    }
    if (json) {
        w.Key(key);
        // The parsed document supplies only the verdict and the type; the original characters are
        // copied, so number spelling and spacing stay as received.
        w.RawValue(text.c_str(), text.size(), doc.GetType());
    } else {
        Text(w, key, text);
    }
}

std::string Quoted(const rapidjson::StringBuffer& buffer, size_t limit)
{
    // The two quotes count towards the limit: with 2047, the JSON may take 2045 bytes.
    if (buffer.GetSize() > limit - 2)
        return std::string();
    return "'" + std::string(buffer.GetString(), buffer.GetSize()) + "'";
}

// Matched to the values by index, so the order must stay that of the caller's array.
const char* const kLoudnessKeys[kLoudnessValues] = {"mmt", "mt", "st", "int", "lra", "prog", "mtp", "tp"};

void LoudnessMembers(Writer& w, const int16_t* values)
{
    for (size_t i = 0; i < kLoudnessValues; ++i) {
        w.Key(kLoudnessKeys[i]);
        w.Int(values[i]);
    }
}

} // namespace

// Valid sequences are copied whole and each bad byte becomes one '?', so the result has as many
// bytes as the input and one reserve is enough.
std::string ValidUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // impossible lead.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
            ok = (s[i + k] & 0xc0) == 0x80;
        if (ok && len > 1) {
            // No overlong forms, surrogates or code points above U+10FFFF.
            uint32_t cp = c & (0x7f >> len);
            // Each further byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 41 = 233.
            for (size_t k = 1; k < len; ++k)
                cp = cp << 6 | (s[i + k] & 0x3f);
            // Smallest code point that needs each length: C0 AF decodes to 2F, below 80, and is
            // refused as overlong.
            static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        }
        if (ok) {
            out.append(text, i, len);
            i += len;
        } else {
            out += '?';
            // Only one byte is skipped, so a good character after a broken lead survives: E2 41
            // becomes "?A".
            ++i;
        }
    }
    return out;
}

// Both arrays must hold at least count values.
std::string MeterRecord(const int16_t* peaks, const int16_t* averages, size_t count, uint32_t phase)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("ty");
    w.String("md");
    w.Key("p");
    w.StartArray();
    for (size_t i = 0; i < count; ++i)
        w.Int(peaks[i]);
    w.EndArray();
    w.Key("a");
    w.StartArray();
    for (size_t i = 0; i < count; ++i)
        w.Int(averages[i]);
    w.EndArray();
    w.Key("ph");
    w.Uint(phase);
    w.EndObject();
    return Quoted(buffer, kPeriodicLimit);
}

std::string ClusterLoudnessRecord(int cluster, const int16_t* values, int16_t validSource, int16_t command)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("ty");
    w.String("lud");
    w.Key("clid");
    w.Int(cluster);
    LoudnessMembers(w, values);
    w.Key("vs");
    w.Int(validSource);
    w.Key("cm");
    w.Int(command);
    w.EndObject();
    return Quoted(buffer, kPeriodicLimit);
}

std::string LoudnessRecord(const int16_t* values)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("ty");
    w.String("lud");
    LoudnessMembers(w, values);
    w.EndObject();
    return Quoted(buffer, kPeriodicLimit);
}

std::string SignalStatusRecord(const std::string& sid, const SignalStatus& status)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("ty");
    w.String("stsrc");
    Text(w, "sid", sid);
    w.Key("m");
    w.StartObject();
    // The status the card reported, under its own keys.
    w.Key(mqstreaming::kClockSignalStatus);
    w.Int(status.clockSignalStatus);
    Text(w, mqsignal::kSignalStatusStr, status.signalStatus);
    w.Key("Hdr");
    w.Int(status.hdr);
    w.Key("OutBitrate");
    w.Int(status.bitrate);
    // Sizes never filled in keep their default and read "-1x-1".
    Text(w, "OutResolution", std::to_string(status.width) + "x" + std::to_string(status.height));
    w.EndObject();
    w.EndObject();
    return Quoted(buffer, kRelayLimit);
}

// The type and key are written without cleaning, so they must be valid UTF-8 already.
std::string RelayRecord(const char* type, const std::string& sid, const char* key, const std::string& text)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("ty");
    w.String(type);
    Text(w, "sid", sid);
    Embedded(w, key, text);
    w.EndObject();
    return Quoted(buffer, kRelayLimit);
}

// A message of 42 goes out as a number, while a detail of 42 stays the string "42".
std::string ErrorRecord(const std::string& sid, const std::string& message, const std::string& detail)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("ty");
    w.String("err");
    Text(w, "sid", sid);
    Embedded(w, "m", message);
    Text(w, "dbg", detail);
    w.EndObject();
    return Quoted(buffer, kPeriodicLimit);
}

} // namespace records
