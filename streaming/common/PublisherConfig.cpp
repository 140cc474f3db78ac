/*
 * Reads the JSON settings of a stream publisher into a cPublisherConfig and builds the stream
 * identifiers. Load resets the object, reads and parses the text, and passes each value through a
 * check before storing it. A bad value below the top level does not stop the pass: a local flag
 * remembers it while the later members are still read and reported. At the end the object is
 * either marked as loaded or reset as a whole, so a failed Load leaves no partial settings behind.
 */
#include "PublisherConfig.h"

#include "LogText.h"
#include "MqPublisherConfig.h"
#include "NetworkUtils.h"
#include "SettingFile.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// A configuration file is a few hundred bytes; anything near this is not one.
constexpr size_t kMaxFileSize = 64 * 1024;

bool IsControl(unsigned char c)
{
    // Bytes from 0x80 up pass, so UTF-8 text is accepted. The parameter is unsigned because a
    // signed char would make those bytes negative and thus smaller than 0x20.
    return c < 0x20 || c == 0x7f;
}

// No control characters and no embedded zero (JSON may carry \u0000).
bool PlainText(const rapidjson::Value& v)
{
    const char* s = v.GetString();
    const size_t n = v.GetStringLength();
    if (strlen(s) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (IsControl(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// The unit text becomes part of the stream identifier ("C7_<unit>_1_astream",
// split at '_'), of REST paths and of JSON messages.
bool SafeUnitText(const rapidjson::Value& v)
{
    // PlainText comes first, so that the loop below sees the whole text. The length counts bytes,
    // not characters.
    if (!PlainText(v) || v.GetStringLength() == 0 ||
        v.GetStringLength() > static_cast<size_t>(cPublisherConfig::kMaxUnitText))
        return false;
    // strchr also finds the terminating zero of its list, so the loop has to end before it tests
    // that byte.
    for (const char* p = v.GetString(); *p != '\0'; ++p)
        if (strchr("\"'\\/?#_%", *p) != nullptr || isspace(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

bool HostChar(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// A host name or dotted address: it goes into URLs and candidate texts.
bool SafeHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    // A colon is no host character, so a literal IPv6 address is refused and a port must be split
    // off beforehand.
    for (char c : host)
        if (!HostChar(c))
            return false;
    return true;
}

// "host" or "host:port" of a relay.
bool SafeRelay(const std::string& relay)
{
    const size_t colon = relay.find(':');
    // Without a colon the count is npos and substr takes the whole text. Only the first colon
    // splits: a second one ends up in the port text and fails the digit test.
    if (!SafeHost(relay.substr(0, colon)))
        return false;
    if (colon == std::string::npos)
        return true;
    const std::string port = relay.substr(colon + 1);
    // Five digits keep the number at 99999 or less, so strtol cannot overflow; the range test then
    // refuses values such as 0 or 70000. "relay:" fails here because its port is empty.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = strtol(port.c_str(), nullptr, 10);
    return value >= 1 && value <= 65535;
}

// The WebSocket path: appended to "wss://host:port".
bool SafeEndpoint(const rapidjson::Value& v)
{
    // The leading slash is required because the path directly follows the port number in the URL.
    if (!PlainText(v) || v.GetStringLength() == 0 || v.GetStringLength() > 200 || v.GetString()[0] != '/')
        return false;
    for (const char* p = v.GetString(); *p != '\0'; ++p)
        if (strchr("\"'\\?#", *p) != nullptr || isspace(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// Returns a pointer into the document, or null when the name is absent. The argument must be a
// JSON object, and the pointer lasts only as long as the document.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() ? &it->value : nullptr;
}

// A member of another type counts as absent. In Load a required text given as a number therefore
// fails, while an optional relay given as a number is skipped.
const rapidjson::Value* StringMember(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = Member(object, name);
    return v != nullptr && v->IsString() ? v : nullptr;
}

void Say(const LineSink& lines, const std::string& line)
{
    if (lines)
        lines(line);
}

// Customer 12, unit "AB34", stream 1 and kind "astream" give "C12_AB34_1_astream". A customer of 0
// or an empty unit gives an empty identifier, which callers can test for.
std::string FormatId(int customerId, const std::string& unit, int streamNumber, const char* kind)
{
    if (customerId == 0 || unit.empty())
        return std::string();
    char id[300];
    snprintf(id, sizeof(id), "C%d_%s_%d_%s", customerId, unit.c_str(), streamNumber, kind);
    return id;
}

} // namespace

std::string GenerateStreamId(int customerId, const std::string& unit, int streamNumber)
{
    // Any number other than kVideoStream and kDataStream is named as audio.
    const char* kind = streamNumber == kVideoStream ? "vstream" : streamNumber == kDataStream ? "dstream" : "astream";
    return FormatId(customerId, unit, streamNumber, kind);
}

std::string GenerateAudioStreamId(int customerId, const std::string& unit, int streamNumber)
{
    // The audio suffix is used whatever the stream number is, unlike in GenerateStreamId.
    return FormatId(customerId, unit, streamNumber, "astream");
}

// Sets the state that Load starts from and falls back to on failure. The port returns to
// kDefaultPort, not to zero.
void cPublisherConfig::Reset()
{
    mbLoaded = false;
    miCustomerId = 0;
    msUnit.clear();
    msHost.clear();
    miPort = kDefaultPort;
    msEndpoint.clear();
    mStreamToken.Clear();
    msStun.clear();
    msTurn.clear();
    mTurnUser.Clear();
    mTurnPassword.Clear();
    msCaFile.clear();
    mbHostIsAddress = false;
}

bool cPublisherConfig::Load(const char* path, const LineSink& lines)
{
    // Resetting first means that even a null path or an unreadable file discards the settings of
    // an earlier Load.
    Reset();
    std::string text;
    if (path == nullptr || ReadSettingFile(path, kMaxFileSize, &text) != 0)
        return false;
    rapidjson::Document doc;
    try {
        // The iterative parser keeps its state on the heap, so deeply nested input does not use up
        // the call stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    } catch (const std::exception&) {
        return false;
    }
    // This parse copies the strings into the document, so the values stay readable after the wipe.
    // It comes before the error check so that text with a syntax error is wiped too.
    WipeMemory(&text[0], text.size()); // the file holds the secrets
    if (doc.HasParseError() || !doc.IsObject())
        return false;

    bool ok = true;
    const rapidjson::Value* customer = Member(doc, mqpublisherconfig::kCustomerDetails);
    if (customer != nullptr && customer->IsObject()) {
        const rapidjson::Value* id = Member(*customer, mqpublisherconfig::kCustomerId);
        // Zero is refused because FormatId makes no identifier for it.
        if (id != nullptr && id->IsInt() && id->GetInt() != 0) {
            miCustomerId = id->GetInt();
            Say(lines, "CustomerDetails: CustomerID " + std::to_string(miCustomerId));
        } else {
            ok = false;
        }
        const rapidjson::Value* unit = StringMember(*customer, mqpublisherconfig::kCreatedForProbeId);
        if (unit != nullptr && SafeUnitText(*unit)) {
            msUnit = unit->GetString();
            Say(lines, "CustomerDetails: CreatedForProbeID " + LogShownText(msUnit));
        } else {
            ok = false;
        }
    } else {
        ok = false;
    }

    const rapidjson::Value* streams = Member(doc, mqpublisherconfig::kZorvikStreams);
    // Nothing below can be read without this object, so Load gives up at once. Reset drops the
    // customer fields stored above.
    if (streams == nullptr || !streams->IsObject()) {
        Reset();
        return false;
    }
    const rapidjson::Value* host = StringMember(*streams, mqpublisherconfig::kHost);
    // PlainText has to come first: SafeHost gets a std::string made from the C string, which would
    // silently end at an embedded zero.
    if (host != nullptr && PlainText(*host) && SafeHost(host->GetString())) {
        msHost = host->GetString();
        mbHostIsAddress = IpAddrIsValid(msHost.c_str());
        Say(lines, "ZorvikStreams: Host " + LogShownText(msHost));
    } else {
        ok = false;
    }
    const rapidjson::Value* port = Member(*streams, mqpublisherconfig::kPort);
    // A missing port fails the load; the default set by Reset is no fallback here.
    if (port != nullptr && port->IsInt() && port->GetInt() >= 1 && port->GetInt() <= 65535) {
        miPort = port->GetInt();
        Say(lines, "ZorvikStreams: Port " + std::to_string(miPort));
    } else {
        ok = false;
    }
    const rapidjson::Value* endpoint = StringMember(*streams, mqpublisherconfig::kWsAudioStreamEndpoint);
    if (endpoint != nullptr && SafeEndpoint(*endpoint)) {
        msEndpoint = endpoint->GetString();
        Say(lines, "ZorvikStreams: WS_AudioStream_Endpoint " + LogShownText(msEndpoint));
    } else {
        ok = false;
    }
    const rapidjson::Value* token = StringMember(*streams, mqpublisherconfig::kStreamToken);
    // The token must be non-empty and free of embedded zeros, but other control characters are
    // accepted. Only its absence is reported, not its value.
    if (token != nullptr && token->GetStringLength() != 0 && strlen(token->GetString()) == token->GetStringLength()) {
        mStreamToken.Assign(std::string_view(token->GetString(), token->GetStringLength()));
    } else {
        Say(lines, "ZorvikStreams: StreamToken not found");
        ok = false;
    }
    const rapidjson::Value* stun = StringMember(*streams, mqpublisherconfig::kStunServer);
    // The STUN relay is optional: absent or empty is fine, malformed fails the load.
    if (stun != nullptr && stun->GetStringLength() != 0) {
        if (PlainText(*stun) && SafeRelay(stun->GetString())) {
            msStun = stun->GetString();
            Say(lines, "ZorvikStreams: Stun_Server " + LogShownText(msStun));
        } else {
            ok = false;
        }
    }
    const rapidjson::Value* turn = StringMember(*streams, mqpublisherconfig::kTurnServer);
    // A TURN relay makes both user name and password mandatory. Without a relay they are not
    // stored, even if the file has them.
    if (turn != nullptr && turn->GetStringLength() != 0) {
        if (PlainText(*turn) && SafeRelay(turn->GetString())) {
            msTurn = turn->GetString();
            Say(lines, "ZorvikStreams: Turn_Server " + LogShownText(msTurn));
        } else {
            ok = false;
        }
        // The user name and password are secrets: never on the console.
        const rapidjson::Value* user = StringMember(*streams, mqpublisherconfig::kUsername);
        if (user != nullptr && user->GetStringLength() != 0 && PlainText(*user)) {
            mTurnUser.Assign(std::string_view(user->GetString(), user->GetStringLength()));
            Say(lines, "ZorvikStreams: Username (set)");
        } else {
            ok = false;
        }
        const rapidjson::Value* password = StringMember(*streams, mqpublisherconfig::kPassword);
        if (password != nullptr && password->GetStringLength() != 0 && PlainText(*password))
            mTurnPassword.Assign(std::string_view(password->GetString(), password->GetStringLength()));
        else
            ok = false;
    }
    const rapidjson::Value* caFile = Member(*streams, mqpublisherconfig::kCaFile);
    // Optional, but if present it must be an absolute path. An empty text is refused here, unlike
    // an empty relay, because its first character is not '/'.
    if (caFile != nullptr) {
        if (caFile->IsString() && PlainText(*caFile) && caFile->GetString()[0] == '/')
            msCaFile = caFile->GetString();
        else
            ok = false;
    }
    // The document still holds the secrets' texts.
    for (const char* name : {mqpublisherconfig::kStreamToken, mqpublisherconfig::kUsername,
                             mqpublisherconfig::kPassword}) {
        // This must stay after the Assign calls above, which read these same buffers. The names
        // are wiped even when no TURN relay uses them.
        auto it = streams->FindMember(name);
        if (it != streams->MemberEnd() && it->value.IsString())
            WipeMemory(const_cast<char*>(it->value.GetString()), it->value.GetStringLength());
    }
    if (!ok) {
        Reset();
        return false;
    }
    mbLoaded = true;
    return true;
}
