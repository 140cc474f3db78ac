/*
 * Turns one typed line into a ServiceCommand_t, and separately builds the JSON documents to
 * publish. The two halves meet only in the caller, which hands a parsed command's value or text to
 * the matching document function. Nothing is kept between calls: the tables are constant, and
 * every document is written into its own buffer and returned as a string. The level numbers link
 * the halves, since parsing takes them from kLevels and NotificationDocument looks them up again
 * in kTitles.
 */
#include "ServiceCommand.h"

#include "JsonMembers.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"
#include "MqSystemServices.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

namespace {

// Added to every refusal, so it has to change together with the verbs in ParseServiceCommand.
const char* const kUsage = "commands: gpi-volume 0..100 | gpi mute|unmute|dim|undim | "
                           "notify info|warning|error|critical TEXT | install-message TEXT | resend";

// The levels of the unit's log (information 20 .. critical 50).
const std::pair<const char*, int> kLevels[] = {{"info", 20}, {"warning", 30}, {"error", 40}, {"critical", 50}};
// Keyed by the numbers of kLevels: a level added there without a row here is shown with the plain
// title "Notification".
const std::pair<int, const char*> kTitles[] = {
    {20, "Information"}, {30, "Warning"}, {40, "Error"}, {50, "Critical"}};

const std::pair<const char*, const char*> kGpiRequests[] = {{"mute", mqnames::kTopicGPIMuteReq},
                                                            {"unmute", mqnames::kTopicGPIUnmuteReq},
                                                            {"dim", mqnames::kTopicGPIDimReq},
                                                            {"undim", mqnames::kTopicGPIUndimReq}};

// The notification's texts hold at most 321 and 19 bytes.
constexpr size_t kLongestMessage = 321;
constexpr size_t kLongestShort = 19;
constexpr int kNotificationSecs = 10;

// At most three digits reach stoi, so it can neither throw nor overflow. Signs and blanks are
// refused, leading zeros pass ("007" is 7). For "101" *value is already 101 when the result is
// false.
bool Percent(const std::string& text, int* value)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::stoi(text);
    return *value <= 100;
}

