/*
 * Builds the STUN and TURN URIs from the configuration and sets them on a webrtcbin. An empty URI
 * means the relay is not configured, and its property is then left untouched.
 */
#include "RelaySettings.h"

#include <gst/gst.h>

#include <cstring>

namespace {

cSecret Escaped(const cSecret& text)
{
    // Reserved characters are escaped too, so "p@ss" becomes "p%40ss" and cannot be taken for the
    // '@' before the host.
    gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    cSecret result(escaped != nullptr ? escaped : "");
    if (escaped != nullptr) {
        // g_free does not clear memory, so the escaped secret is wiped first.
        WipeMemory(escaped, strlen(escaped));
        g_free(escaped);
    }
    return result;
}

} // namespace

std::string StunUri(const cPublisherConfig& config)
{
    return config.StunServer().empty() ? std::string() : "stun://" + config.StunServer();
}

cSecret TurnUri(const cPublisherConfig& config)
{
    if (config.TurnServer().empty() || config.TurnUser().Empty() || config.TurnPassword().Empty())
        return cSecret();
    cSecret uri("turn://");
    uri.Append(Escaped(config.TurnUser()).View());
    uri.Append(":");
    uri.Append(Escaped(config.TurnPassword()).View());
    uri.Append("@");
    uri.Append(config.TurnServer());
    return uri;
}

void ApplyRelays(GstElement* webrtcbin, const cPublisherConfig& config)
{
    const std::string stun = StunUri(config);
    if (!stun.empty())
        g_object_set(webrtcbin, "stun-server", stun.c_str(), nullptr);
    const cSecret turn = TurnUri(config);
    if (!turn.Empty())
        g_object_set(webrtcbin, "turn-server", turn.c_str(), nullptr);
}