// Compares the characters, not the pointers. Both overloads must stand ahead of Lookup, because
// for built-in types a template finds only functions declared before it.
bool Equal(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

bool Equal(int a, int b)
{
    return a == b;
}

// The first match wins. Without a match *value stays as it was, which NotificationDocument uses
// for its default title.
template <size_t N, typename K, typename T>
bool Lookup(const std::pair<K, T> (&table)[N], const K& key, T* value)
{
    for (const auto& [name, v] : table) {
        if (Equal(key, name)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// The rest of the line after the first n words, without leading blanks.
std::string Rest(const std::string& line, int words)
{
    size_t at = 0;
    // For "notify warning Fan slow" and two words, at goes 0, 6, 14, and the last search moves it
    // to 15, the F. Once the line runs out, npos is carried through and the result is empty.
    for (int w = 0; w < words; ++w) {
        at = line.find_first_not_of(" \t", at);
        at = at == std::string::npos ? at : line.find_first_of(" \t", at);
    }
    at = at == std::string::npos ? at : line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

// The first bytes of text, at most n, not cutting a UTF-8 character.
std::string Prefix(const std::string& text, size_t n)
{
    if (text.size() <= n)
        return text;
    // text[n] is the first byte cut off; while it is a continuation byte (10xxxxxx) the cut moves
    // back. With n = 19 and a two-byte character at 18 and 19, the result is 18 bytes.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u)
        --n;
    return text.substr(0, n);
}

using unitjson::Bool;
using unitjson::Int;
using unitjson::Text;
using unitjson::Writer;

} // namespace

// The kind, and at times the value or text, is written before the line is accepted, so *command is
// usable only when the result is true. *error is touched only on refusal.
bool ParseServiceCommand(const std::string& line, ServiceCommand_t* command, std::string* error)
{
    std::istringstream words(line);
    std::string verb, argument, extra;
    // Words that are absent stay empty, so an empty extra proves that at most two words were
    // given.
    words >> verb >> argument >> extra;
    bool ok = false;
    if (verb == "gpi-volume") {
        command->kind = ServiceCommand_t::Kind::GpiVolume;
        ok = extra.empty() && Percent(argument, &command->value);
    } else if (verb == "gpi") {
        command->kind = ServiceCommand_t::Kind::Gpi;
        const char* topic = nullptr;
        ok = extra.empty() && Lookup(kGpiRequests, argument.c_str(), &topic);
        // topic is still null after a failed lookup, and a std::string must not be assigned from
        // null.
        command->text = ok ? topic : "";
    } else if (verb == "notify") {
        command->kind = ServiceCommand_t::Kind::Notify;
        // Taken from the line itself, not from the split words, so blanks inside the text survive.
        // "notify warning" alone leaves it empty and is refused.
        command->text = Rest(line, 2);
        ok = !command->text.empty() && Lookup(kLevels, argument.c_str(), &command->value);
    } else if (verb == "install-message") {
        command->kind = ServiceCommand_t::Kind::InstallMessage;
        command->text = Rest(line, 1);
        ok = !command->text.empty();
    } else if (verb == "resend") {
        command->kind = ServiceCommand_t::Kind::Resend;
        ok = argument.empty();
    }
    if (!ok)
        *error = "not a command: \"" + Prefix(line, 80) + "\"; " + kUsage;
    return ok;
}

std::string NetworkSettingsDocument(const NetworkInfo_t& info)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    Text(w, mqnetwork::kIface, info.iface);
    Text(w, mqnetwork::kMac, info.mac);
    Text(w, mqnetwork::kIpAddress, info.address);
    Text(w, mqnetwork::kNetmask, info.netmask);
    Text(w, mqnetwork::kGateway, "0.0.0.0");
    Text(w, mqnetwork::kDns, "0.0.0.0");
    Bool(w, mqnetwork::kDhcp, false);
    Bool(w, mqpanel::kOriginFromFp, false);
    w.EndObject();
    return out.GetString();
}

std::string SoftwareSettingsDocument(const std::string& version)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    Text(w, mqsysinfo::kSystemVersion, version);
    Bool(w, mqsysinfo::kValidState, true);
    w.Key(mqsysinfo::kCards);
    w.StartArray();
    w.EndArray();
    w.EndObject();
    return out.GetString();
}

std::string InstalledVersionDocument(const std::string& version)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    w.Key(mqsysupdate::kVersionOnUnit);
    w.StartObject();
    Text(w, mqsysupdate::kVersion, version);
    // "1.0.0" is version number 1.0: its major and minor parts.
    w.Key(mqsysupdate::kVersionFloat);
    // strtod stops at the second dot, so "1.2.3" gives 1.2; a text with no number at its start
    // gives 0.
    w.Double(std::strtod(version.c_str(), nullptr));
    w.EndObject();
    w.Key(mqsysupdate::kAvailablePackages);
    w.StartArray();
    w.EndArray();
    w.EndObject();
    return out.GetString();
}

std::string InstallMessageDocument(const std::string& text)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    Text(w, mqsysupdate::kMessage, text);
    w.EndObject();
    return out.GetString();
}

std::string NotificationDocument(int level, const std::string& text)
{
    const char* title = "Notification";
    (void)Lookup(kTitles, level, &title);
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    Int(w, mqnotification::kLevel, level);
    Text(w, mqnotification::kTitle, title);
    // Both forms are cut from the same text, so one of up to 19 bytes appears whole in each.
    Text(w, mqnotification::kMsg, Prefix(text, kLongestMessage));
    Text(w, mqnotification::kShortMessage, Prefix(text, kLongestShort));
    Bool(w, mqnotification::kOnMetersPage, true);
    Int(w, mqnotification::kDisplayTimeSecs, kNotificationSecs);
    w.EndObject();
    return out.GetString();
}
